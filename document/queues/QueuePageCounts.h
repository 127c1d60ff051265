#pragma once
// What counting a queue's prints needs of each page, without its record:
// the required copies, the held and printed state, and which kind of page
// it is when its rows alone tell that.
#include <QString>
#include <QStringList>

#include <vector>

// The kind of a counted page, as far as its rows tell it.
enum class QueuePageShape {
    Pack,    // a pack page showing its own object and nothing listed
    Collage, // a collage listing subjects, families or folders
    Group,   // a group page
    Other,   // anything else: the page's record tells
};

struct QueuePageCounts {
    QString PageId;
    QueuePageShape Shape = QueuePageShape::Other;
    // What the page's layout follows from, the same for every page of its
    // shape and key: a pack page's or collage's layout and plate layout, a
    // group page's id and version; empty for Other.
    QStringList DesignKey;
    int Copies = 0; // the required copies
    bool Held = false;
    bool Done = false;
};

using QueuePageCountsList = std::vector<QueuePageCounts>;

#pragma once
// The files an output that writes every page as files of its own (bitmap
// files, one print file per page) has put in place for the pages of its
// current job, until each page is whole. A page is whole once every file of
// it (its pieces, its numbered copies) is in place under its final name; the
// listener hears of it at once, and the driver marks the page's component
// printed there. When the job fails, the files of the pages not whole are
// removed: the output folder then holds exactly the pages the job database
// calls printed, and printing again writes none of them a second time.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class PageFileLedger {
public:
    // Told of each whole page by its position in the run. It may throw: the
    // page then stays open, and its files go with the job's failure.
    using WholeListener = std::function<void(int position)>;

    void SetListener(WholeListener listener) { m_listener = std::move(listener); }
    // A new page at the position; the ticket its files are placed under.
    int BeginPage(int position);
    // A file of the page is whole under its final name.
    void Placed(int ticket, const QString& path);
    // Every file of the page is in place: the listener is told, then the
    // page is forgotten. Nothing for a ticket already forgotten.
    void PageWhole(int ticket);
    // Removes the files of every page that is not whole and forgets all.
    void RemoveOpenPages();
    // Forgets every page, keeping its files (the job ended well).
    void Clear() { m_open.clear(); }

private:
    struct OpenPage {
        int position = 0;
        QStringList files;
    };

    WholeListener m_listener;
    std::map<int, OpenPage> m_open; // by ticket
    int m_nextTicket = 0;
};

#pragma once
// The files an output that writes every page as files of its own (bitmap
// files, one print file per page) has written for the pages of its current
// job, until each page is whole. Each file is written whole under a hidden
// passing name beside its own; once every file of a page (its pieces, its
// numbered copies) is written, they take their names together: the placing
// listener is told first (the driver records them in the job database), then
// the files are renamed, then the whole listener is told (the driver marks
// the page's component printed there). A run killed between the two finds
// the record, and the next run or start marks the page whose files it shows
// whole. When the job fails, the files of the pages not whole go: those
// still under their passing names, and those that took a name no file had;
// a file that replaced an earlier one stays, as it is whole. The output
// folder then holds exactly the pages the job database calls printed, and
// printing again writes none of them a second time.
#include "print/backends/FilePlacing.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class PageFileLedger {
public:
    // Told of each whole page by its position in the run. It may throw: the
    // page then stays open, and its files go with the job's failure.
    using WholeListener = std::function<void(int position)>;
    // Told of a page's files right before they take their names. It may
    // throw: the files then keep their passing names and go with the job's
    // failure.
    using PlacingListener = std::function<void(int position, const std::vector<FilePlacing>& files)>;

    void SetListener(WholeListener listener) { m_listener = std::move(listener); }
    void SetPlacingListener(PlacingListener listener) { m_placingListener = std::move(listener); }
    // A new page at the position; the ticket its files are written under.
    int BeginPage(int position);
    // The number the page's files are named by: once they have their names,
    // the number after it is kept in the print settings.
    void SetNumber(int ticket, int number);
    // A file of the page is written whole under passing, to take path's name
    // with the page's others; keepExisting: the rename fails rather than
    // replace a file of that name.
    void Written(int ticket, const QString& passing, const QString& path, bool keepExisting);
    // Every file of the page is written: the placing listener is told, the
    // files take their names (the folder made durable with them when asked),
    // the whole listener is told, then the page is forgotten. Throws when a
    // file cannot take its name or a listener throws; the page then stays
    // open. Nothing for a ticket already forgotten.
    void PlacePage(int ticket, bool syncFolder);
    // Removes the files of every page that is not whole (see above) and
    // forgets all.
    void RemoveOpenPages();
    // Forgets every page, keeping its files (the job ended well).
    void Clear() { m_open.clear(); }

private:
    struct File {
        QString passing;
        QString path;
        bool keepExisting = false;
        bool placed = false;
        bool tookFreeName = false;
    };
    struct OpenPage {
        int position = 0;
        int number = -1;
        std::vector<File> files;
    };

    // Renames the page's files, each flagged as it takes its name; throws
    // at the first that cannot.
    static void Rename(OpenPage& page);

    WholeListener m_listener;
    PlacingListener m_placingListener;
    std::map<int, OpenPage> m_open; // by ticket
    int m_nextTicket = 0;
};

#pragma once
// The files an output that writes every page as files of its own (bitmap
// files, one print file per page) has written for the pages of its current
// job, until each page is whole. Each file is written whole under a hidden
// passing name beside its own; once every file of a page (its pieces, its
// numbered copies) is written, they take their names together:
// - the names are chosen: a numbered page whose number a file of the folder
//   took meanwhile takes the next free one (FileNumbers.h); a name made
//   from the page's texts is taken from a file only when that file is the
//   page's own earlier print (the owner listener says so), and any other
//   file keeps its bytes while the page's file takes a free name beside it;
// - the placing listener is told (the driver records the files, with both
//   names, in the job database);
// - the files are renamed, never over a file but the page's own earlier
//   print: a name taken meanwhile (another workstation's rename) moves the
//   page to the next free number or the file to a free name beside, the
//   record told first (the retarget listener);
// - the folder is made durable with the names, and only then is the whole
//   listener told (the driver marks the page's component printed), so that
//   no power cut leaves a component marked without its file.
// A run killed anywhere after the record leaves it: the next run or start
// decides the page's fate from it. So does a failure after the record (a
// mark whose answer was lost, a rename that failed): a recorded file is
// never removed here. When the job fails, only the files of pages that were
// never recorded go: those still under their passing names, and those that
// took a name no file had (a file that replaced an earlier one stays, as it
// is whole). The output folder then holds the pages the job database calls
// printed, or will once its records are settled, and printing again writes
// none of them a second time.
#include "print/backends/FilePlacing.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class FileNumbers;

class PageFileLedger {
public:
    // Told of each whole page by its position in the run. It may throw: a
    // recorded page is then left to its record, any other stays open and its
    // files go with the job's failure.
    using WholeListener = std::function<void(int position)>;
    // Told of a page's files right before they take their names; answers
    // whether it recorded them. It may throw: the files then keep their
    // passing names and the page fails; as the record may have been made
    // (an answer lost on its way back), they are left to it.
    using PlacingListener = std::function<bool(int position, const std::vector<FilePlacing>& files)>;
    // Asked of a file of the page whose name a file has: whether that file
    // is the page's own earlier print, which the page's file may replace.
    using OwnerListener = std::function<bool(int position, const QString& path)>;
    // Told of a recorded file that takes another name than the one recorded
    // (another workstation took it meanwhile), before the rename: the record
    // must name where the file goes. It may throw: the page then fails.
    using RetargetListener = std::function<void(const FilePlacing& file)>;

    void SetListener(WholeListener listener) { m_listener = std::move(listener); }
    void SetPlacingListener(PlacingListener listener) { m_placingListener = std::move(listener); }
    void SetOwnerListener(OwnerListener listener) { m_ownerListener = std::move(listener); }
    void SetRetargetListener(RetargetListener listener) { m_retargetListener = std::move(listener); }
    // Where a numbered page whose number was taken finds another.
    void SetNumbers(FileNumbers* numbers) { m_numbers = numbers; }
    const PlacingListener& GetPlacingListener() const { return m_placingListener; }
    const RetargetListener& GetRetargetListener() const { return m_retargetListener; }
    // A new page at the position; the ticket its files are written under.
    int BeginPage(int position);
    // The number the page's files are named by: once they have their names,
    // the number after it is kept in the print settings.
    void SetNumber(int ticket, int number);
    // A file of the page is written whole under passing, to take path's name
    // with the page's others; keepExisting: a numbered name, never taken
    // from a file. Without an owner listener a name from the page's texts
    // replaces a file of that name, as nothing can tell whose it is.
    void Written(int ticket, const QString& passing, const QString& path, bool keepExisting);
    // Every file of the page is written: see above, then the page is
    // forgotten. Throws when a file cannot take its name or a listener
    // throws; the page then stays open, unless it was recorded. Nothing for
    // a ticket already forgotten.
    void PlacePage(int ticket);
    // Removes the files of every page that is neither whole nor recorded
    // (see above) and forgets all.
    void RemoveOpenPages();
    // Forgets every page, keeping its files (the job ended well).
    void Clear() { m_open.clear(); }

private:
    struct File {
        QString passing;
        QString path;
        bool keepExisting = false;
        // A numbered name: path is head, the page's number, tail.
        bool numbered = false;
        QString head;
        QString tail;
        bool replace = false; // the file under path is the page's own earlier print
        bool placed = false;
        bool tookFreeName = false;
    };
    // Whether the job database may hold the page's record.
    enum class Record { None, Unknown, Made };
    struct OpenPage {
        int position = 0;
        int number = -1;
        std::vector<File> files;
        Record record = Record::None;
    };

    // The names the page's files take (see above).
    void ChooseNames(OpenPage& page);
    // Whether a file of the folder has one of the page's names under the
    // number.
    static bool NumberedNameTaken(const OpenPage& page, qint64 number);
    // Gives the page the next number after its own that no file of the
    // folder carries, and tells the record of each file's new name (none
    // are renamed).
    void Renumber(OpenPage& page);
    // Renames the page's files, each flagged as it takes its name; throws
    // at the first that cannot.
    void Rename(OpenPage& page);
    // Another name for the file whose name was taken at its rename (the
    // whole page's next number, or a free name beside), the record told and
    // files of the page already placed moved along; false when it has none.
    bool MoveAside(OpenPage& page, File& file);
    void TellNewName(const OpenPage& page, const File& file);

    WholeListener m_listener;
    PlacingListener m_placingListener;
    OwnerListener m_ownerListener;
    RetargetListener m_retargetListener;
    FileNumbers* m_numbers = nullptr;
    std::map<int, OpenPage> m_open; // by ticket
    int m_nextTicket = 0;
};

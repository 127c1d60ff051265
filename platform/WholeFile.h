#pragma once
// A file that appears under its name whole or not at all: the one way the
// program writes a file for output (printed bitmaps, print-job and cutter
// files, exports, templates and layouts).
//
// The bytes go to a new hidden file beside the target (in the same folder, so
// the final rename never crosses a file system), named as the program's
// temporaries are (see Leftovers.h); the first file a process writes into a
// folder (and one an hour later) removes the temporaries killed runs left
// there. Writes go
// straight to the system, one call each, so no buffer is left to fail
// unseen at close. Commit makes the bytes durable (fsync), closes the file
// checking its result and only then renames it over the target, or, with
// Placing::KeepExisting, puts it there only when no file has that name. A
// crash, a kill or a full disk therefore leaves at most a stray hidden file
// (until a later run writes into that folder),
// never a partial file under the target's name that a printer's hot folder
// or a later run would take for a finished one. A replaced file keeps its
// permissions; a new one gets those the umask leaves. A symbolic link at the
// target stays: the file it names is replaced. A device or pipe at the
// target (/dev/null, /dev/full) is written in place, as it cannot be
// replaced by a file. A target that is itself a passing name
// (leftovers::PassingNameBeside), a new hidden name of the program's own
// that waits to be renamed, is written in place too: created where no file
// has the name, synced and closed at Commit, removed by a failure; its
// folder is made durable by the rename that follows.
//
// The first failure ends the file: the temporary file is removed, the
// target stays as it was, Error() holds the system's errno of that failure
// and errorString() its text ("No space left on device"); Failure() names
// the target with that text. A WholeFile closed or destroyed without a
// successful Commit discards what it wrote. Nothing throws.
#include <QIODevice>
#include <QString>

class WholeFile : public QIODevice {
public:
    enum class Placing {
        Replace,      // over a file of the target's name
        KeepExisting, // fails with EEXIST when the target exists
    };

    explicit WholeFile(const QString& path, Placing placing = Placing::Replace);
    ~WholeFile() override;

    // Creates the temporary file; the mode must be WriteOnly (Text and
    // Truncate are accepted and mean nothing here).
    bool open(OpenMode mode) override;
    // Discards the file, as Cancel does.
    void close() override;
    bool isSequential() const override { return true; }

    // Makes the written bytes the target's; false when any step failed.
    bool Commit();
    // Removes the temporary file; the target is left as it was.
    void Cancel();

    // The file descriptor of the temporary file while it is open, for
    // writers that need one (a FILE stream over a dup of it); -1 otherwise.
    // A writer that writes through it reports its own failures with Fail.
    int Descriptor() const { return m_fd; }
    // Ends the file with a failure met outside it (errno value).
    void Fail(int error);

    const QString& Path() const { return m_path; }
    // The errno value of the first failure, 0 when none.
    int Error() const { return m_error; }
    // "Cannot write <target>: <system's text>".
    QString Failure() const;

    // Writes bytes as the whole content of path; on failure, failure (when
    // given) receives Failure() and errno holds the cause.
    static bool Write(const QString& path, const QByteArray& bytes, QString* failure = nullptr,
                      Placing placing = Placing::Replace);
    // Copies the file from as a whole file at to; the same failure rules
    // (a failure to read from names from instead).
    static bool Copy(const QString& from, const QString& to, QString* failure = nullptr,
                     Placing placing = Placing::Replace);

    // Puts the finished file from at to: a rename, or across file systems a
    // whole copy and the removal of from. from is gone only when the move
    // succeeded; the same failure rules. The file gets the permissions a
    // written one would: a replaced file's own, else those the umask leaves,
    // whatever a temporary file had.
    static bool Move(const QString& from, const QString& to, QString* failure = nullptr,
                     Placing placing = Placing::Replace);

    // Renames the finished file from to to within one file system, placing
    // as given, without syncing the folder (a caller that names many files
    // syncs it once); the errno value of a failure, else 0.
    static int Rename(const QString& from, const QString& to, Placing placing = Placing::Replace);

    // Brings the folder's entries (a file renamed into it) to the disk; a
    // failure loses no byte of a file, so it is not reported.
    static void SyncFolder(const QString& folder);

    // The steps a file goes through, for tests that make one fail.
    enum class Step { Create, Write, Sync, Close, Rename };
    // Makes every later file fail at step with the errno value error, as a
    // full disk or a lost server would, until ClearInjectedFailure. A Write
    // failure also meets bytes written through Descriptor(), at the commit.
    // For tests that must show a writer's failure where no full file system
    // can be had.
    static void InjectFailure(Step step, int error);
    static void ClearInjectedFailure();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool CommitDirect();
    // Opens a passing name itself for writing (see above).
    bool OpenInPlace(OpenMode mode);
    bool Failed(int error);
    void RemoveTemporary();

    QString m_path;
    Placing m_placing;
    QString m_target; // m_path, or the file a link there names
    QString m_temporary;
    bool m_direct = false;  // the target is a device: written in place
    bool m_inPlace = false; // the target is a passing name: written in place, no rename
    int m_fd = -1;
    int m_error = 0;
};

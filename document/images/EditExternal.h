#pragma once
// EditExternal: one run of editing images in the external program named by
// the option "EditImageEXE" of the section "Settings". Files are registered
// under an image reference (the image's own file, or a rendered copy written
// to a private temporary folder); Run starts the editor with every file as
// an argument and waits until the operator says editing is finished (the
// editor itself is not watched: it may hand its files to a copy of itself
// that runs already); a file whose modification time or size changed counts
// as edited and is read back by Reimport. The temporary copies are deleted
// when the session ends.
#include "base/ReplaceableRunner.h"
#include "document/images/BitmapRoutines.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

// Shows that the editor runs and returns when the operator says editing is
// finished; the program's events keep running meanwhile. The widget layer
// installs the Continue dialog; without a runner Run goes on at once.
using EditWaitRunner = std::function<void()>;
ReplaceableRunner<EditWaitRunner>& EditWaitRunners();

class EditExternal {
public:
    EditExternal();
    ~EditExternal();
    EditExternal(const EditExternal&) = delete;
    EditExternal& operator=(const EditExternal&) = delete;

    // The editor program of the options; empty when none is set.
    static QString EditorProgram();

    // An existing file; replaces an entry of the same reference.
    void AddImageFile(const QString& reference, const QString& path);
    // The bitmap written to a temporary TIFF file. False, registering
    // nothing, when there is no bitmap or it cannot be written: a file that
    // appears at that path later must never be taken for the image.
    bool ExportImage(const QString& reference, const BitmapPtr& bitmap);
    bool IsEditable(const QString& reference) const;
    // False, after telling the operator that no editor is set and where to
    // set one, when none is.
    bool CheckProgram() const;
    // Starts the editor over every file in reference order and waits for the
    // operator; false (after telling the operator) when none is set or it
    // cannot be started.
    bool Run();
    bool IsEdited(const QString& reference) const;
    // The edited file's bitmap; null when the file did not change or cannot
    // be read.
    BitmapPtr Reimport(const QString& reference) const;

    // The editor to start instead of the option's (tests).
    void SetProgram(const QString& program) { m_program = program; }

private:
    struct FileStamp {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const FileStamp& other) const { return modified == other.modified && size == other.size; }
    };
    struct EditFile {
        QString path;
        bool temporary = false;
        FileStamp before;
        FileStamp after;
    };
    static FileStamp StampOf(const QString& path);

    QString m_program;
    std::unique_ptr<QTemporaryDir> m_temporary;
    std::map<QString, EditFile> m_files;
};

/*
 * Runs an outside image editor over a set of files and finds out which of them changed.
 * AddImageFile and ExportImage fill m_files, Run stamps each file before the start and after the
 * wait, and IsEdited and Reimport go by those two stamps, so ask them only after Run has
 * succeeded. Exported copies live in m_temporary and go with the session; an image's own file is
 * left in place.
 */
#include "document/images/EditExternal.h"

#include "base/errors/ErrorReport.h"
#include "base/FileUtils.h"
#include "base/options/Options.h"
#include "imaging/bitmap/Dib.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>

namespace {

// Why the editor did not start: the system's text where the program is
// plainly missing or not runnable, else what QProcess says.
QString StartFailure(const QString& program, const QProcess& editor) {
    const QFileInfo info(program);
    // Only an absolute path can be judged here; a bare name is looked up along PATH by QProcess.
    if (info.isAbsolute() && !info.exists())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    if (info.isAbsolute() && (!info.isFile() || !info.isExecutable()))
        return QString::fromLocal8Bit(std::strerror(EACCES));
    return editor.errorString();
}

} // namespace

ReplaceableRunner<EditWaitRunner>& EditWaitRunners() {
    static ReplaceableRunner<EditWaitRunner> runners;
    return runners;
}

EditExternal::EditExternal() : m_program(EditorProgram()) {}

EditExternal::~EditExternal() {
    for (const auto& entry : m_files) {
        // An image's own file, registered by AddImageFile, must survive the session.
        if (entry.second.temporary && !entry.second.path.isEmpty())
            QFile::remove(entry.second.path);
    }
}

QString EditExternal::EditorProgram() {
    return GetOptions().EditImageEXE;
}

void EditExternal::AddImageFile(const QString& reference, const QString& path) {
    EditFile file;
    file.path = path;
    m_files[reference] = file;
}

bool EditExternal::ExportImage(const QString& reference, const BitmapPtr& bitmap) {
    // Dropped first, so that a failed export leaves no older file registered under the reference.
    m_files.erase(reference);
    if (!bitmap)
        return false;
    if (!m_temporary)
        m_temporary = std::make_unique<QTemporaryDir>(); // a private (0700) folder
    if (!m_temporary->isValid())
        return false;
    EditFile file;
    file.temporary = true;
    // The reference is the decimal ImageID: a safe file name.
    file.path = m_temporary->filePath(QStringLiteral("~qj%1.tif").arg(reference));
    try {
        bitmap->saveFile(file.path, pmvImage::FormatTiff, 24);
    } catch (const std::exception&) {
        QFile::remove(file.path);
        return false;
    }
    // Also catches a save that threw nothing yet left no file.
    if (!QFileInfo(file.path).isFile())
        return false;
    m_files[reference] = file;
    return true;
}

bool EditExternal::IsEditable(const QString& reference) const {
    return m_files.count(reference) != 0;
}

EditExternal::FileStamp EditExternal::StampOf(const QString& path) {
    const QFileInfo info(path);
    FileStamp stamp;
    // A missing file keeps size -1 and an invalid time, so one that vanishes during the edit
    // differs from its first stamp and counts as edited.
    if (info.exists()) {
        stamp.modified = info.lastModified();
        stamp.size = info.size();
    }
    return stamp;
}

bool EditExternal::CheckProgram() const {
    if (!m_program.trimmed().isEmpty())
        return true;
    ShowMessage(QCoreApplication::translate("EditExternal", "No image editing application is set. Choose one under "
                                                            "File > Options, on the General page."),
                ReportIcon::Warning);
    return false;
}

bool EditExternal::Run() {
    if (!CheckProgram())
        return false;
    QStringList arguments;
    for (auto& entry : m_files) {
        // Stamped before the start, else a quick save by the editor could slip into the first
        // stamp and go unnoticed. The map sorts references as text, so "10" comes before "9".
        entry.second.before = StampOf(entry.second.path);
        arguments << entry.second.path;
    }
    QProcess editor;
    editor.setProgram(m_program);
    editor.setArguments(arguments);
    editor.setWorkingDirectory(GetExeFolder());
    qint64 pid = 0;
    // Detached, the editor outlives this QProcess and its exit is not reported here; the end of
    // the edit comes from the wait runner.
    if (!editor.startDetached(&pid)) {
        ErrorReporter::Report({ErrorReporter::ApplicationTitle(),
                               QCoreApplication::translate("EditExternal", "Application: %1\nError: %2")
                                       .arg(m_program, StartFailure(m_program, editor)),
                               ReportIcon::Error});
        return false;
    }
    if (const EditWaitRunner& wait = EditWaitRunners().Current())
        wait();
    for (auto& entry : m_files)
        entry.second.after = StampOf(entry.second.path);
    return true;
}

bool EditExternal::IsEdited(const QString& reference) const {
    auto found = m_files.find(reference);
    // Contents are not compared: a save that leaves the size alone still counts through its new
    // time.
    return found != m_files.end() && !(found->second.after == found->second.before);
}

BitmapPtr EditExternal::Reimport(const QString& reference) const {
    // Also guards the at() below, which throws for an unknown reference.
    if (!IsEdited(reference))
        return nullptr;
    BitmapPtr bitmap = pmvImage::Dib::make();
    if (!bitmap->loadFile(m_files.at(reference).path, 24).isOk())
        return nullptr;
    return bitmap;
}

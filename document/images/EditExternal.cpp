#include "document/images/EditExternal.h"

#include "base/ErrorReport.h"
#include "base/Options.h"
#include "imaging/Dib.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>

EditExternal::EditExternal() : m_program(EditorProgram()) {}

EditExternal::~EditExternal() {
    for (const auto& entry : m_files) {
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

void EditExternal::ExportImage(const QString& reference, const BitmapPtr& bitmap) {
    if (!bitmap)
        throw std::invalid_argument("no bitmap to export");
    EditFile file;
    file.temporary = true;
    if (!m_temporary)
        m_temporary = std::make_unique<QTemporaryDir>(); // a private (0700) folder
    if (m_temporary->isValid()) {
        // The reference is the decimal ImageID: a safe file name.
        file.path = m_temporary->filePath(QStringLiteral("~qj%1.tif").arg(reference));
        try {
            bitmap->saveFile(file.path, pmvImage::FormatTiff, 24);
        } catch (...) {
            // The editor then finds no file; nothing is read back.
        }
    }
    m_files[reference] = file;
}

bool EditExternal::IsEditable(const QString& reference) const {
    return m_files.count(reference) != 0;
}

EditExternal::FileStamp EditExternal::StampOf(const QString& path) {
    const QFileInfo info(path);
    FileStamp stamp;
    if (info.exists()) {
        stamp.modified = info.lastModified();
        stamp.size = info.size();
    }
    return stamp;
}

bool EditExternal::Run() {
    QStringList arguments;
    for (auto& entry : m_files) {
        entry.second.before = StampOf(entry.second.path);
        arguments << entry.second.path;
    }
    QProcess editor;
    editor.setProgram(m_program);
    editor.setArguments(arguments);
    editor.setWorkingDirectory(QCoreApplication::applicationDirPath());
    editor.start();
    if (m_program.isEmpty() || !editor.waitForStarted()) {
        ErrorReporter::Report({ErrorReporter::ApplicationTitle(),
                               QCoreApplication::translate("EditExternal", "Application: %1\nError: %2")
                                       .arg(m_program, editor.errorString()),
                               ReportIcon::Error});
        return false;
    }
    // The program keeps painting while the editor runs; the operator's input
    // waits until it ends.
    if (editor.state() != QProcess::NotRunning) {
        QEventLoop waiting;
        QObject::connect(&editor, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &waiting,
                         &QEventLoop::quit);
        QObject::connect(&editor, &QProcess::errorOccurred, &waiting, &QEventLoop::quit);
        if (editor.state() != QProcess::NotRunning)
            waiting.exec(QEventLoop::ExcludeUserInputEvents);
    }
    for (auto& entry : m_files)
        entry.second.after = StampOf(entry.second.path);
    return true;
}

bool EditExternal::IsEdited(const QString& reference) const {
    auto found = m_files.find(reference);
    return found != m_files.end() && !(found->second.after == found->second.before);
}

BitmapPtr EditExternal::Reimport(const QString& reference) const {
    if (!IsEdited(reference))
        return nullptr;
    BitmapPtr bitmap = pmvImage::Dib::make();
    if (!bitmap->loadFile(m_files.at(reference).path, 24).isOk())
        return nullptr;
    return bitmap;
}

#include "templates/TemplateFileDialog.h"

#include "base/errors/OperatorQuestion.h"
#include "base/ReplaceableRunner.h"
#include "templates/DesignHeader.h"
#include "templates/DesignSource.h"

#include <QDir>
#include <QFileInfo>

const QString kOpenTemplateTitle = QStringLiteral("Open job");
const QString kSaveTemplateTitle = QStringLiteral("Save job");

namespace {

ReplaceableRunner<TemplateFileDialogRunner>& DialogRunner() {
    static ReplaceableRunner<TemplateFileDialogRunner> runner;
    return runner;
}

// Remembered for the program's run: the last folder and the filter chosen
// in the all-templates dialog.
struct Remembered {
    QString folder;
    int filterIndex = 0;
};

Remembered& remembered() {
    static Remembered state;
    return state;
}

const QString kAllTemplates = QStringLiteral("All templates (*.oit *.oht)");
const QString kOrderItemStrips = QStringLiteral("Order item strip templates (*.oit)");
const QString kOrderHeaders = QStringLiteral("Order header templates (*.oht)");
const QString kPackages = QStringLiteral("Package templates (*.pkg)");
const QString kAllFiles = QStringLiteral("All Files (*)");

} // namespace

TemplateFileDialogRunner SetTemplateFileDialog(TemplateFileDialogRunner runner) {
    return DialogRunner().Set(std::move(runner));
}

void SetDefaultTemplateFileDialog(TemplateFileDialogRunner runner) {
    DialogRunner().SetDefault(std::move(runner));
}

TemplateFileRequest TemplateFileRequestFor(int kind, bool save) {
    TemplateFileRequest request;
    request.save = save;
    switch (kind) {
    case DesignKindNone:
        request.filters = QStringList{kAllTemplates, kOrderItemStrips, kOrderHeaders, kPackages, kAllFiles};
        break;
    case DesignKindOrderItemStrip:
        request.filters = QStringList{kOrderItemStrips, kAllFiles};
        request.defaultSuffix = QStringLiteral("oit");
        break;
    case DesignKindOrderHeader:
        request.filters = QStringList{kOrderHeaders, kAllFiles};
        request.defaultSuffix = QStringLiteral("oht");
        break;
    case DesignKindPackage:
        request.filters = QStringList{kPackages, kAllFiles};
        request.defaultSuffix = QStringLiteral("pkg");
        break;
    default:
        request.filters = QStringList{kAllFiles};
        break;
    }
    return request;
}

QString CreateTemplateFilePrompt(const QString& path) {
    return QStringLiteral("%1\nThis file does not exist.\nCreate the file?").arg(QDir::toNativeSeparators(path));
}

bool ChooseTemplateFile(QWidget* parent, const QString& title, int kind, bool save, DesignSource& source) {
    const TemplateFileDialogRunner& runner = DialogRunner().Current();
    if (!runner)
        return false;
    TemplateFileRequest request = TemplateFileRequestFor(kind, save);
    request.parent = parent;
    request.title = title;
    request.folder = remembered().folder;
    if (kind == DesignKindNone)
        request.filterIndex = remembered().filterIndex;
    for (;;) {
        QString path;
        int filterIndex = request.filterIndex;
        if (!runner(request, path, filterIndex) || path.isEmpty())
            return false;
        if (kind == DesignKindNone)
            remembered().filterIndex = filterIndex;
        remembered().folder = QFileInfo(path).absolutePath();
        // Saving to a file that is not there yet asks first (a mistyped
        // name makes no file); no shows the dialog again.
        if (save && !QFileInfo::exists(path) && !AskOperator({parent, CreateTemplateFilePrompt(path), true})) {
            request.folder = remembered().folder;
            request.filterIndex = filterIndex;
            continue;
        }
        source = DesignSource::FromFile(path);
        return true;
    }
}

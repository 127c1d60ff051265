/*
 * Forwards file and colour questions to whichever chooser is currently installed, with real Qt
 * dialogs as the defaults. Each kind has one process-wide runner, created on first use; the Set
 * functions exchange its chooser and the Choose functions call the current one.
 */
#include "templates/ui/DialogHooks.h"

#include "base/ReplaceableRunner.h"
#include "base/ui/ModalDialog.h"
#include "templates/ui/TemplateFileDialogWidget.h"

#include <QColorDialog>
#include <QFileDialog>

namespace {

QString RunFileDialog(const FileChoice& choice) {
    TemplateFileRequest request;
    request.parent = choice.parent;
    request.title = choice.title;
    request.save = choice.save;
    request.filters = choice.filters;
    request.defaultSuffix = choice.defaultSuffix;
    request.folder = choice.folder;
    request.filterIndex = -1; // the first
    const std::unique_ptr<QFileDialog> dialog = MakeTemplateFileDialog(request);
    // An accepted dialog without a selection counts as cancelled, so first() is never called on an
    // empty list.
    if (RunModalDialog(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().first();
}

bool RunColorDialog(QWidget* parent, const QColor& initial, QColor& chosen) {
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    // Written only on acceptance; after a cancel the caller's colour is untouched.
    chosen = dialog.selectedColor();
    return true;
}

ReplaceableRunner<FileChooser>& FileChoosers() {
    // The lambda runs once, during initialisation, so the default is in place before anyone can
    // ask for a chooser.
    static ReplaceableRunner<FileChooser> runners = [] {
        ReplaceableRunner<FileChooser> made;
        made.SetDefault(RunFileDialog);
        return made;
    }();
    return runners;
}

ReplaceableRunner<ColorChooser>& ColorChoosers() {
    static ReplaceableRunner<ColorChooser> runners = [] {
        ReplaceableRunner<ColorChooser> made;
        made.SetDefault(RunColorDialog);
        return made;
    }();
    return runners;
}

} // namespace

FileChooser SetFileChooser(FileChooser chooser) {
    return FileChoosers().Set(std::move(chooser));
}

QString ChooseFile(const FileChoice& choice) {
    return FileChoosers().Current()(choice);
}

ColorChooser SetColorChooser(ColorChooser chooser) {
    return ColorChoosers().Set(std::move(chooser));
}

bool ChooseColor(QWidget* parent, const QColor& initial, QColor& chosen) {
    return ColorChoosers().Current()(parent, initial, chosen);
}

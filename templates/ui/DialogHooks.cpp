#include "templates/ui/DialogHooks.h"

#include "base/ReplaceableRunner.h"
#include "base/ui/ModalDialog.h"

#include <QColorDialog>
#include <QFileDialog>

namespace {

QString RunFileDialog(const FileChoice& choice) {
    QFileDialog dialog(choice.parent, choice.title, choice.folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(choice.filters);
    dialog.setDefaultSuffix(choice.defaultSuffix);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool RunColorDialog(QWidget* parent, const QColor& initial, QColor& chosen) {
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    chosen = dialog.selectedColor();
    return true;
}

ReplaceableRunner<FileChooser>& FileChoosers() {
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

#include "render/ui/BrowseForColorProfile.h"

#include "base/PathUtils.h"
#include "base/ui/ModalDialog.h"
#include "render/colour/ProfilePaths.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

bool ChooseProfileFile(QString& name, QWidget* parent) {
    QString start = name;
    if (!IsAbsolutePath(start))
        MakeColorDirAbsolute(start);
    QFileDialog dialog(parent, QFileDialog::tr("Browse for Color Profile"), QFileInfo(start).absolutePath(),
                       QFileDialog::tr("Color Profiles (*.icm *.icc)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly);
    if (!name.isEmpty())
        dialog.selectFile(start);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    name = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace

ReplaceableRunner<ColorProfileBrowser>& ColorProfileBrowsers() {
    static ReplaceableRunner<ColorProfileBrowser> browsers = [] {
        ReplaceableRunner<ColorProfileBrowser> made;
        made.SetDefault(ChooseProfileFile);
        return made;
    }();
    return browsers;
}

bool BrowseForColorProfile(QString& name, QWidget* parent) {
    const ColorProfileBrowser& browse = ColorProfileBrowsers().Current();
    return browse && browse(name, parent);
}

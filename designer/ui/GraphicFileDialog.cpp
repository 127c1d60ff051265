/*
 * Lets the operator pick one graphic file and remembers its folder for the next call.
 */
#include "designer/ui/GraphicFileDialog.h"

#include "base/options/ProfilePaths.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString GraphicFileFilter() {
    return QObject::tr("Graphic Files (*.bmp *.png *.jpg *.tif *.svg);;Bitmap Files (*.bmp *.png *.jpg *.tif);;"
                       "Vector Files (*.svg);;All Files (*)");
}

} // namespace

QString ChooseGraphicFile(QWidget* parent) {
    const QString path = QFileDialog::getOpenFileName(parent, QString(), SingleFolderPath(SingleFolder::DesignGraphics),
                                                      GraphicFileFilter());
    // Cancel leaves the stored folder alone. A chosen C:/art/a.png stores C:/art/, closing slash
    // included.
    if (!path.isEmpty())
        SetSingleFolderPath(SingleFolder::DesignGraphics, QFileInfo(path).absolutePath() + QLatin1Char('/'));
    return path;
}

#include "base/ui/BrowseForFolder.h"

#include "base/PathUtils.h"

#include <QFileDialog>

QString BrowseForFolder(QWidget* parent, const QString& initialFolder, const QString& title) {
    const QString chosen =
            QFileDialog::getExistingDirectory(parent, title, ToLocalPath(initialFolder), QFileDialog::ShowDirsOnly);
    return chosen.isEmpty() ? initialFolder : chosen;
}

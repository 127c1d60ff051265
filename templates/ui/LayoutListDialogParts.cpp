/*
 * Works out which of a layout list's five buttons are enabled from the table's current row and the
 * edited flag, and turns a request for a layout file into a FileChoice for ChooseFile.
 */
#include "templates/ui/LayoutListDialogParts.h"

#include "base/PathUtils.h"
#include "templates/ui/DialogHooks.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTableWidget>

void EnableLayoutListButtons(const QTableWidget& list, const LayoutListButtons& buttons, bool modified) {
    const int row = list.currentRow(); // -1 for none
    const int count = list.rowCount();
    buttons.add->setEnabled(list.isEnabled());
    buttons.remove->setEnabled(row >= 0);
    buttons.up->setEnabled(row >= 1);
    // With 3 rows, row 1 gives 2 < 3 and can move down, row 2 gives 3 < 3 and cannot. Without the
    // row >= 0 test, no selection would pass as 0 < 3.
    buttons.down->setEnabled(row >= 0 && row + 1 < count);
    buttons.revert->setEnabled(modified);
}

QString ChooseLayoutFile(QWidget* parent, const QString& folder, LayoutFileChoice how, const QString& caption,
                         const QString& filterName, const QString& extension) {
    FileChoice choice;
    choice.parent = parent;
    choice.title = caption;
    choice.folder = folder;
    choice.filters = QStringList{filterName + QStringLiteral(" (*.%1)").arg(extension),
                                 QCoreApplication::translate("LayoutListDialog", "All Files") + QStringLiteral(" (*)")};
    if (how == LayoutFileChoice::Member) {
        const QString path = ChooseFile(choice);
        // Only the name is kept, so the folder browsed to is lost.
        return path.isEmpty() ? QString() : GetFileName(path);
    }
    choice.defaultSuffix = extension;
    choice.save = how == LayoutFileChoice::NewList;
    return ChooseFile(choice);
}

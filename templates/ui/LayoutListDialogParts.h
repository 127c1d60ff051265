#pragma once
// What the dialogs that edit a file's ordered list of layouts (the multi
// and the compound layouts) share: the state of the list's buttons and the
// choice of a layout file.
#include <QString>

class QPushButton;
class QTableWidget;
class QWidget;

struct LayoutListButtons {
    QPushButton* add;
    QPushButton* remove;
    QPushButton* up;
    QPushButton* down;
    QPushButton* revert;
};

// Add follows whether the list is enabled; remove, up and down the list's
// current row; revert whether the working copy is modified.
void EnableLayoutListButtons(const QTableWidget& list, const LayoutListButtons& buttons, bool modified);

enum class LayoutFileChoice {
    Member,   // a layout to add to the list: opened, its file name given
    OpenList, // a list file to open: its full path given
    NewList,  // a list file to make (asks before overwriting): its full path
};

// Asks for a file in folder, offering "filterName (*.extension)" and then
// all files; a list file's name typed without an extension gets extension.
// Empty when cancelled.
QString ChooseLayoutFile(QWidget* parent, const QString& folder, LayoutFileChoice how, const QString& caption,
                         const QString& filterName, const QString& extension);

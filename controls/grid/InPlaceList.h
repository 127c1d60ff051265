#pragma once
// CInPlaceList: the grid's drop-down editor, a pick list opened under the
// cell as a popup window with hot tracking. By value it offers a list cell's
// choices and sends the chosen value; by text (a text cell whose column has
// choices, clicked with Ctrl) it offers their texts and sends the chosen
// text. A click on a row, Enter, Tab, Ctrl+Enter, Left, Right or Ctrl with
// Page Up, Page Down, Up or Down ends it; so does losing the focus. Escape
// ends it with the cell's starting value, whatever row the mouse passed
// over, so that the grid finds no change. One GRIDN_ENDEDIT record carries
// the result and the ending key; then the list deletes itself.
#include "controls/grid/GridDefs.h"
#include "controls/lists/PickList.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QStringList>

class CInPlaceList : public CPickList {
    Q_OBJECT

public:
    // By value: cell is the edited cell in the grid's viewport.
    CInPlaceList(QAbstractScrollArea* grid, const QRect& cell, int row, int column, const GridChoices& choices,
                 const Variant& value);
    // By text.
    CInPlaceList(QAbstractScrollArea* grid, const QRect& cell, int row, int column, const QStringList& texts,
                 const QString& text);

    int GetRow() const { return m_row; }
    int GetColumn() const { return m_column; }
    // Opens the list under the cell and gives it the focus. Connect endEdit first.
    void Start();

signals:
    void endEdit(const GRID_EDIT_NOTIFY& record);

protected:
    void OnItemClick(int index) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CInPlaceList(QAbstractScrollArea* grid, int row, int column, bool valueMode);
    void Place(const QRect& cell);
    void EndWith(int key);
    void Finish();

    QPointer<QAbstractScrollArea> m_grid;
    int m_row;
    int m_column;
    bool m_valueMode;
    int m_opening = -1; // the row selected when the list opened
    Variant m_startValue;
    QString m_startText;
    int m_endKey = GRID_KEY_NONE;
    bool m_escaped = false;
    bool m_finished = false;
};

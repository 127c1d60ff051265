#pragma once
// The edit-based in-place editors of the grid (text, date, amount): one line
// over the edited cell. The editor takes the focus and starts with the key
// that began editing; it ends when it loses the focus, which it gives the
// grid itself for an ending key (Tab, Enter, Ctrl+Enter, Escape, Page Up,
// Page Down, Up, Down, and Left and Right until the caret was moved on
// purpose). Then it sends one GRIDN_ENDEDIT record with the result text and
// the ending key, hides and deletes itself; the grid never deletes it.
#include "controls/grid/GridDefs.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>

class CInPlaceEditBase : public QLineEdit {
    Q_OBJECT

public:
    int GetRow() const { return m_row; }
    int GetColumn() const { return m_column; }
    // Shows the editor with its text, takes the focus and applies the
    // initial key (GridEditKey or a typed character). Connect endEdit first:
    // an ending key ends editing at once.
    void Start(int initialKey);

signals:
    void endEdit(const GRID_EDIT_NOTIFY& record);

protected:
    // A child of the grid's viewport over cell (viewport coordinates), the
    // text aligned as alignment says.
    CInPlaceEditBase(QAbstractScrollArea* grid, const QRect& cell, Qt::Alignment alignment, int row, int column);

    // The text the editor shows first, which Escape puts back.
    virtual QString StartingText() const = 0;
    // The window's text turned into the result the grid receives.
    virtual QString ResultText() const = 0;
    // False refuses a printable character (it beeps and is dropped).
    virtual bool AcceptsCharacter(QChar) const { return true; }
    // After every character taken.
    virtual void AfterCharacter() {}

    // A character as typed: ends editing, restores, is refused or is taken.
    void HandleCharacter(int ch);
    // Ends editing with the key: the focus goes to the grid.
    void EndWith(int key);
    QAbstractScrollArea* Grid() const { return m_grid; }

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Finish();

    QPointer<QAbstractScrollArea> m_grid;
    int m_row;
    int m_column;
    int m_endKey = GRID_KEY_NONE;
    bool m_exitOnArrows = false;
    bool m_finished = false;
};

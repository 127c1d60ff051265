#pragma once
// CChildFrame: the base of the screens' frames (Orders, Digital Delivery,
// Template designer). The main window makes each a child of its client area,
// hidden, and shows one at a time: it hides the screen that was shown, loads
// the menu and accelerators of GetScreenMenuId for the new one, then shows
// it. Show and Hide call the screen's hooks only when the state changes. The
// frame fills its background, so a gap its contents leave never shows the
// screen shown before it.
#include <QMainWindow>

class CommandTable;

class CChildFrame : public QMainWindow {
    Q_OBJECT

public:
    explicit CChildFrame(QWidget* parent = nullptr);

    // Makes the frame a child of the parent frame with the rectangle and the
    // id; it stays hidden until Show, also when the parent is shown.
    bool Create(QWidget* parentFrame, const QRect& rect, int id);
    int GetDlgCtrlID() const { return m_id; }

    void Show();
    void Hide();
    bool IsShown() const { return m_shown; }

    // The id of the screen's menu and accelerators; 0 for none.
    virtual int GetScreenMenuId() const { return 0; }
    // The screen's own commands: while it is shown, the main window binds
    // its menu items and keys to this table where the table has the id,
    // else to the document's. None by default.
    virtual CommandTable* GetScreenCommands() { return nullptr; }

protected:
    // After the frame was shown, after it was hidden.
    virtual void OnScreenShown() {}
    virtual void OnScreenHidden() {}

private:
    bool m_shown = false;
    int m_id = 0;
};

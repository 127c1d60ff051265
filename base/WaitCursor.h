#pragma once
// The wait cursor for the lifetime of the object, while a long operation
// keeps the user-interface thread busy; nothing on any other thread or
// without a GUI application. Nests: the cursor comes back when the last one
// ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

#include "controls/grid/InPlaceEditBase.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

bool IsNavigationKey(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

GRID_EDIT_NOTIFY EndEditRecord(QWidget* editor, int row, int column, std::uint32_t mask, int endKey) {
    GRID_EDIT_NOTIFY record;
    record.hwndFrom = editor;
    record.idFrom = GRID_EDITOR_ID;
    record.code = GRIDN_ENDEDIT;
    record.item.row = row;
    record.item.column = column;
    record.item.mask = mask;
    record.item.tag = endKey;
    return record;
}

CInPlaceEditBase::CInPlaceEditBase(QAbstractScrollArea* grid, const QRect& cell, Qt::Alignment alignment, int row,
                                   int column)
    : QLineEdit(grid->viewport()), m_grid(grid), m_row(row), m_column(column) {
    setFrame(false);
    setContentsMargins(1, 1, 1, 1); // room for the border paintEvent draws
    setAlignment(alignment | Qt::AlignVCenter);
    setGeometry(cell);
    setFont(grid->font());
    // The clipboard goes through the editors' own handlers, which keep line breaks.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void CInPlaceEditBase::Start(int initialKey) {
    setText(StartingText());
    show();
    setFocus(Qt::OtherFocusReason);
    m_exitOnArrows = initialKey != GRID_KEY_MOUSE;
    switch (initialKey) {
    case GRID_KEY_BACKSPACE:
        end(false);
        HandleCharacter(GRID_KEY_BACKSPACE);
        break;
    case GRID_KEY_ENTER:
        end(false);
        break;
    case GRID_KEY_NONE:
    case GRID_KEY_MOUSE:
    case GRID_KEY_TAB:
    case GRID_KEY_LINEFEED:
    case GRID_KEY_SPACE:
        selectAll();
        break;
    default:
        selectAll();
        if (!IsNavigationKey(initialKey))
            HandleCharacter(initialKey);
        break;
    }
}

void CInPlaceEditBase::HandleCharacter(int ch) {
    switch (ch) {
    case GRID_KEY_TAB:
    case GRID_KEY_LINEFEED:
    case GRID_KEY_ENTER:
        EndWith(ch);
        return;
    case GRID_KEY_ESCAPE:
        setText(StartingText());
        EndWith(ch);
        return;
    case GRID_KEY_BACKSPACE:
        backspace();
        break;
    default: {
        const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1);
        if (text.isEmpty() || !text.at(0).isPrint())
            return;
        if (!AcceptsCharacter(text.at(0))) {
            QApplication::beep();
            return;
        }
        insert(text);
        break;
    }
    }
    m_exitOnArrows = false;
    AfterCharacter();
}

void CInPlaceEditBase::EndWith(int key) {
    m_endKey = key;
    const QPointer<CInPlaceEditBase> self(this);
    if (m_grid)
        m_grid->setFocus(Qt::OtherFocusReason);
    // Without an active window no focus moves: end all the same.
    if (self)
        Finish();
}

void CInPlaceEditBase::Finish() {
    if (m_finished)
        return;
    m_finished = true;
    GRID_EDIT_NOTIFY record = EndEditRecord(this, m_row, m_column, GRID_MASK_TEXT | GRID_MASK_KIND, m_endKey);
    record.item.text = ResultText();
    record.item.textUnset = false;
    const QPointer<CInPlaceEditBase> self(this);
    emit endEdit(record);
    if (self) {
        hide();
        deleteLater();
    }
}

bool CInPlaceEditBase::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Alt+key stays here while a cell is edited, rather than opening a menu.
        if (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Tab ends editing instead of moving the focus along the dialog.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CInPlaceEditBase::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    event->accept();
    if ((modifiers & Qt::AltModifier) && !event->text().isEmpty())
        return; // Alt+key reaches no menu
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        EndWith(key);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (m_exitOnArrows)
            EndWith(key);
        else
            QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        m_exitOnArrows = false;
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        HandleCharacter(GRID_KEY_TAB);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        HandleCharacter(modifiers & Qt::ControlModifier ? GRID_KEY_LINEFEED : GRID_KEY_ENTER);
        return;
    case Qt::Key_Escape:
        HandleCharacter(GRID_KEY_ESCAPE);
        return;
    case Qt::Key_Backspace:
        HandleCharacter(GRID_KEY_BACKSPACE);
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!(modifiers & Qt::ControlModifier) && !text.isEmpty() && text.at(0).isPrint()) {
        for (const uint ch : text.toUcs4())
            HandleCharacter(static_cast<int>(ch));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CInPlaceEditBase::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A menu opening over the editor leaves editing under way.
    if (event->reason() != Qt::PopupFocusReason)
        Finish();
}

void CInPlaceEditBase::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

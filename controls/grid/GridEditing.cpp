// In-place editing: starting an edit by cell kind (check boxes and expanders
// toggle in place, owner-drawn cells go to the owner, the others get an
// editor), taking the editor's result, moving on by the key that ended it,
// ending an edit, and the modified marks.
#include "controls/grid/GridCtrl.h"

#include "controls/grid/GridConversions.h"
#include "controls/grid/InPlaceEdit.h"
#include "controls/grid/InPlaceList.h"
#include "controls/grid/InPlaceValueEdits.h"

#include <QApplication>

namespace {

// The right bit is tested first, so a format with both DT_RIGHT and DT_CENTER aligns right; with
// neither the text is left-aligned.
Qt::Alignment EditorAlignment(std::uint32_t format) {
    return format & DT_RIGHT ? Qt::AlignRight : format & DT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
}

int NumericMode(int kind) {
    return kind == GRID_KIND_INTEGER ? INPLACE_INTEGER : kind == GRID_KIND_DECIMAL ? INPLACE_DECIMAL : INPLACE_TEXT;
}

} // namespace

// Both the grid's own switch and the cell must allow it: a writable cell in a grid with m_editable
// off is not editable.
bool CGridCtrl::IsCellEditable(int row, int column) const {
    return m_editable && !IsItemReadOnly(row, column);
}

// True says that the focus was on a valid cell, not that an editor opened: EditCell still returns
// early for a read-only cell.
bool CGridCtrl::EditFocusCell() {
    if (!IsValid(m_focus))
        return false;
    EditCell(m_focus.row, m_focus.column, GRID_KEY_NONE);
    return true;
}

void CGridCtrl::EditCell(int row, int column, int ch) {
    // Scrolling comes first because GetCellRect below depends on the scroll position. It also runs
    // for a read-only cell, which is thus brought into view though not edited.
    EnsureVisible(row, column);
    if (!IsValid(row, column) || !IsCellEditable(row, column) || !IsCellVisible(row, column))
        return;
    QRect rect;
    GetCellRect(row, column, rect);
    // The grid lines keep their pixel; where none is drawn the editor takes it.
    rect.adjust(0, 0, (m_gridLines & GRID_LINES_VERT) ? -1 : 0, (m_gridLines & GRID_LINES_HORZ) ? -1 : 0);
    GRID_ITEM item;
    item.row = row;
    item.column = column;
    item.mask = GRID_MASK_EDIT;
    GetItem(item, true);
    const int kind = GetItemKind(row, column);
    // A click or Space acts on the cell itself, toggling it or dropping its list; other keys count
    // as typing.
    const bool clickOrSpace = ch == GRID_KEY_MOUSE || ch == GRID_KEY_SPACE;

    switch (kind) {
    case GRID_KIND_OWNERDRAW:
        if (clickOrSpace)
            SendGridNotify(GRIDN_BEGINEDIT, row, column);
        return;
    case GRID_KIND_CHECK:
        // An empty value is left alone. Otherwise true becomes false, false becomes true, and a
        // value that BoolOfValue cannot read becomes true.
        if (item.value.vt != VT_EMPTY && clickOrSpace) {
            const std::optional<bool> on = BoolOfValue(item.value);
            ToggleCell(row, column, Variant::FromBool(on ? !*on : true));
        }
        return;
    case GRID_KIND_EXPANDER: {
        if (item.value.vt == VT_EMPTY)
            return;
        // A value that cannot be read counts as open, so a click or '-' closes it and '+' changes
        // nothing.
        const bool open = BoolOfValue(item.value).value_or(true);
        bool next = open;
        if (clickOrSpace)
            next = !open;
        else if (ch == '+')
            next = true;
        else if (ch == '-')
            next = false;
        // '+' on an open expander or '-' on a closed one ends here without a notification or a
        // modified mark.
        if (next != open)
            ToggleCell(row, column, Variant::FromBool(next));
        return;
    }
    default:
        break;
    }

    const Qt::Alignment alignment = EditorAlignment(item.format);
    const GridChoices& choices = m_columnRecords[column].choices;
    SendGridNotify(GRIDN_BEGINEDIT, row, column);
    if (kind == GRID_KIND_LIST) {
        if (!clickOrSpace)
            return;
        auto* list = new CInPlaceList(this, rect, row, column, choices, item.value);
        connect(list, &CInPlaceList::endEdit, this, &CGridCtrl::OnEndInPlaceEdit);
        list->Start();
        return;
    }
    const bool control = QApplication::keyboardModifiers() & Qt::ControlModifier;
    // Ctrl with a click or Space offers the column's choices as a list of texts, even in a cell
    // that is otherwise typed into. Dates and currency keep their own editors.
    if (kind != GRID_KIND_DATE && kind != GRID_KIND_CURRENCY && clickOrSpace && control && !choices.isEmpty()) {
        QStringList texts;
        for (const GRID_CHOICE& choice : choices)
            texts.append(choice.text);
        auto* list = new CInPlaceList(this, rect, row, column, texts, item.text);
        connect(list, &CInPlaceList::endEdit, this, &CGridCtrl::OnEndInPlaceEdit);
        list->Start();
        return;
    }
    CInPlaceEditBase* editor = nullptr;
    if (kind == GRID_KIND_DATE)
        editor = new CInPlaceDate(this, rect, alignment, row, column, DateOfValue(item.value));
    else if (kind == GRID_KIND_CURRENCY)
        editor = new CInPlaceCurrency(this, rect, alignment, row, column, AmountOfValue(item.value));
    else
        editor = new CInPlaceEdit(this, rect, alignment, row, column, item.text, NumericMode(kind),
                                  kind != GRID_KIND_TEXT && kind != GRID_KIND_INTEGER && kind != GRID_KIND_DECIMAL);
    // Connected before Start, so that an end reported from Start onwards already reaches the grid.
    connect(editor, &CInPlaceEditBase::endEdit, this, &CGridCtrl::OnEndInPlaceEdit);
    editor->Start(ch);
}

// The value and the modified mark are set between the two notifications, so GRIDN_BEGINEDIT goes
// out with the old value in place and GRIDN_ENDEDIT with the new one.
void CGridCtrl::ToggleCell(int row, int column, const Variant& value) {
    SendGridNotify(GRIDN_BEGINEDIT, row, column);
    SetItemVariant(row, column, value);
    SetModified(true, row, column);
    SendGridNotify(GRIDN_ENDEDIT, row, column);
    RedrawCell(row, column);
}

// Lists and editors both end here. The mask says which parts of the item were edited; when both
// bits are set, the text is applied after the value.
void CGridCtrl::OnEndInPlaceEdit(const GRID_EDIT_NOTIFY& record) {
    const GRID_ITEM& item = record.item;
    // Text and value are read before the change, as the comparison below uses them to tell a real
    // edit of the new row from an editor closed without one.
    const QString oldText = GetItemText(item.row, item.column);
    const Variant oldValue = GetItemVariant(item.row, item.column);
    if (item.mask & GRID_MASK_VALUE)
        ModifyCellValue(item.row, item.column, item.value);
    if (item.mask & GRID_MASK_TEXT)
        ModifyCellText(item.row, item.column, item.text);
    InvalidateCell(item.row, item.column);
    // An edited new row becomes a real row, and a new empty row follows.
    if (IsNewRow(item.row) && (GetItemText(item.row, item.column) != oldText ||
                               !IsSameVariantValue(GetItemVariant(item.row, item.column), oldValue)))
        SetRowCount(GetRowCount());
    SendGridNotify(GRIDN_ENDEDIT, item.row, item.column);
    // This comes last because it may open an editor on another cell, and that should follow the
    // end of this one.
    HandleEndingKey(item.tag);
}

void CGridCtrl::HandleEndingKey(int key) {
    // The key moves the focus as a key press would; Tab and the sideways keys
    // then go on past read-only cells, and the cell reached is edited.
    int move = key;
    int repeat = 0;
    switch (key) {
    case GRID_KEY_TAB:
        // The editor's tab character becomes the key code that KeyTarget knows; other keys are
        // passed on as they are.
        move = repeat = Qt::Key_Tab;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        repeat = key;
        break;
    case GRID_KEY_LINEFEED:
    case Qt::Key_End:
        repeat = Qt::Key_Right;
        break;
    case Qt::Key_Home:
        repeat = Qt::Key_Left;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        return; // Enter, Escape or none: the focus stays
    }
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // The position before each step ends the loop when a step no longer moves. With columns 2 and
    // 3 read-only, Right from column 1 goes on to 4; if 4 is the last and read-only too, the next
    // step stays there and the loop stops.
    GridCellId before = m_focus;
    OnKeyDown(move, modifiers);
    while (repeat != 0 && m_focus != before && IsValid(m_focus) && IsItemReadOnly(m_focus.row, m_focus.column)) {
        before = m_focus;
        OnKeyDown(repeat, modifiers);
    }
    // If the focus could not move, as with Tab on the last cell, the same cell is edited again.
    if (IsValid(m_focus) && !IsItemReadOnly(m_focus.row, m_focus.column))
        EditCell(m_focus.row, m_focus.column, key);
}

bool CGridCtrl::EditorHasFocus() const {
    // The editor is a child of the viewport; the drop-down list a popup
    // window the grid owns.
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == this || focus == viewport())
        return false;
    // The parent chain also leads out of a popup window to the widget that owns it, so the
    // drop-down list is found as well.
    for (const QWidget* owner = focus->parentWidget(); owner; owner = owner->parentWidget())
        if (owner == this)
            return true;
    return false;
}

void CGridCtrl::EndEditing() {
    if (!EditorHasFocus())
        return;
    // Losing the focus makes an editor report its end; then it goes.
    QWidget* editor = QApplication::focusWidget();
    editor->clearFocus();
    if (editor->isWindow())
        editor->close();
    else
        editor->hide();
    // The deletion waits for the event loop, so code of the editor that is still running can
    // finish first.
    editor->deleteLater();
}

// A row or column of 0 or less means the grid as a whole: SetModified(true, 5, 0) sets m_modified
// and marks no cell, while SetModified(false, 0, 0) also clears the mark of each cell.
void CGridCtrl::SetModified(bool modified, int row, int column) {
    const auto clearAll = [this] {
        for (int r = 0; r < GetRowCount(); ++r)
            for (int c = 0; c < GetColumnCount(); ++c)
                if (GetItemState(r, c) & GRID_STATE_MODIFIED)
                    SetItemState(r, c, GetItemState(r, c) & ~GRID_STATE_MODIFIED);
    };
    if (row <= 0 || column <= 0) {
        m_modified = modified;
        if (!modified)
            clearAll();
        return;
    }
    if (!IsValid(row, column))
        return;
    const std::uint32_t state = GetItemState(row, column);
    if (modified) {
        SetItemState(row, column, state | GRID_STATE_MODIFIED);
        m_modified = true;
    } else {
        // Clearing one cell leaves m_modified as it is, since other cells may still be marked. If
        // the grid is already unmodified, leftover marks are cleared too.
        SetItemState(row, column, state & ~GRID_STATE_MODIFIED);
        if (!m_modified)
            clearAll();
    }
}

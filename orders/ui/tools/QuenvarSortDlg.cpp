/*
 * Lets the operator edit three sort keys in rows that open from the top down. The constructor
 * loads the rows from a private copy of the keys, SelectType keeps the rows consistent while types
 * are picked, and accept writes them back to the copy. A row can be used only while the row above
 * it has a type, and choosing none in one row empties those below. RunQuenvarSortDialog hands the
 * copy to the engine after OK, so a cancelled dialog changes nothing.
 */
#include "orders/ui/tools/QuenvarSortDlg.h"

#include "base/ui/ModalDialog.h"
#include "controls/lists/MenuList.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarSortFields.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The ampersand makes the digit a shortcut key; through the label's buddy it moves the focus to
// the type picker of that row.
const char* const kRowLabels[CQuenvarSortDlg::kRows] = {"&1st", "&2nd", "&3rd"};

} // namespace

CQuenvarSortDlg::CQuenvarSortDlg(const QuenvarSortKeys& keys, QWidget* parent) : QDialog(parent), m_keys(keys) {
    setWindowTitle(QStringLiteral("Orders Sort"));
    auto* grid = new QGridLayout;
    for (int r = 0; r < kRows; ++r) {
        Row& row = m_rows[r];
        auto* label = new QLabel(QString::fromLatin1(kRowLabels[r]), this);
        row.type = new CMenuList(this);
        row.field = new CMenuList(this);
        row.ascending = new QRadioButton(QStringLiteral("ascending"), this);
        row.descending = new QRadioButton(QStringLiteral("descending"), this);
        label->setBuddy(row.type);
        auto* direction = new QButtonGroup(this);
        direction->addButton(row.ascending);
        direction->addButton(row.descending);
        grid->addWidget(label, r, 0);
        grid->addWidget(row.type, r, 1);
        grid->addWidget(row.field, r, 2);
        grid->addWidget(row.ascending, r, 3);
        grid->addWidget(row.descending, r, 4);
        for (const QuenvarSortTypeInfo& info : QuenvarSortTypes())
            if (info.offered)
                row.type->AddItem(Variant::FromInt(info.type), info.label);
        // The row number is captured by value, as the loop variable is gone when the operator
        // picks a type.
        connect(row.type, &CMenuList::notify, this, [this, r](const NMHDR& record) {
            if (record.code == NM_CHANGED)
                SelectType(r, m_rows[r].type->value());
        });
    }
    grid->setColumnStretch(2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CQuenvarSortDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CQuenvarSortDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // The rows are loaded from top to bottom because each one looks at the chosenType of the row
    // before it.
    for (int r = 0; r < kRows; ++r) {
        const QuenvarSortKey& key = m_keys.keys[r];
        Row& row = m_rows[r];
        row.chosenType = key.type;
        row.type->setValue(key.type);
        const bool previousNone = r > 0 && m_rows[r - 1].chosenType == QuenvarSortNone;
        row.type->setEnabled(!previousNone);
        if (key.type != QuenvarSortNone) {
            FillFields(r, key.type);
            // A key without a field name shows the first field. A name that the type does not know
            // gives -1 and leaves the picker without a selection, instead of showing a field the
            // key does not hold.
            const int field = key.by.isEmpty() ? 0 : FindQuenvarSortField(key.type, key.by);
            row.field->SelectValue(field < 0 ? Variant() : Variant::FromInt(field));
            (key.ascending ? row.ascending : row.descending)->setChecked(true);
        } else {
            EnableRow(r, row.type->isEnabled(), false);
        }
    }
}

// Each item's value is the index of the field in the type's list, which accept uses to look up the
// field name again. An unknown type leaves the picker empty.
void CQuenvarSortDlg::FillFields(int row, int type) {
    CMenuList* field = m_rows[row].field;
    field->ResetContent();
    if (const QuenvarSortTypeInfo* info = FindQuenvarSortType(type))
        for (int i = 0; i < info->fields.size(); ++i)
            field->AddItem(Variant::FromInt(i), info->fields[i].label);
    field->update();
}

// The type picker has its own switch because a row set to none must keep it usable, or no type
// could ever be picked there again.
void CQuenvarSortDlg::EnableRow(int row, bool typeOn, bool restOn) {
    m_rows[row].type->setEnabled(typeOn);
    m_rows[row].field->setEnabled(restOn);
    m_rows[row].ascending->setEnabled(restOn);
    m_rows[row].descending->setEnabled(restOn);
}

// Empties field and direction but leaves the type alone; the callers set that themselves.
void CQuenvarSortDlg::ClearRow(int row) {
    Row& r = m_rows[row];
    r.field->ResetContent();
    r.field->update();
    for (QRadioButton* radio : {r.ascending, r.descending}) {
        // A button group keeps one button checked; let go of it to clear both.
        radio->group()->setExclusive(false);
        radio->setChecked(false);
        radio->group()->setExclusive(true);
    }
}

// Brings the row, and those below it, into line with the new type. With three rows in use, none in
// the first row empties and disables the second and third; a type picked there afterwards opens
// only the type picker of the second.
void CQuenvarSortDlg::SelectType(int row, int type) {
    Row& r = m_rows[row];
    r.chosenType = type;
    r.type->setValue(type);
    if (type != QuenvarSortNone) {
        FillFields(row, type);
        r.field->setValue(0);
        // A direction already chosen survives a change of type; only a row that had none starts as
        // ascending.
        if (!r.ascending->isChecked() && !r.descending->isChecked())
            r.ascending->setChecked(true);
        EnableRow(row, true, true);
        if (row + 1 < kRows)
            m_rows[row + 1].type->setEnabled(true);
        return;
    }
    ClearRow(row);
    EnableRow(row, true, false);
    for (int later = row + 1; later < kRows; ++later) {
        m_rows[later].chosenType = QuenvarSortNone;
        m_rows[later].type->setValue(QuenvarSortNone);
        ClearRow(later);
        EnableRow(later, false, false);
    }
}

void CQuenvarSortDlg::accept() {
    for (int r = 0; r < kRows; ++r) {
        const Row& row = m_rows[r];
        // -1 is the value a row has before any type was set; such a row leaves its key as it came.
        if (row.chosenType == -1)
            continue;
        QuenvarSortKey& key = m_keys.keys[r];
        key.type = row.chosenType;
        // An unused key is given one fixed form, so no field or direction of an earlier choice
        // lingers in it.
        if (row.chosenType == QuenvarSortNone) {
            key.by.clear();
            key.ascending = true;
            continue;
        }
        const QuenvarSortTypeInfo* info = FindQuenvarSortType(row.chosenType);
        const Variant field = row.field->GetCurSelValue();
        // Emptiness is asked for first, because index 0 is a real field and must not be confused
        // with no selection. With three fields the indexes 0 to 2 are taken; any other leaves the
        // field name empty, which the constructor shows as the first field next time.
        const int index = field.vt == VT_EMPTY ? -1 : row.field->value();
        key.by = info && index >= 0 && index < info->fields.size() ? info->fields[index].by : QString();
        key.ascending = row.ascending->isChecked();
    }
    // The base class closes the dialog, so it comes last, when the keys are complete.
    QDialog::accept();
}

bool RunQuenvarSortDialog(CQuenvar& engine, QWidget* parent) {
    CQuenvarSortDlg dialog(TheQuenvarSettings().SortKeys, parent);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    engine.SetSort(dialog.Keys());
    return true;
}

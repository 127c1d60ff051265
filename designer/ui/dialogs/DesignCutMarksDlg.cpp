/*
 * Edits a copy of a design's cut marks and gives it to the design after OK. The marks are held as
 * rows in m_rows and shown in the grid, and index r means the same mark in both. FillGrid replaces
 * both together, and OnCellChanged carries the user's edits from the grid back into m_rows. While
 * m_filling is set, grid changes come from the code itself and are not taken for edits. A change
 * of units converts the rows, and accept turns them back into marks.
 */
#include "designer/ui/dialogs/DesignCutMarksDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "templates/DesignTemplate.h"
#include "designer/ui/dialogs/ControlIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using designer::CutMarkRow;

namespace {} // namespace

CDesignCutMarksDlg::CDesignCutMarksDlg(const CCutMarks& marks, QWidget* parent)
    : QDialog(parent), m_marks(marks), m_units(marks.units),
      m_horizontal(Named(new QRadioButton(tr("&Horizontal axis"), this), 3193)),
      m_vertical(Named(new QRadioButton(tr("&Vertical axis"), this), 3194)),
      m_grid(Named(new QTableWidget(0, 2, this), 3195)), m_unitsBox(Named(new QComboBox(this), 3198)),
      m_new(Named(new QPushButton(tr("&New"), this), 3196)),
      m_remove(Named(new QPushButton(tr("&Remove"), this), 3197)) {
    setWindowTitle(tr("Cut Marks"));
    auto* axis = new QGroupBox(tr("Cut along the "), this);
    auto* axisLayout = new QHBoxLayout(axis);
    axisLayout->addWidget(m_horizontal);
    axisLayout->addWidget(m_vertical);
    // accept reads the axis from m_horizontal alone, so the two buttons must show opposite states
    // from the start.
    m_horizontal->setChecked(marks.alongHorizontal);
    m_vertical->setChecked(!marks.alongHorizontal);

    m_grid->setHorizontalHeaderLabels(tr("Offset|Hard").split(QLatin1Char('|')));
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_unitsBox->addItem(tr("inch"), int(pmvImage::UnitsInch));
    m_unitsBox->addItem(tr("mm"), int(pmvImage::UnitsMillimetre));
    // The unit value travels as item data, so the order of the entries does not matter. A unit
    // that neither entry holds gives index -1 and an empty picker.
    m_unitsBox->setCurrentIndex(m_unitsBox->findData(m_units));

    auto* note = new QLabel(tr("Notes: Cut marks are not required for the start or end of a layout. By default cut "
                               "marks are 'Hard' and the layout will be printed as separate pages. To simply relay "
                               "the cut mark information to the printer (if supported) uncheck the Hard option."),
                            this);
    note->setWordWrap(true);
    auto* side = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_unitsBox, m_new, m_remove})
        side->addWidget(w);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addLayout(side);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(axis);
    layout->addLayout(middle, 1);
    layout->addWidget(note);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDesignCutMarksDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellChanged, this, &CDesignCutMarksDlg::OnCellChanged);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &CDesignCutMarksDlg::UpdateRemove);
    // activated is raised by the user's choice and not by setCurrentIndex, so putting the old unit
    // back in OnUnitsChosen does not call it again.
    connect(m_unitsBox, QOverload<int>::of(&QComboBox::activated), this, &CDesignCutMarksDlg::OnUnitsChosen);
    connect(m_new, &QPushButton::clicked, this, &CDesignCutMarksDlg::OnNew);
    connect(m_remove, &QPushButton::clicked, this, &CDesignCutMarksDlg::OnRemove);

    // The signals are already connected here, so each setItem raises cellChanged; m_filling keeps
    // those calls from marking untouched rows as edited.
    FillGrid(designer::CutMarkRows(marks));
    UpdateRemove();
}

// Shows the given rows in place of the present ones. setItem deletes the item it replaces, so
// refilling over old rows leaks nothing.
void CDesignCutMarksDlg::FillGrid(const QVector<CutMarkRow>& rows) {
    m_filling = true;
    m_rows = rows;
    m_grid->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(rows[r].text));
        auto* hard = new QTableWidgetItem;
        // Without ItemIsEditable the Hard cell offers its check box but no text editor.
        hard->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        hard->setCheckState(rows[r].hard ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(r, 1, hard);
    }
    m_filling = false;
}

void CDesignCutMarksDlg::OnCellChanged(int row, int column) {
    // The row check keeps a signal for a grid row without a partner in m_rows from indexing past
    // its end.
    if (m_filling || row < 0 || row >= m_rows.size())
        return;
    const QTableWidgetItem* item = m_grid->item(row, column);
    if (!item)
        return;
    if (column == 0) {
        m_rows[row].text = item->text();
        // The edited flag tells typed offsets from untouched ones. Ticking Hard in row 2 changes
        // m_rows[2].hard and leaves its edited flag alone, so the mark keeps its exact offset.
        m_rows[row].edited = true;
    } else {
        m_rows[row].hard = item->checkState() == Qt::Checked;
    }
}

void CDesignCutMarksDlg::OnUnitsChosen() {
    const int units = m_unitsBox->currentData().toInt();
    // activated is also raised when the entry already shown is picked again; there is nothing to
    // convert then.
    if (units == m_units)
        return;
    // An open offset edit was committed when the picker took the focus.
    const bool converted = RunReported([&] {
        // The conversion runs before FillGrid is entered and before m_units changes. If an offset
        // cannot be converted, rows, grid and m_units all still agree on the old unit, and only
        // the picker has to be set back.
        FillGrid(designer::ConvertCutMarkRows(m_rows, m_units, units));
        m_units = units;
    });
    if (!converted)
        m_unitsBox->setCurrentIndex(m_unitsBox->findData(m_units));
}

// Appends a row in the shown unit and opens its offset for typing. With two marks present the new
// one gets row 2, the value of last; it stays at the end until OK sorts the marks.
void CDesignCutMarksDlg::OnNew() {
    const CutMarkRow row = designer::NewCutMarkRow(m_units);
    QVector<CutMarkRow> rows = m_rows;
    rows.append(row);
    FillGrid(rows);
    const int last = m_grid->rowCount() - 1;
    m_grid->setCurrentCell(last, 0);
    m_grid->editItem(m_grid->item(last, 0));
    UpdateRemove();
}

void CDesignCutMarksDlg::OnRemove() {
    const int row = m_grid->currentRow();
    // The current row can outlast the selection, so a row is removed only while something is
    // selected, the same test that enables the button.
    if (row < 0 || row >= m_rows.size() || m_grid->selectedItems().isEmpty())
        return;
    // Both lists must lose the same index. Removing row 1 of four moves rows 2 and 3 to 1 and 2 in
    // m_rows and in the grid alike.
    m_rows.removeAt(row);
    m_filling = true;
    m_grid->removeRow(row);
    m_filling = false;
    UpdateRemove();
}

void CDesignCutMarksDlg::UpdateRemove() {
    m_remove->setEnabled(!m_grid->selectedItems().isEmpty());
}

void CDesignCutMarksDlg::accept() {
    // m_marks is replaced only when ConfirmCutMarks returns. After a reported failure it still
    // holds the marks the dialog was given, and the next OK starts from them again.
    if (RunReported([&] { m_marks = designer::ConfirmCutMarks(m_marks, m_rows, m_units, m_horizontal->isChecked()); }))
        QDialog::accept();
}

bool RunCutMarksDialog(QWidget* parent, CDesignTemplate& design) {
    CDesignCutMarksDlg dialog(design.GetCutMarks(), parent);
    // The dialog works on its own copy, so Cancel needs no undo: the design is first touched by
    // SetCutMarks.
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    design.SetCutMarks(dialog.CutMarks());
    return true;
}

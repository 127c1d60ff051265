#include "render/ui/LutListDialog.h"

#include "base/archive/Base64.h"
#include "render/colour/LutList.h"
#include "render/ui/LutCurveEditor.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A copy that owns its LUT: edits in the dialog never reach the list's.
std::shared_ptr<LutEntry> OwnCopy(const LutEntry& entry) {
    auto copy = std::make_shared<LutEntry>(entry);
    if (entry.Object) {
        copy->Object = pmv::Lut::make();
        copy->Object->setMode(entry.Object->mode());
        copy->Object->setValues(entry.Object->values());
    }
    return copy;
}

} // namespace

CLUTsDlg::CLUTsDlg(LutList& list, bool newMode, const QString& selectId, QWidget* parent)
    : QDialog(parent), m_list(list), m_newMode(newMode), m_model(new QStandardItemModel(0, 1, this)),
      m_grid(new QTableView(this)), m_new(new QPushButton(tr("&New"), this)),
      m_remove(new QPushButton(tr("&Remove"), this)), m_up(new QPushButton(this)), m_down(new QPushButton(this)),
      m_editor(new LutCurveEditor(this)) {
    setWindowTitle(tr("Look Up Table (LUT) Editor"));

    m_model->setHorizontalHeaderLabels({tr("Description")});
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_up->setToolTip(tr("Move up"));
    m_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_down->setToolTip(tr("Move down"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* values = new QGroupBox(tr("Values"), this);
    auto* valuesLayout = new QVBoxLayout(values);
    valuesLayout->addWidget(m_editor);

    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(m_new);
    rowButtons->addWidget(m_remove);
    rowButtons->addStretch();
    rowButtons->addWidget(m_up);
    rowButtons->addWidget(m_down);
    auto* left = new QVBoxLayout;
    left->addWidget(m_grid, 1);
    left->addLayout(rowButtons);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(values, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    for (const LutEntry& entry : list.Entries())
        AppendRow(OwnCopy(entry));

    connect(m_new, &QPushButton::clicked, this, &CLUTsDlg::OnNew);
    connect(m_remove, &QPushButton::clicked, this, &CLUTsDlg::OnRemove);
    connect(m_up, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { OnMove(1); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CLUTsDlg::OnCurrentRowChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLUTsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLUTsDlg::reject);

    for (int row = 0; row < int(m_rows.size()); ++row) {
        if (m_rows[row]->Id == selectId) {
            m_grid->selectRow(row);
            break;
        }
    }
    OnCurrentRowChanged();
}

CLUTsDlg::~CLUTsDlg() = default;

void CLUTsDlg::AppendRow(std::shared_ptr<LutEntry> entry) {
    auto* name = new QStandardItem(entry->Name);
    m_model->appendRow(name);
    m_rows.push_back(std::move(entry));
}

int CLUTsDlg::FocusedRow() const {
    const QModelIndex current = m_grid->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CLUTsDlg::UpdateButtons() {
    const int row = FocusedRow();
    const int count = int(m_rows.size());
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < count);
    m_editor->setEnabled(row >= 0);
}

void CLUTsDlg::StoreEditor() {
    if (m_current >= 0 && m_current < int(m_rows.size())) {
        LutEntry& entry = *m_rows[m_current];
        entry.Object = m_editor->lut();
        entry.Object->setMode(entry.EntryMode == LutEntry::kLevelsMode ? 2 : 1);
    }
}

void CLUTsDlg::ShowRow(int row) {
    m_current = row;
    if (row >= 0 && row < int(m_rows.size())) {
        LutEntry& entry = *m_rows[row];
        // An entry without a LUT is shown straight; it gets one when stored.
        if (entry.Object) {
            m_editor->setLut(entry.Object);
        } else {
            LutEntry fresh = entry;
            m_editor->setLut(fresh.GetObject());
        }
    }
    UpdateButtons();
}

void CLUTsDlg::OnCurrentRowChanged() {
    StoreEditor();
    ShowRow(FocusedRow());
}

void CLUTsDlg::OnNew() {
    StoreEditor();
    m_current = -1;
    auto entry = std::make_shared<LutEntry>();
    entry->Id = NewObjectKey();
    entry->SetMode(m_newMode ? LutEntry::kLevelsMode : LutEntry::kCurvesMode);
    entry->GetObject();
    AppendRow(entry);
    const QModelIndex name = m_model->index(int(m_rows.size()) - 1, 0);
    m_grid->selectRow(name.row());
    m_grid->setCurrentIndex(name);
    ShowRow(name.row());
    m_grid->setFocus();
    m_grid->edit(name);
}

void CLUTsDlg::OnRemove() {
    const int row = FocusedRow();
    if (row < 0)
        return;
    m_current = -1; // the removed row's curves are dropped, not stored
    m_rows.erase(m_rows.begin() + row);
    m_model->removeRow(row);
    ShowRow(FocusedRow());
}

void CLUTsDlg::OnMove(int step) {
    const int row = FocusedRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= int(m_rows.size()))
        return;
    StoreEditor();
    m_current = -1;
    std::swap(m_rows[row], m_rows[other]);
    const QString name = m_model->item(row)->text();
    m_model->item(row)->setText(m_model->item(other)->text());
    m_model->item(other)->setText(name);
    m_grid->selectRow(other);
    m_grid->setCurrentIndex(m_model->index(other, 0));
    ShowRow(other);
}

void CLUTsDlg::accept() {
    // A name still being typed counts.
    if (QWidget* typing = m_grid->indexWidget(m_grid->currentIndex()))
        QMetaObject::invokeMethod(m_grid, "commitData", Q_ARG(QWidget*, typing));
    StoreEditor();
    const int row = FocusedRow();
    m_selectedId = row >= 0 ? m_rows[row]->Id : QString();
    std::vector<LutEntry> entries;
    entries.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i) {
        LutEntry entry = *m_rows[i];
        entry.Name = m_model->item(i)->text();
        entries.push_back(std::move(entry));
    }
    m_list.SetEntries(std::move(entries));
    QDialog::accept();
}

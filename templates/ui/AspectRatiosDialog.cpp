/*
 * Lets the operator edit the aspect ratios of the default image type, the trim size and the style
 * of the ratio lines. EditAspectRatios copies the current values and runs the dialog on the
 * copies; the constructor fills a table from them, and the table holds all changes until accept()
 * checks it and writes back. Only then are the values stored, so Cancel changes nothing. Inherited
 * rows keep their place, name, sides and colour, but can be switched on or off.
 */
#include "templates/ui/AspectRatiosDialog.h"
#include "base/errors/ErrorReport.h"

#include "base/ui/DdxIntOrBlank.h"
#include "base/ui/ModalDialog.h"
#include "document/TheDocument.h"
#include "document/TheDocumentImpl.h"
#include "base/options/Options.h"
#include "templates/ui/DialogHooks.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// Marks an inherited row on its header item.
constexpr int kInheritedRole = Qt::UserRole;
// Has the same value as the role above without a clash: that one is used on row headers, this one
// on colour cells.
constexpr int kColorRole = Qt::UserRole;
// A trim value left blank.
constexpr int kBlankTrim = 0;

// Red sits in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128 and blue
// 255. This is the reverse of the usual RRGGBB order.
QColor FromColorRef(quint32 color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The inverse of FromColorRef. The top byte stays 0, so an alpha value in the colour is lost.
quint32 ToColorRef(const QColor& color) {
    return static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8) |
           (static_cast<quint32>(color.blue()) << 16);
}

// Draws a colour cell: the colour inside a white frame, inset from the
// cell's edges.
class ColorCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        // The style draws the empty cell first, so that selection and focus still show around the
        // swatch.
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        // The inset follows the font: an average width of 8 gives 88 / 40 + 1 = 3 pixels. The
        // added 1 keeps a margin even with a tiny font.
        const int dx = option.fontMetrics.averageCharWidth() * 11 / 40 + 1;
        const int dy = option.fontMetrics.height() * 11 / 80 + 1;
        const QRect swatch = option.rect.adjusted(dx, dy, -dx, -dy);
        painter->save();
        painter->fillRect(swatch, FromColorRef(index.data(kColorRole).toUInt()));
        painter->setPen(QPen(Qt::white, 1));
        // drawRect with a one pixel pen covers one more column and row than the rectangle's size,
        // so it is shrunk to keep the frame inside the swatch.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

QTableWidgetItem* NewItem(bool editable) {
    auto* item = new QTableWidgetItem;
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// Holds references to the caller's settings and flag, which must outlive the dialog. The signals
// are connected after the fields are filled, so no handler runs on a half-built dialog; what the
// handlers would have set is done once by hand.
CAspectRatiosDlg::CAspectRatiosDlg(AspectRatioSettings& settings, bool& solidLines, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_solidLines(solidLines), m_grid(new QTableWidget(this)),
      m_add(new QPushButton(tr("&Add"), this)), m_remove(new QPushButton(tr("&Remove"), this)),
      m_up(new QPushButton(this)), m_down(new QPushButton(this)), m_trim(new QCheckBox(tr("&Trim images to"), this)),
      m_trimX(new QLineEdit(this)), m_trimY(new QLineEdit(this)), m_dotted(new QRadioButton(tr("&Dotted lines"), this)),
      m_solid(new QRadioButton(tr("&Solid lines"), this)) {
    setWindowTitle(tr("Aspect Ratios"));
    m_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_up->setToolTip(tr("Move up"));
    m_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_down->setToolTip(tr("Move down"));

    m_grid->setColumnCount(ColumnCount);
    m_grid->setHorizontalHeaderLabels({tr("Name"), tr("X"), tr("Y"), tr("Color"), tr("On")});
    m_grid->horizontalHeader()->setSectionResizeMode(ColumnDescription, QHeaderView::Stretch);
    for (int column = ColumnX; column < ColumnCount; ++column)
        m_grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // The table does not take ownership of a delegate, so the table is also given as its parent to
    // have it deleted.
    m_grid->setItemDelegateForColumn(ColumnColor, new ColorCellDelegate(m_grid));
    for (const AspectRatio& ratio : settings.Ratios.Entries())
        AppendRow(ratio);

    auto* trimSize = new QHBoxLayout;
    trimSize->addWidget(m_trim);
    trimSize->addWidget(m_trimX);
    trimSize->addWidget(new QLabel(tr("by"), this));
    trimSize->addWidget(m_trimY);
    trimSize->addStretch();
    auto* lines = new QButtonGroup(this);
    lines->addButton(m_dotted, 0);
    lines->addButton(m_solid, 1);
    auto* lineBox = new QGroupBox(tr("Aspect ratio lines"), this);
    auto* lineLayout = new QHBoxLayout(lineBox);
    lineLayout->addWidget(m_dotted);
    lineLayout->addWidget(m_solid);
    auto* rowButtons = new QVBoxLayout;
    for (QPushButton* button : {m_add, m_remove, m_up, m_down})
        rowButtons->addWidget(button);
    rowButtons->addStretch();
    auto* grid = new QHBoxLayout;
    grid->addWidget(m_grid, 1);
    grid->addLayout(rowButtons);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(trimSize);
    layout->addWidget(lineBox);
    layout->addWidget(buttons);
    resize(520, 420);

    m_trim->setChecked(settings.ImageTrim.IsOn);
    int trimX = settings.ImageTrim.X;
    int trimY = settings.ImageTrim.Y;
    // False copies the value into the field, true in accept() reads it back. A trim of 0 is shown
    // as a blank field.
    DDX_IntOrBlank(false, m_trimX, trimX, kBlankTrim, true);
    DDX_IntOrBlank(false, m_trimY, trimY, kBlankTrim, true);
    (solidLines ? m_solid : m_dotted)->setChecked(true);
    // The toggled handler is not connected yet when the box is checked above, so the fields get
    // their first state here.
    m_trimX->setEnabled(m_trim->isChecked());
    m_trimY->setEnabled(m_trim->isChecked());

    connect(m_add, &QPushButton::clicked, this, &CAspectRatiosDlg::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CAspectRatiosDlg::OnRemove);
    connect(m_up, &QPushButton::clicked, this, [this] { MoveFocusRow(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveFocusRow(1); });
    connect(m_trim, &QCheckBox::toggled, this, [this](bool on) {
        m_trimX->setEnabled(on);
        m_trimY->setEnabled(on);
        UpdateButtons();
    });
    connect(m_trimX, &QLineEdit::textChanged, this, &CAspectRatiosDlg::UpdateButtons);
    connect(m_trimY, &QLineEdit::textChanged, this, &CAspectRatiosDlg::UpdateButtons);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &CAspectRatiosDlg::UpdateButtons);
    // Colour cells are not editable, so a double click opens no text editor there and is free to
    // open the colour choice.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == ColumnColor)
            PickColor(row);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CAspectRatiosDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateButtons();
}

void CAspectRatiosDlg::AppendRow(const AspectRatio& ratio) {
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    const bool editable = !ratio.Inherited;
    auto* header = new QTableWidgetItem(QString::number(row + 1));
    // The flag lives on the row header, where IsInherited looks for it, and not in one of the
    // cells.
    header->setData(kInheritedRole, ratio.Inherited);
    m_grid->setVerticalHeaderItem(row, header);
    QTableWidgetItem* description = NewItem(editable);
    description->setText(ratio.Description);
    m_grid->setItem(row, ColumnDescription, description);
    QTableWidgetItem* x = NewItem(editable);
    // Stored as a number and not as text, so the cell is edited as an integer and accept() can
    // read it back with toInt().
    x->setData(Qt::EditRole, ratio.X);
    m_grid->setItem(row, ColumnX, x);
    QTableWidgetItem* y = NewItem(editable);
    y->setData(Qt::EditRole, ratio.Y);
    m_grid->setItem(row, ColumnY, y);
    // The item has to be in place before SetRowColor, which uses the cell without testing for
    // null.
    m_grid->setItem(row, ColumnColor, NewItem(false));
    SetRowColor(row, ratio.Color);
    auto* on = new QTableWidgetItem;
    // These flags do not depend on Inherited: an inherited ratio can't be edited, but its check
    // box still works.
    on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    on->setCheckState(ratio.IsOn ? Qt::Checked : Qt::Unchecked);
    m_grid->setItem(row, ColumnOn, on);
}

bool CAspectRatiosDlg::IsInherited(int row) const {
    const QTableWidgetItem* header = m_grid->verticalHeaderItem(row);
    return header && header->data(kInheritedRole).toBool();
}

quint32 CAspectRatiosDlg::RowColor(int row) const {
    return m_grid->item(row, ColumnColor)->data(kColorRole).toUInt();
}

void CAspectRatiosDlg::SetRowColor(int row, quint32 color) {
    m_grid->item(row, ColumnColor)->setData(kColorRole, color);
}

// Rows out of range and inherited rows are ignored. If no colour is chosen, the old one stays.
void CAspectRatiosDlg::PickColor(int row) {
    if (row < 0 || row >= m_grid->rowCount() || IsInherited(row))
        return;
    QColor chosen;
    if (ChooseColor(this, FromColorRef(RowColor(row)), chosen))
        SetRowColor(row, ToColorRef(chosen));
}

// Runs after each change of row, trim box or trim text. With no current row, -1, the remove and
// move buttons are off. Below two inherited rows, row 2 can't move up, since it would pass an
// inherited one.
void CAspectRatiosDlg::UpdateButtons() {
    const int row = m_grid->currentRow();
    const bool fixed = row >= 0 && IsInherited(row);
    m_remove->setEnabled(!fixed && row >= 0);
    m_up->setEnabled(!fixed && row >= 1 && !IsInherited(row - 1));
    m_down->setEnabled(!fixed && row >= 0 && row + 1 < m_grid->rowCount());
    const bool trimOn = m_trim->isChecked();
    // With trimming on, both sides must be above 0. A blank field reads as 0 and so disables OK
    // too; with trimming off, the fields don't matter.
    m_ok->setEnabled(!trimOn || (ReadIntOrBlank(m_trimX->text(), kBlankTrim) > 0 &&
                                 ReadIntOrBlank(m_trimY->text(), kBlankTrim) > 0));
}

// The new row goes to the end as one of the operator's own, with its name opened for typing
// straight away.
void CAspectRatiosDlg::OnAdd() {
    AppendRow(AspectRatio(false));
    const int row = m_grid->rowCount() - 1;
    m_grid->setCurrentCell(row, ColumnDescription);
    m_grid->editItem(m_grid->item(row, ColumnDescription));
    UpdateButtons();
}

void CAspectRatiosDlg::OnRemove() {
    const int row = m_grid->currentRow();
    // The button's state is not relied on: the row is tested again before it is removed.
    if (row >= 0 && !IsInherited(row))
        m_grid->removeRow(row);
    UpdateButtons();
}

// Swaps the current row with the one above (-1) or below (1). It does nothing at either end of the
// table or when one of the two rows is inherited.
void CAspectRatiosDlg::MoveFocusRow(int by) {
    const int row = m_grid->currentRow();
    const int other = row + by;
    if (row < 0 || other < 0 || other >= m_grid->rowCount() || IsInherited(row) || IsInherited(other))
        return;
    for (int column = 0; column < ColumnCount; ++column) {
        // Both items are taken out before either is put back, because setItem deletes an item
        // still in the cell. The row headers stay where they are, which is right since neither row
        // is inherited.
        QTableWidgetItem* a = m_grid->takeItem(row, column);
        QTableWidgetItem* b = m_grid->takeItem(other, column);
        m_grid->setItem(row, column, b);
        m_grid->setItem(other, column, a);
    }
    // The current cell moves along, so repeated clicks carry the same ratio further. Column 0
    // stands in when there is no current column.
    m_grid->setCurrentCell(other, m_grid->currentColumn() < 0 ? 0 : m_grid->currentColumn());
    UpdateButtons();
}

// The first side of a ratio the operator can edit that is not positive
// (X, then Y, by rows), as {row, column}; {-1, -1} when all are.
QPair<int, int> CAspectRatiosDlg::FirstBadSide() const {
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        // Inherited sides can't be corrected here, so refusing them would leave the operator
        // unable to close with OK.
        if (IsInherited(row))
            continue;
        for (int column : {int(ColumnX), int(ColumnY)}) {
            if (m_grid->item(row, column)->data(Qt::EditRole).toInt() <= 0)
                return {row, column};
        }
    }
    return {-1, -1};
}

void CAspectRatiosDlg::accept() {
    // A ratio with a side of 0 or less draws nothing sensible: the operator
    // is told which and put on it.
    const QPair<int, int> bad = FirstBadSide();
    // Nothing has been written yet at this point, so after the warning the dialog stays open and
    // the caller's settings are untouched.
    if (bad.first >= 0) {
        const QString name = m_grid->item(bad.first, ColumnDescription)->text();
        // A ratio without a name is called by its position, counted from 1: the row with index 2
        // is "3".
        ShowMessage(tr("The sides of the aspect ratio \"%1\" must be greater than 0.")
                            .arg(name.isEmpty() ? QString::number(bad.first + 1) : name),
                    ReportIcon::Warning);
        m_grid->setCurrentCell(bad.first, bad.second);
        m_grid->editItem(m_grid->item(bad.first, bad.second));
        return;
    }
    // The list is rebuilt in table order, so moved, added and removed rows need no tracking of
    // their own. The inherited flag is passed on with each ratio.
    AspectRatioList ratios;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        AspectRatio ratio(IsInherited(row));
        ratio.Description = m_grid->item(row, ColumnDescription)->text();
        ratio.X = m_grid->item(row, ColumnX)->data(Qt::EditRole).toInt();
        ratio.Y = m_grid->item(row, ColumnY)->data(Qt::EditRole).toInt();
        ratio.Color = RowColor(row);
        ratio.IsOn = m_grid->item(row, ColumnOn)->checkState() == Qt::Checked;
        ratios.Append(ratio);
    }
    m_settings.Ratios = ratios;
    m_settings.ImageTrim.IsOn = m_trim->isChecked();
    // The fields are read even with trimming off, so the numbers are kept for the next time it is
    // switched on.
    DDX_IntOrBlank(true, m_trimX, m_settings.ImageTrim.X, kBlankTrim, true);
    DDX_IntOrBlank(true, m_trimY, m_settings.ImageTrim.Y, kBlankTrim, true);
    m_solidLines = m_solid->isChecked();
    QDialog::accept();
}

// Returns true only when the settings were stored; without an open job, or after Cancel, it
// returns false and nothing changes.
bool EditAspectRatios(CTheDocument& document, QWidget* parent) {
    if (!document.IsJobOpen())
        return false;
    CTheDocumentImpl& backend = *document.GetBackend();
    // The image type is read once, before the dialog runs, so the settings go back to the type
    // they were taken from.
    const int imageType = backend.Images().GetDefaultImageType();
    AspectRatioSettings settings = backend.AspectRatios().GetAspectRatioSettings(imageType);
    bool solidLines = GetOptions().SolidARLines;
    CAspectRatiosDlg dialog(settings, solidLines, parent);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    GetOptions().SolidARLines = solidLines;
    backend.AspectRatios().SetAspectRatioSettings(imageType, settings);
    return true;
}

// Creation and destruction, options, font and metrics, colours and
// notifications of the grid.
#include "controls/grid/GridCtrl.h"

#include "base/ui/NamedWidgets.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>

namespace {

int Odd(int n) {
    return n % 2 == 0 ? n + 1 : n;
}

// The button colour the program started with; a later palette change keeps it.
COLORREF StartupButtonColour() {
    static const COLORREF colour = ColorRefFromColour(QApplication::palette().color(QPalette::Button));
    return colour;
}

} // namespace

QSize CGridCtrl::DialogBaseUnits() {
    static const QSize units = [] {
        const QFontMetrics metrics(QApplication::font());
        return QSize(metrics.averageCharWidth(), metrics.height());
    }();
    return units;
}

bool RegisterGridCtlClass() {
    if (!IsNamedWidgetRegistered(kGridCtlClassName))
        RegisterNamedWidget(kGridCtlClassName, [](QWidget* parent) { return new CGridCtrl(parent); });
    return true;
}

QSize CGridCtrl::CheckBoxSize() {
    const QSize units = DialogBaseUnits();
    return QSize(Odd(static_cast<int>(units.width() * 4.8 / 4)), Odd(static_cast<int>(units.height() * 4.8 / 8)));
}

CGridCtrl::CGridCtrl(QWidget* parent) : QAbstractScrollArea(parent) {
    RegisterGridCtlClass();
    StartupButtonColour();
    SetDefaultColours();
    m_wheelLines = QApplication::wheelScrollLines();
    setFocusPolicy(Qt::StrongFocus);
    // Every paint covers its whole area: Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button set the divider cursor and offer the title tip.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollBarAction(SB_VERT, action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollBarAction(SB_HORZ, action); });
    ApplyFont(font());
}

CGridCtrl::~CGridCtrl() {
    m_redraw = false;
    EndEditing();
    for (int row = 0; row < GetRowCount(); ++row) {
        SendGridNotify(GRIDN_DELETEROW, row, -1);
        OnRowDeleting(row);
        DestroyRowCells(row);
    }
}

bool CGridCtrl::Create(const QRect& rect, QWidget* parent, int id) {
    setParent(parent);
    setGeometry(rect);
    m_id = id;
    ResetScrollBars();
    return true;
}

void CGridCtrl::SetHighlightFocusCell(bool on) {
    m_highlightFocusCell = on;
    if (m_redraw)
        viewport()->update();
}

void CGridCtrl::SetFullHeightBackground(bool on) {
    m_fullHeightBackground = on;
    if (m_redraw)
        viewport()->update();
}

void CGridCtrl::SetTitleTips(bool on) {
    m_titleTips = on;
    if (!on)
        HideTitleTip();
}

void CGridCtrl::SetGridLines(int lines) {
    m_gridLines = lines & GRID_LINES_BOTH;
    if (m_redraw)
        viewport()->update();
}

void CGridCtrl::SetNoHighlight(bool on) {
    m_noHighlight = on;
    if (m_redraw)
        viewport()->update();
}

void CGridCtrl::SetImageList(const GridImageList* images) {
    m_images = images;
    if (m_redraw)
        viewport()->update();
}

void CGridCtrl::ApplyFont(const QFont& font) {
    for (CellRow& cells : m_cells)
        for (CGridCell& cell : cells) {
            cell.font.reset();
            cell.textWidth = -1;
        }
    const QFontMetrics metrics(font);
    m_margin = metrics.horizontalAdvance(QLatin1Char(' '));
    m_asciiAdvances.reset();
    m_defaultRowHeight = metrics.height() + metrics.leading() + 3 * DialogBaseUnits().height() / 8;
    m_defaultColumnWidth = 16 * metrics.averageCharWidth() + 2 * m_margin;
    if (m_redraw)
        viewport()->update();
}

void CGridCtrl::SetDefaultColours() {
    const QPalette palette = QApplication::palette(this);
    const COLORREF text = ColorRefFromColour(palette.color(QPalette::Active, QPalette::Text));
    const COLORREF grey = ColorRefFromColour(palette.color(QPalette::Disabled, QPalette::Text));
    m_colours.text = text;
    m_colours.textDisabled = grey;
    m_colours.background = ColorRefFromColour(palette.color(QPalette::Active, QPalette::Base));
    m_colours.backgroundDisabled = StartupButtonColour();
    m_colours.emptyArea = StartupButtonColour();
    m_colours.fixedText = text;
    m_colours.fixedTextDisabled = grey;
    m_colours.fixedBackground = ColorRefFromColour(palette.color(QPalette::Active, QPalette::Button));
    m_colours.gridLines = StartupButtonColour();
}

void CGridCtrl::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        ApplyFont(font());
        break;
    case QEvent::PaletteChange:
        SetDefaultColours();
        viewport()->update();
        break;
    case QEvent::EnabledChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

bool CGridCtrl::CanNotify(NMHDR&, std::intptr_t&) {
    return true;
}

std::intptr_t CGridCtrl::SendNotify(NMHDR& record, int code, bool direct) {
    record.hwndFrom = this;
    record.idFrom = m_id;
    record.code = code;
    std::intptr_t result = 0;
    if (!direct && !CanNotify(record, result))
        return result;
    emit notify(record);
    return 0;
}

std::intptr_t CGridCtrl::SendGridNotify(int code, int row, int column, int row2, int column2) {
    GRID_NOTIFY record;
    record.row = row;
    record.column = column;
    record.row2 = row2;
    record.column2 = column2;
    return SendNotify(record, code);
}

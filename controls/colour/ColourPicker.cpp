#include "controls/colour/ColourPicker.h"

#include "imaging/bitmap/FillsFilters.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Eight columns of five rows, as colour pickers usually lay them out.
constexpr std::uint32_t kPalette[] = {
        0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333, 0x000080, 0x0066FF,
        0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080, 0x0000FF, 0x0099FF, 0x00CC99, 0x669933,
        0xCCCC33, 0xFF6633, 0x800080, 0x999999, 0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00,
        0x663399, 0xC0C0C0, 0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
};
constexpr int kPaletteColumns = 8;

std::uint32_t RefOf(const QColor& colour) {
    return std::uint32_t(colour.red()) | std::uint32_t(colour.green()) << 8 | std::uint32_t(colour.blue()) << 16;
}

CColourPicker::MoreColoursHook& Hook() {
    static CColourPicker::MoreColoursHook hook;
    return hook;
}

std::optional<std::uint32_t> AskColourDialog(QWidget* parent, std::uint32_t start) {
    const QColor chosen = QColorDialog::getColor(pmvImage::colourFromRef(start), parent);
    if (!chosen.isValid())
        return std::nullopt;
    return RefOf(chosen);
}

} // namespace

CColourPicker::CColourPicker(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &CColourPicker::ShowPopup);
}

void CColourPicker::SetColour(std::uint32_t colour) {
    if (m_shown && m_colour == colour)
        return;
    m_colour = colour;
    m_shown = true;
    update();
}

void CColourPicker::SetNoColour() {
    if (!m_shown)
        return;
    m_shown = false;
    update();
}

void CColourPicker::SetMoreColoursHook(MoreColoursHook hook) {
    Hook() = std::move(hook);
}

QSize CColourPicker::sizeHint() const {
    return QSize(40, 22);
}

void CColourPicker::Choose(std::uint32_t colour) {
    const bool changed = colour != m_colour || !m_shown;
    SetColour(colour);
    if (changed)
        emit notify(NMHDR{this, m_id, NM_CHANGED});
}

QMenu* CColourPicker::BuildPopup() {
    auto* menu = new QMenu(this);
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < int(std::size(kPalette)); ++i) {
        const std::uint32_t ref = kPalette[i];
        auto* swatch = new QToolButton(grid);
        swatch->setFixedSize(18, 18);
        swatch->setAutoRaise(true);
        swatch->setToolTip(pmvImage::colourFromRef(ref).name());
        swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                                      .arg(pmvImage::colourFromRef(ref).name()));
        connect(swatch, &QToolButton::clicked, menu, [this, menu, ref] {
            menu->close();
            Choose(ref);
        });
        layout->addWidget(swatch, i / kPaletteColumns, i % kPaletteColumns);
    }
    auto* palette = new QWidgetAction(menu);
    palette->setDefaultWidget(grid);
    menu->addAction(palette);
    menu->addSeparator();
    QAction* automatic = menu->addAction(tr("Automatic"), this, [this] { Choose(pmvImage::kAutomaticColour); });
    automatic->setCheckable(true);
    automatic->setChecked(m_shown && m_colour == pmvImage::kAutomaticColour);
    menu->addAction(tr("More colours ..."), this, &CColourPicker::ChooseMore);
    return menu;
}

void CColourPicker::ShowPopup() {
    QMenu* menu = BuildPopup();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(rect().bottomLeft()));
}

void CColourPicker::ChooseMore() {
    const std::optional<std::uint32_t> chosen = Hook() ? Hook()(this, m_colour) : AskColourDialog(this, m_colour);
    if (chosen)
        Choose(*chosen);
}

void CColourPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    const QRect swatch = rect().adjusted(5, 5, -5, -5);
    if (!m_shown)
        return;
    painter.fillRect(swatch, pmvImage::colourFromRef(m_colour));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    if (m_colour == pmvImage::kAutomaticColour) {
        painter.setPen(Qt::white);
        painter.drawText(swatch, Qt::AlignCenter, tr("Auto"));
    }
}

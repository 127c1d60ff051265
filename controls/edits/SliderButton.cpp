#include "controls/edits/SliderButton.h"

#include "base/errors/Exception.h"
#include "base/Globals.h"
#include "controls/DialogItem.h"
#include "controls/edits/SliderPopup.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// The share of the field's inner height the drop button is wide, in tenths.
constexpr int kButtonWidthTenths = 8;
// Typed text past this many characters is not read for the slider.
constexpr int kMaxReadCharacters = 511;

} // namespace

// The drop button: a flat frame inside the field with a down arrow.
class wcSliderButton::DropButton : public QWidget {
public:
    explicit DropButton(wcSliderButton& owner) : QWidget(&owner), m_owner(owner) {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ButtonState state = m_owner.isEnabled() ? m_owner.m_buttonState : ButtonInactive;
        painter.fillRect(rect(), palette().color(QPalette::Button));
        if (state == ButtonPushed)
            qDrawShadeRect(&painter, rect(), palette(), true);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = rect().adjusted(2, 2, -2, -2).translated(state == ButtonPushed ? QPoint(1, 1) : QPoint());
        arrow.state = state == ButtonInactive ? QStyle::State_None : QStyle::State_Enabled;
        if (state == ButtonInactive)
            arrow.palette.setCurrentColorGroup(QPalette::Disabled);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_owner.OnButtonPressed(event->globalPos().x());
    }
    void mouseMoveEvent(QMouseEvent* event) override { m_owner.OnButtonMoved(rect().contains(event->pos())); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_owner.OnButtonReleased();
    }

private:
    wcSliderButton& m_owner;
};

wcSliderButton::wcSliderButton(QWidget* parent) : CUpDownEdit(parent), m_button(new DropButton(*this)) {
    connect(this, &QLineEdit::textChanged, this, [this] { OnTextUpdated(); });
    PlaceButton();
}

wcSliderButton::~wcSliderButton() {
    delete m_popup;
}

bool wcSliderButton::Create(bool buttonAtLeft, const QRect& rect, QWidget* parent, int id) {
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(id);
    SetButtonAtLeft(buttonAtLeft);
    show();
    return true;
}

void wcSliderButton::SetButtonAtLeft(bool atLeft) {
    m_buttonAtLeft = atLeft;
    PlaceButton();
}

QRect wcSliderButton::ButtonRect() const {
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const QRect inner = rect().adjusted(frame, frame, -frame, -frame);
    const int width = inner.height() * kButtonWidthTenths / 10;
    return m_buttonAtLeft ? QRect(inner.left(), inner.top(), width, inner.height())
                          : QRect(inner.right() - width + 1, inner.top(), width, inner.height());
}

void wcSliderButton::PlaceButton() {
    const QRect button = ButtonRect();
    m_button->setGeometry(button);
    setTextMargins(m_buttonAtLeft ? button.width() : 0, 0, m_buttonAtLeft ? 0 : button.width(), 0);
}

void wcSliderButton::resizeEvent(QResizeEvent* event) {
    CUpDownEdit::resizeEvent(event);
    PlaceButton();
}

void wcSliderButton::changeEvent(QEvent* event) {
    CUpDownEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        DrawButton(isEnabled() ? ButtonNormal : ButtonInactive);
}

void wcSliderButton::DrawButton(ButtonState state) {
    m_buttonState = state;
    m_button->repaint();
}

void wcSliderButton::SetRange(int minimum, int maximum, bool enforce) {
    m_sliderMinimum = minimum;
    m_sliderMaximum = maximum;
    if (enforce)
        CUpDownEdit::SetRange(minimum, maximum, 1);
    else
        ClearRange(1);
}

int wcSliderButton::GetInputState() const {
    const QString shown = text();
    if (shown == QLatin1String("+") || shown == QLatin1String("-"))
        return 3;
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!wholeNumber.match(shown).hasMatch())
        return 2;
    const int value = ParseValue(shown);
    return value < m_sliderMinimum || value > m_sliderMaximum ? 1 : 0;
}

void wcSliderButton::OpenPopup(int pointerX, bool keyboard) {
    if (m_popup)
        return;
    const int typed = ParseValue(text());
    const int value = std::clamp(typed, m_sliderMinimum, m_sliderMaximum);
    if (value != typed)
        setText(FormatValue(value));
    m_sliderValue = value;
    DrawButton(ButtonPushed);
    const int top = mapToGlobal(ButtonRect().bottomLeft()).y() + 1 + SystemDialogBaseUnits().height / 8;
    m_popup = new wcSliderPopup(*this, value, m_sliderMinimum, m_sliderMaximum, keyboard, pointerX, top);
    connect(m_popup, &wcSliderPopup::changed, this, [this](int v) { OnPopupChanged(v); });
    connect(m_popup, &wcSliderPopup::closed, this, [this](int v) { OnPopupClosed(v); });
}

void wcSliderButton::keyPressEvent(QKeyEvent* event) {
    const bool period = event->key() == Qt::Key_Period ||
                        (event->key() == Qt::Key_Comma && (event->modifiers() & Qt::KeypadModifier));
    if (period && (event->modifiers() & Qt::ControlModifier))
        OpenPopup(mapToGlobal(ButtonRect().center()).x(), true);
    CUpDownEdit::keyPressEvent(event);
}

void wcSliderButton::OnButtonPressed(int pointerX) {
    m_buttonHeld = true;
    DrawButton(ButtonPushed);
    OpenPopup(pointerX, false);
}

void wcSliderButton::OnButtonMoved(bool over) {
    if (!m_buttonHeld)
        return;
    const ButtonState state = over ? ButtonPushed : ButtonNormal;
    if (state != m_buttonState)
        DrawButton(state);
}

void wcSliderButton::OnButtonReleased() {
    if (!m_buttonHeld)
        return;
    m_buttonHeld = false;
    if (m_buttonState != ButtonNormal)
        DrawButton(ButtonNormal);
}

void wcSliderButton::OnPopupChanged(int value) {
    if (value >= m_sliderMinimum && value <= m_sliderMaximum) {
        m_sliderValue = value;
        setText(FormatValue(value));
    }
    repaint();
    emit sliderChanged(value, GetDlgCtrlID());
}

void wcSliderButton::OnPopupClosed(int value) {
    m_popup = nullptr; // it deletes itself
    DrawButton(isEnabled() ? ButtonNormal : ButtonInactive);
    emit sliderClosed(value, GetDlgCtrlID());
}

void wcSliderButton::OnTextUpdated() {
    const int value = ParseValue(text().left(kMaxReadCharacters));
    if (value < m_sliderMinimum || value > m_sliderMaximum) {
        OnValueOutOfRange();
        return;
    }
    m_sliderValue = value;
    emit sliderChanged(value, GetDlgCtrlID());
}

void DDX_SliderButton(QWidget* edit, wcSliderButton& button, int id, bool buttonAtLeft) {
    if (button.parentWidget())
        return;
    const auto* line = qobject_cast<const QLineEdit*>(edit);
    const QString text = line ? line->text() : QString();
    if (!TakeDialogItemPlace(edit, &button))
        THROW_HR(E_NOTIMPL);
    button.SetDlgCtrlID(id);
    button.SetButtonAtLeft(buttonAtLeft);
    button.setText(text);
}

// Out of line: QPointer needs the popup class complete.
wcSliderPopup* wcSliderButton::Popup() const {
    return m_popup;
}

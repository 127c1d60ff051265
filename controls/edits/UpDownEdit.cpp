#include "controls/edits/UpDownEdit.h"

#include "base/SaturatingAtoi.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr int kWheelStep = 120;

int ToInt(std::int64_t value) {
    return int(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

CUpDownEdit::CUpDownEdit(QWidget* parent) : QLineEdit(parent) {
    // Typing announces textEdited before textChanged; a change without it
    // was set from outside.
    connect(this, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
}

void CUpDownEdit::SetRange(int minimum, int maximum, int step) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
    m_rangeOn = true;
}

void CUpDownEdit::ClearRange(int step) {
    m_rangeOn = false;
    m_step = step;
}

bool CUpDownEdit::SetValue(int value, bool clamp) {
    const std::int64_t span = std::int64_t(m_maximum) - m_minimum + 1;
    std::int64_t v = value;
    if (m_rangeOn && v < m_minimum) {
        if (m_wrap)
            v = m_maximum - (std::int64_t(m_minimum) - v - 1) % span;
        else if (clamp)
            v = m_minimum;
        else
            return false;
    }
    if (m_rangeOn && v > m_maximum) {
        if (m_wrap)
            v = m_minimum + (v - m_maximum - 1) % span;
        else if (clamp)
            v = m_maximum;
        else
            return false;
    }
    const QString shown = FormatValue(int(v));
    if (shown != text())
        WriteOwnText(shown);
    return true;
}

bool CUpDownEdit::Step(int count) {
    const bool accepted = SetValue(ToInt(std::int64_t(GetValue()) + std::int64_t(count) * m_step), false);
    if (accepted)
        repaint();
    return accepted;
}

void CUpDownEdit::Normalize(bool clamp) {
    SetValue(GetValue(), clamp);
}

void CUpDownEdit::ShowValue(int value) {
    WriteOwnText(FormatValue(value));
}

QString CUpDownEdit::FormatValue(int value) const {
    return m_minimum < 0 && value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

int CUpDownEdit::ParseValue(const QString& text) const {
    return SaturatingAtoi(text);
}

void CUpDownEdit::WriteOwnText(const QString& text) {
    m_normaliseSetText = false;
    setText(text);
    m_normaliseSetText = true;
}

void CUpDownEdit::OnTextChanged() {
    const bool typed = m_typed;
    m_typed = false;
    if (typed || !m_normaliseSetText)
        return;
    m_normaliseSetText = false;
    Normalize(false);
    m_normaliseSetText = true;
}

void CUpDownEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Normalize(true);
        return QLineEdit::keyPressEvent(event); // the dialog's default button still sees it
    case Qt::Key_Up:
        Step(1);
        return;
    case Qt::Key_Down:
        Step(-1);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    const bool shortcut = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
    if (typed.isEmpty() || shortcut || typed.at(0).unicode() < 0x20 ||
        (typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9')))
        return QLineEdit::keyPressEvent(event);
    switch (typed.at(0).unicode()) {
    case '*':
        Step(1);
        break;
    case '/':
        Step(-1);
        break;
    case '+':
        if (m_maximum > 0)
            WriteOwnText(QStringLiteral("+"));
        break;
    case '-':
        if (m_minimum < 0)
            WriteOwnText(QStringLiteral("-"));
        break;
    case '.':
        WriteOwnText(QString());
        break;
    default:
        break; // refused
    }
}

void CUpDownEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    selectAll();
}

void CUpDownEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Normalize(true);
}

void CUpDownEdit::wheelEvent(QWheelEvent* event) {
    Step(event->angleDelta().y() / kWheelStep); // a smaller turn only reformats
    event->accept();
}

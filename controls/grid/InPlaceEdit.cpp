#include "controls/grid/InPlaceEdit.h"

#include "controls/grid/GridCell.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

namespace {

// What a line edit spends beside its text: 2 pixels a side and our border.
constexpr int kTextSidePixels = 6;

} // namespace

CInPlaceEdit::CInPlaceEdit(QAbstractScrollArea* grid, const QRect& cell, Qt::Alignment alignment, int row, int column,
                           const QString& text, int numericMode, bool multiLine)
    : CInPlaceEditBase(grid, cell, alignment, row, column), m_startText(WithPilcrows(text)), m_numericMode(numericMode),
      m_multiLine(multiLine) {}

QString CInPlaceEdit::ResultText() const {
    return WithCarriageReturns(text());
}

bool CInPlaceEdit::AcceptsCharacter(QChar c) const {
    const bool sign = c == QLatin1Char('-') || c == QLatin1Char('+');
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    switch (m_numericMode) {
    case INPLACE_INTEGER:
        return digit || sign;
    case INPLACE_DECIMAL:
        return digit || sign || c == QLatin1Char('.') || c == QLatin1Char(',');
    default:
        return true;
    }
}

void CInPlaceEdit::AfterCharacter() {
    // Room for the text and two blanks, as far as the grid's right edge.
    const int needed = fontMetrics().horizontalAdvance(text() + QStringLiteral("  ")) + kTextSidePixels;
    if (needed <= width())
        return;
    const int right = std::min(x() + needed, parentWidget()->width());
    resize(std::max(width(), right - x()), height());
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool lineBreak =
            (event->key() == Qt::Key_Return && (modifiers & Qt::ShiftModifier)) || event->key() == Qt::Key_Enter;
    if (m_multiLine && lineBreak && !(modifiers & Qt::ControlModifier)) {
        insert(QString(kPilcrow));
        AfterCharacter();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::Cut)) {
        Cut();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else {
        CInPlaceEditBase::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CInPlaceEdit::Copy() {
    QString copied = WithCarriageReturns(selectedText());
    copied.replace(kCarriageReturn, QStringLiteral("\r\n"));
    QGuiApplication::clipboard()->setText(copied);
}

void CInPlaceEdit::Cut() {
    Copy();
    if (hasSelectedText())
        del();
}

void CInPlaceEdit::Paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    QString pasted = data->text();
    pasted.replace(QStringLiteral("\r\n"), QString(kCarriageReturn));
    pasted.replace(QLatin1Char('\n'), kCarriageReturn);
    insert(WithPilcrows(pasted));
}

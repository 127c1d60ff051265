// The text control's object, layout, caret, keys, mouse and painting; the
// clipboard is in TextImageClipboard.cpp.
#include "controls/text/TextImageCtrl.h"

#include "controls/text/ScrollIntoView.h"

#include "base/errors/Exception.h"
#include "imaging/design/Image.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/drawing/Renderer.h"

#include <QApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>

using namespace pmvImage;

namespace {

// Characters typed from the keyboard are marked as UTF-8 text.
constexpr std::uint16_t kTypedCodePage = 65001;
constexpr int kRenderFlags = 0;

TPmvFrame FrameOf(const QRect& area) {
    return TPmvFrame::Make(UnitsDevice, area.left() + area.width() * 0.5, area.top() + area.height() * 0.5,
                           area.width(), area.height());
}

// A device rectangle on whole pixels, covering the given one.
QRect Covering(const QRectF& r) {
    const int left = int(std::floor(r.left()));
    const int top = int(std::floor(r.top()));
    return QRect(QPoint(left, top), QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1));
}

} // namespace

// An edit of the object's text that the control makes itself (typing,
// deleting): while it lasts, the object's change notices lay the text out
// again without repainting; at its end only the lines that changed are
// repainted, with the caret. A line is unchanged when it shows the same
// characters in the same rectangle and a character on either side of it is
// the same too (before the edit, or after it and moved with it): the edit
// changes no format of other characters, so it draws the same pixels. The whole control is repainted when the text moved in it,
// a selection was replaced (its highlight goes), there was no layout to
// compare with, or the edit failed.
class CPmvTextImageCtrl::OwnEdit {
public:
    explicit OwnEdit(CPmvTextImageCtrl& ctl) : m_ctl(ctl) {
        if (ctl.m_ownEdit)
            return; // an edit within one: the outer one repaints
        ctl.m_ownEdit = this;
        m_outer = true;
        if (ctl.m_laid && ctl.m_layoutRect == ctl.rect() &&
            ctl.m_text->selectionStart() == ctl.m_text->selectionEnd()) {
            m_text = ctl.m_text->text();
            m_frame = ctl.m_laid->frame;
            m_lines = ctl.m_laid->drawing->lineSpans();
            m_comparable = true;
        }
    }
    ~OwnEdit() {
        if (!m_outer)
            return;
        m_ctl.m_ownEdit = nullptr;
        if (!m_invalidated)
            return;
        try {
            Repaint(std::uncaught_exceptions() == 0);
        } catch (...) {
            m_ctl.update();
        }
    }
    OwnEdit(const OwnEdit&) = delete;
    OwnEdit& operator=(const OwnEdit&) = delete;

    // A change notice asked for a repaint.
    void Invalidated() { m_invalidated = true; }

private:
    void Repaint(bool completed) {
        const Laid* laid = completed && m_comparable ? m_ctl.EnsureLaid() : nullptr;
        if (!laid || m_ctl.m_layoutRect != m_ctl.rect() || !SameFrame(laid->frame, m_frame)) {
            m_ctl.update();
            return;
        }
        const QRect changed = ChangedLines(laid->drawing->lineSpans());
        if (!changed.isEmpty())
            m_ctl.update(changed);
        if (m_ctl.m_caretShown)
            m_ctl.update(m_ctl.CaretRect());
    }

    static bool SameFrame(const TPmvFrame& a, const TPmvFrame& b) {
        return a.cx == b.cx && a.cy == b.cy && a.width == b.width && a.height == b.height;
    }

    // The band, across the control, of the lines that are not the same
    // before and after the edit (both where they were and where they are),
    // widened by a line's height for glyphs that reach out of their lines.
    QRect ChangedLines(const QVector<TextDrawing::LineSpan>& now) const {
        const QString text = m_ctl.m_text->text();
        const int shortest = int(std::min(m_text.size(), text.size()));
        int same = 0; // characters before the edit
        while (same < shortest && m_text.at(same) == text.at(same))
            ++same;
        int sameEnd = 0; // characters after it
        while (sameEnd < shortest - same &&
               m_text.at(m_text.size() - 1 - sameEnd) == text.at(text.size() - 1 - sameEnd))
            ++sameEnd;
        const int moved = int(text.size() - m_text.size());
        // The lines the edit left alone, with the characters on either side
        // (a script may join a glyph to its neighbour), by where they start now.
        QHash<int, const TextDrawing::LineSpan*> kept;
        for (const TextDrawing::LineSpan& line : m_lines) {
            if (line.start + line.length < same)
                kept.insert(line.start, &line);
            else if (line.start > m_text.size() - sameEnd)
                kept.insert(line.start + moved, &line);
        }
        QRectF band;
        double tallest = 0;
        auto add = [&](const QRectF& r) {
            band = band.isNull() ? r : band.united(r);
            tallest = std::max(tallest, r.height());
        };
        QSet<const TextDrawing::LineSpan*> matched;
        for (const TextDrawing::LineSpan& line : now) {
            const TextDrawing::LineSpan* before = kept.value(line.start);
            if (before && before->length == line.length && before->rect == line.rect)
                matched.insert(before);
            else
                add(line.rect);
        }
        for (const TextDrawing::LineSpan& line : m_lines)
            if (!matched.contains(&line))
                add(line.rect);
        if (band.isNull())
            return QRect();
        const QRect rows = Covering(band.adjusted(0, -tallest, 0, tallest));
        return QRect(0, rows.top(), m_ctl.width(), rows.height()).intersected(m_ctl.rect());
    }

    CPmvTextImageCtrl& m_ctl;
    bool m_outer = false;
    bool m_comparable = false;
    bool m_invalidated = false;
    QString m_text;
    TPmvFrame m_frame;
    QVector<TextDrawing::LineSpan> m_lines;
};

class CPmvTextImageCtrl::Observer : public ImageObserver {
public:
    explicit Observer(CPmvTextImageCtrl& ctl) : m_ctl(ctl) {}
    void changed(IImage&) override { m_ctl.OnImageChanged(); }

private:
    CPmvTextImageCtrl& m_ctl;
};

CPmvTextImageCtrl::CPmvTextImageCtrl(QWidget* parent) : QWidget(parent), m_observer(std::make_shared<Observer>(*this)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled);
    const int flash = QApplication::cursorFlashTime();
    m_blink.setInterval(flash > 0 ? flash / 2 : 0);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update(CaretRect());
    });
}

CPmvTextImageCtrl::~CPmvTextImageCtrl() {
    if (m_text)
        m_text->removeObserver(m_observer.get());
}

// ---- the object ----

void CPmvTextImageCtrl::SetImage(const std::shared_ptr<IImage>& object) {
    if (object.get() == static_cast<IImage*>(m_text.get()))
        return;
    ResetCaret();
    if (m_text)
        m_text->removeObserver(m_observer.get());
    m_text.reset();
    auto text = std::dynamic_pointer_cast<Text>(object);
    if (object && !text) {
        Layout(true);
        THROW_HR(E_NOINTERFACE);
    }
    m_text = std::move(text);
    if (m_text)
        m_text->addObserver(m_observer);
    Layout(true);
    DisplayCaret();
    if (!m_text)
        return;
    const long caret = CaretPosition();
    const int start = m_text->selectionStart();
    const int end = m_text->selectionEnd();
    if (caret != start && caret != end) {
        if (start == end) {
            m_text->setSelection(caret, caret);
        } else {
            PlaceCaret(end);
        }
    }
}

long CPmvTextImageCtrl::GetCaret() {
    return m_text ? CaretPosition() : 0;
}

long CPmvTextImageCtrl::GetSelStart() const {
    return m_text ? m_text->selectionStart() : 0;
}

long CPmvTextImageCtrl::GetSelEnd() const {
    return m_text ? m_text->selectionEnd() : 0;
}

void CPmvTextImageCtrl::SetCaret(long position) {
    if (m_text)
        PlaceCaret(position);
}

void CPmvTextImageCtrl::OnImageChanged() {
    Layout(true);
    ResetCaret();
    DisplayCaret();
}

// ---- layout ----

void CPmvTextImageCtrl::Layout(bool invalidate) {
    if (invalidate && m_ownEdit)
        m_ownEdit->Invalidated();
    else if (invalidate)
        update();
    if (m_laid)
        m_drawingBefore = std::move(m_laid->drawing); // its unchanged paragraphs serve again
    m_laid.reset();
    m_caretRectKnown = false;
    m_layoutRect = m_text ? rect() : QRect();
}

const CPmvTextImageCtrl::Laid* CPmvTextImageCtrl::EnsureLaid() {
    if (!m_laid && m_text && !m_layoutRect.isEmpty())
        m_laid = LayOut(m_layoutRect);
    return m_laid.get();
}

std::shared_ptr<Text> CPmvTextImageCtrl::TextAsEdited(int areaHeight) const {
    const SizeReference size = m_text->sizeSetting();
    if (m_text->fitsToFrame() || size.units != UnitsRelative)
        return m_text;
    auto copy = std::make_shared<Text>(*m_text); // no observers: the change tells nobody
    copy->setSize(SizeReference{UnitsDevice, 0, areaHeight * size.length});
    return copy;
}

std::unique_ptr<TextDrawing> CPmvTextImageCtrl::DrawingIn(const Text& text, const TPmvFrame& frame,
                                                          std::unique_ptr<TextDrawing> before) const {
    return std::make_unique<TextDrawing>(text, deviceBoxOf(frame, FrameMapping(), QTransform()), logicalDpiY(),
                                         std::move(before));
}

std::unique_ptr<CPmvTextImageCtrl::Laid> CPmvTextImageCtrl::LayOut(const QRect& area) {
    auto laid = std::make_unique<Laid>();
    laid->shown = TextAsEdited(area.height());
    laid->frame = FrameOf(area);
    laid->drawing = DrawingIn(*laid->shown, laid->frame, std::move(m_drawingBefore));
    if (m_text->fitsToFrame())
        return laid;
    // A text that runs out of the area moves so that the caret shows.
    const long caret = CaretPosition();
    const QRect caretRect = Covering(laid->drawing->caretRect(int(caret)));
    const QRect line = Covering(laid->drawing->lineOf(int(caret)).rect);
    const int dx = ScrollIntoView(caretRect.left(), caretRect.left() + caretRect.width(), area.left(),
                                  area.left() + area.width());
    const int dy = ScrollIntoView(line.top(), line.top() + line.height(), area.top(), area.top() + area.height());
    if (dx != 0 || dy != 0) {
        laid->frame = FrameOf(Covering(laid->drawing->textBounds()).translated(dx, dy));
        laid->drawing = DrawingIn(*laid->shown, laid->frame, std::move(laid->drawing));
    }
    return laid;
}

// ---- the caret ----

long CPmvTextImageCtrl::CaretPosition() {
    if (!m_caretKnown && m_text) {
        m_caretPos = m_text->caret();
        m_caretKnown = true;
    }
    return m_caretPos;
}

void CPmvTextImageCtrl::ResetCaret() {
    if (m_caretShown && m_caretRectKnown)
        update(m_caretRect);
    m_caretShown = false;
    m_caretKnown = false;
    m_caretRectKnown = false;
    m_caretRect = QRect();
    m_blink.stop();
}

void CPmvTextImageCtrl::DisplayCaret() {
    if (!m_text || !hasFocus() || m_caretShown)
        return;
    CaretPosition();
    m_caretShown = true;
    m_caretOn = true;
    if (m_blink.interval() > 0)
        m_blink.start();
    // Without a layout the whole area is waiting to be painted already.
    if (m_laid)
        update(CaretRect());
}

// Where the caret shows; empty while the control has no layout.
QRect CPmvTextImageCtrl::CaretRect() {
    if (m_caretRectKnown)
        return m_caretRect;
    const Laid* laid = EnsureLaid();
    if (!laid)
        return QRect();
    QRectF r = laid->drawing->caretRect(int(CaretPosition()));
    if (r.left() >= m_layoutRect.right() + 1)
        r.translate(-2, 0);
    m_caretRect =
            QRect(int(std::floor(r.left())), int(std::floor(r.top())), 1, std::max(1, int(std::lround(r.height()))));
    m_caretRectKnown = true;
    return m_caretRect;
}

void CPmvTextImageCtrl::PlaceCaret(long position) {
    const long old = CaretPosition();
    const bool wasShown = m_caretShown;
    m_caretKnown = false;
    if (position == old)
        return;
    if (wasShown)
        ResetCaret();
    if (position == old + 1) {
        // Moving past a character carries its format on to what is typed next.
        TextFormat format = m_text->format(int(old), 1);
        format.mask &= ~std::uint32_t(TextFormat::MaskCodePage);
        m_text->setCaret(int(position));
        m_caretPos = m_text->caret();
        m_caretKnown = true;
        m_text->insertFormat(format);
    } else {
        m_text->setCaret(int(position));
    }
    m_caretPos = m_text->caret();
    m_caretKnown = true;
    if (!m_text->fitsToFrame())
        Layout(true);
    m_caretRectKnown = false;
    if (wasShown)
        DisplayCaret();
}

void CPmvTextImageCtrl::MoveCaret(long position, bool extend) {
    const long last = m_text->length() - 1;
    if (static_cast<unsigned long>(position) > static_cast<unsigned long>(last))
        position = last;
    const long caret = CaretPosition();
    long start = m_text->selectionStart();
    long end = m_text->selectionEnd();
    const bool wasEmpty = start == end;
    bool changed = false;
    auto finish = [&] {
        if (!changed)
            return;
        emit selChanged(position, start, end);
        if (!wasEmpty || start != end)
            update();
    };
    try {
        if (position == caret) {
            if (!extend && (start != position || end != position)) {
                start = end = position;
                m_text->setSelection(int(start), int(end));
                changed = true;
            }
        } else {
            if (!extend) {
                start = end = position;
            } else if (caret == end) {
                end = position;
            } else if (caret == start) {
                start = position;
            } else {
                start = caret;
                end = position;
            }
            m_text->setSelection(int(start), int(end));
            changed = true;
            PlaceCaret(position);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void CPmvTextImageCtrl::MoveCaretBy(long delta, bool extend) {
    const long caret = CaretPosition();
    const long length = m_text->length();
    const long target = delta >= 0 ? caret + std::min(delta, length - caret - 1) : caret - std::min(caret, -delta);
    MoveCaret(target, extend);
}

void CPmvTextImageCtrl::MoveCaretToPoint(const QPoint& point, bool extend) {
    const Laid* laid = EnsureLaid();
    if (!laid)
        return;
    const TextDrawing::Hit hit = laid->drawing->hitTest(QPointF(point) + QPointF(0.5, 0.5));
    long position = hit.position;
    if (hit.character.width() > 0 && point.x() + 0.5 > hit.character.center().x())
        ++position;
    MoveCaret(position, extend);
}

// ---- editing ----

void CPmvTextImageCtrl::CaretChanged(long caret) {
    emit selChanged(caret, caret, caret);
}

void CPmvTextImageCtrl::TypeCharacter(QChar character) {
    int caret = 0;
    {
        const OwnEdit edit(*this);
        const int start = m_text->selectionStart();
        const int end = m_text->selectionEnd();
        if (start != end)
            m_text->deleteText(std::min(start, end), std::abs(end - start));
        TextFormat typed;
        typed.mask = TextFormat::MaskCodePage;
        typed.codePage = kTypedCodePage;
        m_text->insertFormat(typed);
        ResetCaret();
        m_text->insertText(QString(character));
        caret = m_text->caret();
        m_text->setSelection(caret, caret);
    }
    CaretChanged(caret);
}

void CPmvTextImageCtrl::DeleteBackward() {
    DeleteCharacter(Direction::Backward);
}

void CPmvTextImageCtrl::DeleteForward() {
    DeleteCharacter(Direction::Forward);
}

void CPmvTextImageCtrl::DeleteCharacter(Direction direction) {
    {
        const OwnEdit edit(*this);
        const int start = m_text->selectionStart();
        const int end = m_text->selectionEnd();
        ResetCaret();
        if (start != end)
            m_text->deleteText(std::min(start, end), std::abs(end - start));
        else if (direction == Direction::Forward)
            m_text->deleteText(int(CaretPosition()), 1);
        else if (start > 0)
            m_text->deleteText(start - 1, 1);
        const long now = m_text->selectionStart();
        if (now != CaretPosition())
            PlaceCaret(now);
    }
    CaretChanged(CaretPosition());
}

// ---- window events ----

void CPmvTextImageCtrl::SetBackgroundColour(const QColor& colour) {
    m_background = colour;
    update();
}

void CPmvTextImageCtrl::paintEvent(QPaintEvent* event) {
    if (!m_text)
        return;
    QPainter painter(this);
    try {
        std::unique_ptr<Laid> own; // a layout for an area other than the last one
        const Laid* laid = rect() == m_layoutRect ? EnsureLaid() : (own = LayOut(rect())).get();
        if (!laid)
            return;
        painter.setClipRect(event->rect());
        painter.fillRect(event->rect(), m_background);
        RenderTarget target(painter);
        renderLaidOutText(target, *laid->shown, *laid->drawing, kRenderFlags);

        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        const int start = m_text->selectionStart();
        const int end = m_text->selectionEnd();
        for (const QRectF& r : laid->drawing->rangeRects(std::min(start, end), std::max(start, end)))
            painter.fillRect(r, Qt::white);
        if (m_caretShown && m_caretOn && laid == m_laid.get())
            painter.fillRect(CaretRect(), Qt::white);
    } catch (...) {
        // A failing text never breaks the dialog's paint cycle.
    }
}

void CPmvTextImageCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout(true);
    ResetCaret();
    DisplayCaret();
}

void CPmvTextImageCtrl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    DisplayCaret();
}

void CPmvTextImageCtrl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    ResetCaret();
}

void CPmvTextImageCtrl::keyPressEvent(QKeyEvent* event) {
    if (!m_text)
        return QWidget::keyPressEvent(event);
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Backspace:
        return DeleteBackward();
    case Qt::Key_Delete:
        return DeleteForward();
    case Qt::Key_Left:
        return MoveCaretBy(-1, extend);
    case Qt::Key_Right:
        return MoveCaretBy(1, extend);
    case Qt::Key_Home:
        if (control)
            return MoveCaret(0, extend);
        return MoveCaretToPoint(QPoint(0, CaretRect().top()), extend);
    case Qt::Key_End:
        if (control)
            return MoveCaret(LONG_MAX, extend);
        return MoveCaretToPoint(QPoint(width() - 1, CaretRect().top()), extend);
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const Laid* laid = EnsureLaid();
        if (!laid)
            return;
        const TextDrawing::Line line = laid->drawing->lineOf(int(CaretPosition()));
        const int x = CaretRect().left();
        if (event->key() == Qt::Key_Up && line.number > 1)
            MoveCaretToPoint(QPoint(x, Covering(line.rect).top() - 1), extend);
        else if (event->key() == Qt::Key_Down && line.number < laid->drawing->lineCount())
            MoveCaretToPoint(QPoint(x, Covering(line.rect).bottom() + 1), extend);
        return;
    }
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
        if (control && !(event->modifiers() & Qt::AltModifier)) {
            if (event->key() == Qt::Key_A) {
                MoveCaret(0, false);
                MoveCaret(m_text->length(), true);
            } else if (event->key() == Qt::Key_C) {
                Copy();
            } else if (event->key() == Qt::Key_V) {
                Paste();
            } else {
                Cut();
            }
            return;
        }
        break;
    default:
        break;
    }
    if (!m_takesEnter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        return event->ignore();
    // Enter and printable characters are typed; other control characters
    // and shortcuts are left alone.
    const QString text = event->text();
    const bool shortcut = control && !(event->modifiers() & Qt::AltModifier);
    if (text.isEmpty() || shortcut)
        return QWidget::keyPressEvent(event);
    for (const QChar c : text)
        if (c == QLatin1Char('\r') || (c.unicode() >= 0x20 && c.unicode() != 0x7F))
            TypeCharacter(c);
}

void CPmvTextImageCtrl::inputMethodEvent(QInputMethodEvent* event) {
    if (m_text)
        for (const QChar c : event->commitString())
            TypeCharacter(c);
    event->accept();
}

void CPmvTextImageCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_text)
        return;
    setFocus(Qt::MouseFocusReason);
    if (hasFocus())
        MoveCaretToPoint(event->pos(), event->modifiers() & Qt::ShiftModifier);
}

void CPmvTextImageCtrl::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && m_text && hasFocus())
        MoveCaretToPoint(event->pos(), true);
}

void CPmvTextImageCtrl::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

#pragma once
// CPmvTextImageCtrl: edits a text object of the imaging module in place,
// drawn exactly as the module renders it. The control keeps no text of its
// own: the text, its formats, the caret and the selection live in the
// object; the control turns keys and mouse into edits of the object, draws
// it with the selection and a blinking caret of its own where the object's
// layout puts the caret, and announces every caret or selection change it
// makes through selChanged. Copy and paste carry the formats in the
// "qj_kvb_TextImage" clipboard format (TextImageClip.h) beside plain text.
//
// A text that does not size itself to its frame scrolls so that the caret
// stays in view; while it is edited, a size relative to its frame is taken
// as that share of the control's height, so scrolling never changes it (the
// object keeps its relative setting). User-interface thread only.
#include "imaging/design/Text.h"
#include "imaging/design/TextLayout.h"

#include <QColor>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>

class CPmvTextImageCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CPmvTextImageCtrl(QWidget* parent = nullptr);
    ~CPmvTextImageCtrl() override;

    // Attaches a text object (null detaches); the same object again changes
    // nothing. The caret and selection are made consistent: a caret at
    // neither end of the selection takes an empty selection along, or goes
    // to the end of a non-empty one. Another kind of object throws
    // CMyException E_NOINTERFACE and leaves nothing attached. No signal.
    void SetImage(const std::shared_ptr<pmvImage::IImage>& object);
    const std::shared_ptr<pmvImage::Text>& GetImage() const { return m_text; }

    long GetCaret();
    long GetSelStart() const;
    long GetSelEnd() const;
    // Moves the caret without touching the selection; no signal.
    void SetCaret(long position);

    // The colour behind the text (white until set).
    void SetBackgroundColour(const QColor& colour);
    // Whether Enter starts a new paragraph (the default) or is left to the
    // dialog, where it presses the default button.
    void SetTakesEnter(bool takes) { m_takesEnter = takes; }
    bool TakesEnter() const { return m_takesEnter; }

    // The clipboard commands of Ctrl+C, Ctrl+X and Ctrl+V.
    void Copy();
    void Cut();
    void Paste();

signals:
    void selChanged(long caret, long selStart, long selEnd);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Observer;
    class OwnEdit;
    // The text as laid out in an area: the object itself, or a copy with a
    // size relative to the frame fixed in pixels, placed where the caret
    // shows, with its layout.
    struct Laid {
        std::shared_ptr<pmvImage::Text> shown;
        pmvImage::TPmvFrame frame;
        std::unique_ptr<pmvImage::TextDrawing> drawing;
    };

    void OnImageChanged();
    // The layout follows the object, the size and the caret; it is made
    // again when next needed.
    void Layout(bool invalidate);
    const Laid* EnsureLaid();
    std::unique_ptr<Laid> LayOut(const QRect& area);
    std::shared_ptr<pmvImage::Text> TextAsEdited(int areaHeight) const;
    std::unique_ptr<pmvImage::TextDrawing> DrawingIn(const pmvImage::Text& text, const pmvImage::TPmvFrame& frame,
                                                     std::unique_ptr<pmvImage::TextDrawing> before) const;

    long CaretPosition();
    void ResetCaret();
    void DisplayCaret();
    QRect CaretRect();
    void PlaceCaret(long position);
    void MoveCaret(long position, bool extend);
    void MoveCaretBy(long delta, bool extend);
    void MoveCaretToPoint(const QPoint& point, bool extend);
    void TypeCharacter(QChar character);
    void DeleteBackward();
    void DeleteForward();
    // Deletes the selection, or else the character before or after the caret.
    enum class Direction { Backward, Forward };
    void DeleteCharacter(Direction direction);
    // Emits selChanged for a caret with an empty selection at it.
    void CaretChanged(long caret);

    std::shared_ptr<pmvImage::Text> m_text;
    std::shared_ptr<Observer> m_observer;
    QColor m_background = Qt::white;
    bool m_takesEnter = true;
    QRect m_layoutRect;
    std::unique_ptr<Laid> m_laid;
    std::unique_ptr<pmvImage::TextDrawing> m_drawingBefore; // the last layout, until the next one
    OwnEdit* m_ownEdit = nullptr;                           // while the control edits the object's text itself

    // The caret: its position when known, and whether it is shown.
    bool m_caretKnown = false;
    long m_caretPos = 0;
    bool m_caretShown = false;
    bool m_caretRectKnown = false;
    QRect m_caretRect;
    bool m_caretOn = false; // the blink phase
    QTimer m_blink;
};

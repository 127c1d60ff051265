#pragma once
// wcSliderPopup: the small window a slider button opens, a horizontal track
// with a triangular thumb. The value follows a click or a drag on the track,
// or the keys (Left and Down, Right and Up by one, Home and End to the
// ends); every change goes to the button at once. Enter, Escape and Space
// close it, keeping the value; so does a click outside it.
//
// Opened by pressing the drop button, it stays open when the button is let
// go without a move, and then closes only on a release after a drag inside
// it; pressing the button and dragging closes it on the release. Opened
// from the keyboard it stays open until a key or click closes it. It
// deletes itself once closed.
#include <QWidget>

class wcSliderButton;

class wcSliderPopup : public QWidget {
    Q_OBJECT

public:
    // Opens at `top` (screen), so that the thumb lies under the pointer's
    // screen x; takes the keyboard.
    wcSliderPopup(wcSliderButton& owner, int value, int minimum, int maximum, bool keyboard, int pointerX, int top);

    int Value() const { return m_value; }
    // Pixels from the track's start to the value's thumb.
    int ThumbOffset(int value) const;
    // The value at a client x.
    int ValueAt(int x) const;
    int TrackMargin() const { return m_margin; }
    int TrackLength() const { return m_trackLength; }

signals:
    void changed(int value);
    void closed(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SetValue(int value);

    wcSliderButton& m_owner;
    int m_initialX;
    int m_value;
    int m_minimum;
    int m_maximum;
    int m_keyStep = 1;
    int m_trackLength;
    int m_margin;
    int m_trackY; // the groove's line
    int m_thumbHalf;
    bool m_changed = false;
    bool m_moved = false;
    bool m_tracking = false;
    bool m_stayOpen;
    bool m_closed = false;
};

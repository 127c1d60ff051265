#pragma once
// CTitleTip: a small tip window that shows a cell's whole text over the cell
// when the text does not fit it. It stays while the pointer is over the
// cell, hands every click and wheel turn on to the grid, and hides when the
// pointer leaves the cell, the grid scrolls or a key is pressed.
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class CTitleTip : public QWidget {
public:
    // owner: the widget whose coordinates the rectangles use and that gets
    // the mouse events (the grid's viewport).
    explicit CTitleTip(QWidget* owner);

    // Shows text over rect (the room the text has, in the owner) in font
    // when it is wider than rect; hides otherwise. hover: where the pointer
    // keeps the tip. True when it shows.
    bool Show(const QRect& rect, const QString& text, const QFont& font, const QRect& hover);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Hands the mouse event to the owner at the same screen point.
    void Forward(QMouseEvent* event);

    QPointer<QWidget> m_owner;
    QString m_text;
    QRect m_hover;
};

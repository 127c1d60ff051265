/*
 * Draws a small picture for a product type with QPainter and wraps it in an icon. Each drawing
 * starts from the same transparent pixmap, and a new one is painted on every call.
 */
#include "print/ui/PrintPageIcons.h"

#include "print/PrintEngine.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kWidth = 18;
constexpr int kHeight = 13;

QPixmap Blank() {
    // A new pixmap has undefined content, so it must be filled before anything is painted.
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A sheet with a portrait and two wallets beside it.
QPixmap Package() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    // With a one pixel pen the outline reaches one pixel beyond the given size: this covers
    // columns 1 to 16 and rows 0 to 12, the full height.
    p.drawRect(1, 0, 15, 12);
    p.setBrush(QColor(90, 140, 200));
    p.drawRect(3, 2, 6, 8);
    p.drawRect(11, 2, 3, 3);
    p.drawRect(11, 7, 3, 3);
    return pixmap;
}

// A sheet with a grid of small portraits.
QPixmap Composite() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(0, 0, 17, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 120, 60));
    // Without a pen each square is exactly 2 x 2 with a gap of one; the last starts at 14, 8.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            p.drawRect(2 + column * 3, 2 + row * 3, 2, 2);
    return pixmap;
}

// A sheet with one wide group picture.
QPixmap Group() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(0, 0, 17, 12);
    p.setBrush(QColor(80, 160, 90));
    p.drawRect(2, 2, 13, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 64, 64));
    p.drawRect(2, 9, 13, 1);
    return pixmap;
}

} // namespace

QIcon PrintPageIcon(int productType) {
    switch (productType) {
    case ProductTypeTemplatePackage:
        return QIcon(Package());
    case ProductTypeComposite:
        return QIcon(Composite());
    case ProductTypeGroup:
        return QIcon(Group());
    default:
        return QIcon();
    }
}

#include "base/Globals.h"

#include <QGuiApplication>
#include <QFontMetrics>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPalette>
#include <QReadWriteLock>

const QString& EmptyText() {
    static const QString empty;
    return empty;
}

namespace {

struct MessageRegistry {
    QMutex mutex;
    QHash<QString, QEvent::Type> byName;
    QHash<int, QString> byType;
};

MessageRegistry& Messages() {
    static MessageRegistry registry;
    return registry;
}

} // namespace

QEvent::Type RegisteredMessage(const QString& name) {
    MessageRegistry& registry = Messages();
    QMutexLocker lock(&registry.mutex);
    auto it = registry.byName.constFind(name);
    if (it != registry.byName.constEnd())
        return it.value();
    const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    registry.byName.insert(name, type);
    registry.byType.insert(type, name);
    return type;
}

QString RegisteredMessageName(QEvent::Type type) {
    MessageRegistry& registry = Messages();
    QMutexLocker lock(&registry.mutex);
    return registry.byType.value(type);
}

QEvent::Type IdentifyEventType(int index) {
    static const std::array<QEvent::Type, 3> types = [] {
        std::array<QEvent::Type, 3> made{};
        for (QEvent::Type& type : made)
            type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return made;
    }();
    Q_ASSERT(index >= 0 && index < 3);
    return types.at(static_cast<std::size_t>(index));
}

QReadWriteLock& PageLock() {
    static QReadWriteLock lock(QReadWriteLock::NonRecursive);
    return lock;
}

QColor ButtonFaceColor() {
    static const QColor colour = QGuiApplication::palette().color(QPalette::Button);
    return colour;
}

DialogBaseUnits SystemDialogBaseUnits() {
    // Measured once per application font: shaping the letters is slow
    // enough to show in every page preview drawn.
    thread_local QFont measured;
    thread_local DialogBaseUnits units{0, 0};
    const QFont font = QGuiApplication::font();
    if (units.height != 0 && font == measured)
        return units;
    // The system's rule: the average width of the 52 Latin letters, rounded,
    // and the font's height.
    const QFontMetrics metrics(font);
    const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    measured = font;
    units = {(letters / 26 + 1) / 2, metrics.height()};
    return units;
}

int HorizontalPixels(const DialogBaseUnits& base, int tenths) {
    return base.width * tenths / 40;
}

int VerticalPixels(const DialogBaseUnits& base, int tenths) {
    return base.height * tenths / 80;
}

int OddPixelSize(int n) {
    return n % 2 == 0 ? n + 1 : n;
}

LayoutMetrics ComputeLayoutMetrics(const DialogBaseUnits& base) {
    LayoutMetrics m{};
    m.catalogueSpacing = HorizontalPixels(base, 115);
    m.ordersHorizontal = HorizontalPixels(base, 75);
    m.ordersVertical9 = VerticalPixels(base, 90);
    m.ordersVertical10 = VerticalPixels(base, 100);
    m.ordersVertical10_5 = VerticalPixels(base, 105);
    m.gridCellWidth = OddPixelSize(HorizontalPixels(base, 48));
    m.gridCellHeight = OddPixelSize(VerticalPixels(base, 48));
    m.renderSpacing7 = HorizontalPixels(base, 70);
    m.renderSpacing2 = HorizontalPixels(base, 20);
    return m;
}

const LayoutMetrics& GetLayoutMetrics() {
    static const LayoutMetrics metrics = ComputeLayoutMetrics(SystemDialogBaseUnits());
    return metrics;
}

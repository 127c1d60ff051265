#include "base/PngResource.h"

#include <QFile>
#include <QPixmap>

QIcon LoadPngResource(const QString& name) {
    QFile resource(QStringLiteral(":/png/") + name);
    if (name.isEmpty() || !resource.open(QIODevice::ReadOnly))
        return QIcon();
    const QByteArray bytes = resource.readAll();
    QPixmap pixmap;
    if (bytes.isEmpty() || !pixmap.loadFromData(bytes))
        return QIcon();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    return icon;
}

QIcon LoadPngResource(int id) {
    return LoadPngResource(QString::number(id));
}

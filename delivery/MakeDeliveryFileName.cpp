/*
 * Builds delivery file names: order key "A+7", component 12 and suffix "x" give "A~7-12-x.jpg".
 */
#include "delivery/MakeDeliveryFileName.h"

#include "document/images/edits/GuidText.h"

QString MakeDeliveryFileName(const QString& orderKey, quint32 componentId, const QString& suffix) {
    // One arg call fills both places, so a "%2" inside the key stays untouched.
    QString name = QStringLiteral("%1-%2").arg(orderKey, QString::number(componentId));
    if (!suffix.isEmpty())
        name += QLatin1Char('-') + suffix;
    name.replace(QLatin1Char('+'), QLatin1Char('~'));
    return name + QStringLiteral(".jpg");
}

QString NewObjectKeySuffix() {
    return NewGuidText().toLower();
}

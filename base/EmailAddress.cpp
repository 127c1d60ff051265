#include "base/EmailAddress.h"

#include <QRegularExpression>
#include <QStringList>

bool ValidateEmailAddresses(const QString& text) {
    static const QRegularExpression separator(QStringLiteral("(,|;)"));
    static const QRegularExpression address(QStringLiteral(
            R"(^[a-zA-Z0-9!#$%&'*+\/=?^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%&'*+\/=?^_`{|}~-]+)*)"
            R"(@(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?$)"));
    const QStringList parts = text.split(separator);
    for (const QString& part : parts) {
        if (!address.match(part).hasMatch())
            return false;
    }
    return true;
}

#include "platform/Guid.h"
#include <cstring>

GUID GUID::Create() {
    return FromQUuid(QUuid::createUuid());
}

GUID GUID::FromQUuid(const QUuid& uuid) {
    GUID g;
    g.Data1 = uuid.data1;
    g.Data2 = uuid.data2;
    g.Data3 = uuid.data3;
    std::memcpy(g.Data4, uuid.data4, sizeof g.Data4);
    return g;
}

QUuid GUID::ToQUuid() const {
    return QUuid(Data1, Data2, Data3, Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
}

QString GUID::ToString() const {
    return ToQUuid().toString(QUuid::WithBraces).toUpper();
}

bool GUID::FromString(const QString& text, GUID* out) {
    const QString t = text.trimmed();
    const bool braced = t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'));
    if (t.size() != (braced ? 38 : 36))
        return false;
    const QUuid uuid = QUuid::fromString(braced ? t : QLatin1Char('{') + t + QLatin1Char('}'));
    // QUuid answers the null id for bad text; accept null only when it was written so.
    if (uuid.isNull() && t != QStringLiteral("{00000000-0000-0000-0000-000000000000}") &&
        t != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return false;
    *out = FromQUuid(uuid);
    return true;
}

bool GUID::IsNull() const {
    return *this == GUID_NULL;
}

bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

bool operator<(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

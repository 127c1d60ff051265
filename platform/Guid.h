#pragma once
// GUID: the 16-byte identifier of the COM world, with its registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex digits).
#include <QString>
#include <QUuid>
#include <cstdint>

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    static GUID Create(); // a new random (version 4) GUID
    static GUID FromQUuid(const QUuid& uuid);
    QUuid ToQUuid() const;

    // The braced upper-case text form.
    QString ToString() const;
    // Parses the braced form (or the bare form without braces); false on bad text.
    static bool FromString(const QString& text, GUID* out);

    bool IsNull() const;
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");

bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}
bool operator<(const GUID& a, const GUID& b);

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

using CLSID = GUID;
using IID = GUID;

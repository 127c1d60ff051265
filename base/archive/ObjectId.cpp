#include "base/archive/ObjectId.h"

#include "base/archive/Archive.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Reads an id as the C library's unsigned conversion (base 10) does with a
// 32-bit unsigned long: leading white space, an optional sign (a minus
// negates modulo 2^32), at least one digit, and nothing after the digits.
// False for texts that are not numbers or overflow 32 bits.
inline bool ParseNumericId(const QString& id, std::uint32_t& value) {
    const int size = id.size();
    if (size == 0 || size > 10)
        return false;
    const QChar* c = id.constData();
    // The common id: nine digits at most, so no white space, no sign and no
    // overflow to look for.
    if (size < 10 && static_cast<unsigned>(c[0].unicode()) - '0' <= 9u) {
        std::uint32_t number = 0;
        for (int i = 0; i < size; ++i) {
            const unsigned digit = static_cast<unsigned>(c[i].unicode()) - '0';
            if (digit > 9)
                return false;
            number = number * 10 + digit;
        }
        value = number;
        return true;
    }
    int i = 0;
    while (i < size && c[i].isSpace())
        ++i;
    bool negative = false;
    if (i < size && (c[i] == QLatin1Char('+') || c[i] == QLatin1Char('-'))) {
        negative = c[i] == QLatin1Char('-');
        ++i;
    }
    if (i == size)
        return false;
    std::uint64_t number = 0;
    for (; i < size; ++i) {
        const ushort u = c[i].unicode();
        if (u < '0' || u > '9')
            return false;
        number = number * 10 + (u - '0');
        if (number > 0xFFFFFFFFu)
            return false;
    }
    value = static_cast<std::uint32_t>(negative ? 0 - number : number);
    return true;
}

} // namespace

bool ObjectIdLess(const QString& a, const QString& b) {
    std::uint32_t na = 0, nb = 0;
    const bool aNumeric = ParseNumericId(a, na);
    const bool bNumeric = ParseNumericId(b, nb);
    if (aNumeric && bNumeric)
        return na < nb;
    if (aNumeric != bNumeric)
        return aNumeric;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

ObjectIdKey::ObjectIdKey(const QString& id) {
    m_isNumber = ParseNumericId(id, m_number);
    if (!m_isNumber)
        m_text = id;
}

std::size_t ObjectIdKey::Hash::operator()(const ObjectIdKey& key) const {
    // Numbers and texts may share a hash: equality tells them apart.
    return key.m_isNumber ? std::hash<std::uint32_t>()(key.m_number) : qHash(key.m_text);
}

ObjectIdSet ToObjectIdSet(const QStringList& ids) {
    struct Keyed {
        bool numeric;
        std::uint32_t number;
        const QString* id;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(ids.size()));
    for (const QString& id : ids) {
        Keyed k{false, 0, &id};
        k.numeric = ParseNumericId(id, k.number);
        keyed.push_back(k);
    }
    // ObjectIdLess with the numbers read before.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.numeric != b.numeric)
            return a.numeric;
        if (a.numeric)
            return a.number < b.number;
        return QString::compare(*a.id, *b.id, Qt::CaseSensitive) < 0;
    });
    ObjectIdSet set;
    for (const Keyed& k : keyed)
        set.insert(set.end(), *k.id);
    return set;
}

void WriteObjectId(Archive& archive, const QString& id) {
    archive.WriteWord(0x0100);
    archive.WriteString(id);
}

void ReadObjectId(Archive& archive, QString& id) {
    if ((archive.ReadWord() >> 8) != 1)
        throw Archive::BadSchema(__FILE__, __LINE__);
    archive.ReadString(id);
}

void SetObjectText(ObjectLabels& table, const QString& id, const QString& label) {
    // The entry is made first, so that an id without one keeps an empty
    // entry when it gets an empty label.
    const auto entry = table.forward.try_emplace(id).first;
    if (entry->second == label)
        return;
    // Drop the reverse entry of the old label; ids that are equivalent
    // ("7", "007") are the same entry.
    const QString key = entry->first;
    const auto range = table.reverse.equal_range(entry->second);
    for (auto it = range.first; it != range.second; ++it) {
        if (!ObjectIdLess(it->second, key) && !ObjectIdLess(key, it->second)) {
            table.reverse.erase(it);
            break;
        }
    }
    if (label.isEmpty()) {
        table.forward.erase(entry);
        return;
    }
    entry->second = label;
    table.reverse.emplace(label, key);
}

std::shared_ptr<ObjectIdSet> FindAllNoCase(const ObjectLabels& table, const QString& label) {
    auto ids = std::make_shared<ObjectIdSet>();
    const auto range = table.reverse.equal_range(label);
    for (auto it = range.first; it != range.second; ++it)
        ids->insert(it->second);
    return ids;
}

/*
 * Holds detail field definitions and their values as sets that share a body between copies, and
 * derives names, e-mail addresses and ids from them. DetailsFields keeps definitions in insertion
 * order with indexes beside them, DetailsValues keeps VARIANTs sorted by key, and DetailsRecord
 * joins the two. Changing methods detach or take a fresh body before they write, so other copies
 * keep their content. A read goes from a name or special number to a field, from there to its Key,
 * and with that key to the value.
 */
#include "document/details/DetailFields.h"

#include "base/errors/Exception.h"
#include "base/archive/ObjectId.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Failures of the definition set carry the set's own source name and the
// line numbers that callers and logs have always seen.
[[noreturn]] void ThrowInvalidArg(int line) {
    throw CMyException(E_INVALIDARG, "E_INVALIDARG", "detailsfields", line);
}

[[noreturn]] void ThrowOutOfRange(int index, int count) {
    throw std::out_of_range(QStringLiteral("There is no detail field at position %1 (the set holds %2)")
                                    .arg(index)
                                    .arg(count)
                                    .toStdString());
}

} // namespace

// The range test relies on DetailTypeText being the lowest type and DetailTypeKey the highest; a
// type added outside these bounds would be turned into text.
int NormalizeDetailType(int type) {
    return type >= DetailTypeText && type <= DetailTypeKey ? type : DetailTypeText;
}

int NormalizeDetailSpecial(int special) {
    return special >= 0 && special <= DetailSpecialSort ? special : DetailSpecialNone;
}

// ---------------------------------------------------------------------------
// DetailsFields

struct DetailsFields::Body : QSharedData {
    std::vector<DetailField> list;
    // Indexes onto list positions; rebuilt after a removal.
    std::multimap<QString, int, ObjectIdCompare> byKey;
    std::map<QString, int> byName; // upper-case name
    std::map<int, int> bySpecial;  // non-zero specials only

    // Positions must be indexed in ascending order, because emplace keeps the first entry of a
    // name or special. Add refuses duplicates of those two but does not check keys, which is why
    // byKey is a multimap.
    void Index(int i) {
        const DetailField& f = list[static_cast<size_t>(i)];
        byKey.emplace(f.Key, i);
        byName.emplace(f.Name.toUpper(), i);
        if (f.Special != 0)
            bySpecial.emplace(f.Special, i);
    }
    void Reindex() {
        byKey.clear();
        byName.clear();
        bySpecial.clear();
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            Index(i);
    }
};

// The body of every empty set until it changes: a page holds sets it may
// never fill, so an empty one allocates nothing. Every change detaches
// first; the body itself lives as long as the program.
template <class Body>
Body* SharedEmptyBody() {
    static Body* const empty = [] {
        auto* body = new Body;
        // This extra reference is never released. It keeps the count from reaching zero, and it
        // makes a detach by even a single owner copy the body instead of writing into the shared
        // one.
        body->ref.ref();
        return body;
    }();
    return empty;
}

DetailsFields::DetailsFields() : d(SharedEmptyBody<Body>()) {}
DetailsFields::DetailsFields(const DetailsFields& other) = default;
DetailsFields& DetailsFields::operator=(const DetailsFields& other) = default;
DetailsFields::~DetailsFields() = default;

void DetailsFields::Detach() {
    d.detach(); // the copy constructor of Body copies records and indexes by position
}

int DetailsFields::GetCount() const {
    return static_cast<int>(d->list.size());
}

// The reference points into the list, so it must not be used after the set has changed.
const DetailField& DetailsFields::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        ThrowOutOfRange(index, GetCount());
    return d->list[static_cast<size_t>(index)];
}

// The range holds keys that the comparator ranks as equivalent, and the loop still asks for exact
// equality. Among equal keys the one added first, at the lowest position, wins.
int DetailsFields::IndexOfKey(const QString& key) const {
    const auto range = d->byKey.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->first == key)
            return it->second;
    return -1;
}

int DetailsFields::IndexOfName(const QString& name) const {
    const auto it = d->byName.find(name.toUpper());
    return it == d->byName.end() ? -1 : it->second;
}

// Zero means that a field has no special role. Many fields may carry it, so it is never indexed
// and never found.
int DetailsFields::IndexOfSpecial(int special) const {
    if (special == 0)
        return -1;
    const auto it = d->bySpecial.find(special);
    return it == d->bySpecial.end() ? -1 : it->second;
}

bool DetailsFields::Contains(const QString& key) const {
    return IndexOfKey(key) >= 0;
}

const DetailField& DetailsFields::Lookup(const QString& key) const {
    const int i = IndexOfKey(key);
    if (i < 0)
        ThrowInvalidArg(41);
    return d->list[static_cast<size_t>(i)];
}

bool DetailsFields::HasName(const QString& name) const {
    return IndexOfName(name) >= 0;
}

const DetailField& DetailsFields::GetByName(const QString& name) const {
    const int i = IndexOfName(name);
    if (i < 0)
        ThrowInvalidArg(53);
    return d->list[static_cast<size_t>(i)];
}

bool DetailsFields::HasSpecial(int special) const {
    return IndexOfSpecial(special) >= 0;
}

const DetailField& DetailsFields::GetBySpecial(int special) const {
    const int i = IndexOfSpecial(special);
    if (i < 0)
        ThrowInvalidArg(63);
    return d->list[static_cast<size_t>(i)];
}

// Both checks run before the detach, so a refused field leaves the set unchanged and still shared.
// Names clash regardless of case: "Email" is refused when "EMAIL" is present.
void DetailsFields::Add(const DetailField& field) {
    if (HasName(field.Name))
        ThrowInvalidArg(93);
    if (field.Special != 0 && HasSpecial(field.Special))
        ThrowInvalidArg(95);
    Detach();
    d->list.push_back(field);
    d->Index(static_cast<int>(d->list.size()) - 1);
}

// Unlike Add, a clash of name or special does not throw here; the result is then simply a copy
// equal to this set.
DetailsFields DetailsFields::WithField(const DetailField& field) const {
    DetailsFields copy(*this);
    if (!HasName(field.Name) && !(field.Special != 0 && HasSpecial(field.Special)))
        copy.Add(field);
    return copy;
}

void DetailsFields::Merge(const DetailsFields& other) {
    // Hold the other body: merging a set into itself must not see it change.
    const DetailsFields source(other);
    // An incoming field replaces the one with its key and also the one with its name, which may be
    // two different fields. The replacement goes last: merging a new A into {A, B} gives {B, A}. A
    // special still held by a third field makes Add throw.
    for (const DetailField& field : source.d->list) {
        Detach();
        int i = IndexOfKey(field.Key);
        if (i >= 0)
            RemoveAt(i);
        i = IndexOfName(field.Name);
        if (i >= 0)
            RemoveAt(i);
        Add(field);
    }
}

// Matches by address, not by content, so the pointer must come from this set's current list. A
// null pointer, or one to a copy of the field, removes nothing.
void DetailsFields::Remove(const DetailField* field) {
    for (int i = 0; i < GetCount(); ++i)
        if (&d->list[static_cast<size_t>(i)] == field) {
            RemoveAt(i);
            return;
        }
}

void DetailsFields::RemoveAt(int index) {
    if (index < 0 || index >= GetCount())
        ThrowOutOfRange(index, GetCount());
    Detach();
    d->list.erase(d->list.begin() + index);
    // Erasing shifts the later fields down, so the stored positions are stale: after removing
    // position 0 of three, the fields at 1 and 2 sit at 0 and 1.
    d->Reindex();
}

void DetailsFields::RemoveByKey(const QString& key) {
    const int i = IndexOfKey(key);
    if (i < 0)
        ThrowInvalidArg(167);
    RemoveAt(i);
}

void DetailsFields::Clear() {
    // A fresh body instead of clearing the old one, which other copies may still hold.
    d = new Body;
}

// ---------------------------------------------------------------------------
// DetailsValues

// The entries in one block, sorted by ObjectIdLess of their keys (no two keys
// equivalent): a record's handful of values costs one allocation instead of
// one per value, and freeing a job's records as few.
struct DetailsValues::Body : QSharedData {
    using Entry = std::pair<QString, VARIANT>;
    std::vector<Entry> entries;

    // The entry of the key, or the position a new entry of it goes.
    template <typename Entries>
    static auto Seek(Entries& entries, const QString& key) {
        // Takes const and non-const entries alike and returns the matching iterator. With keys
        // ordered a, c, e, seeking d gives the place of e.
        return std::lower_bound(entries.begin(), entries.end(), key,
                                [](const Entry& entry, const QString& k) { return ObjectIdLess(entry.first, k); });
    }
    // Seek only promises an entry not less than the key, so the reverse comparison decides whether
    // it is a match: for d it lands on e, and since d is less than e the answer is null.
    const Entry* Find(const QString& key) const {
        const auto it = Seek(entries, key);
        return it == entries.end() || ObjectIdLess(key, it->first) ? nullptr : &*it;
    }
};

DetailsValues::DetailsValues() : d(SharedEmptyBody<Body>()) {}
DetailsValues::DetailsValues(const DetailsValues& other) = default;
DetailsValues& DetailsValues::operator=(const DetailsValues& other) = default;
DetailsValues::~DetailsValues() = default;

// A missing key yields one shared default VARIANT, so the reference is valid either way. Contains
// tells a missing key from a stored empty value.
const VARIANT& DetailsValues::Lookup(const QString& key) const {
    static const VARIANT empty;
    const Body::Entry* entry = d->Find(key);
    return entry ? entry->second : empty;
}

bool DetailsValues::Contains(const QString& key) const {
    return d->Find(key) != nullptr;
}

void DetailsValues::SetAt(const QString& key, const VARIANT& value) {
    // Must come before any iterator is taken, since detaching may move this set to another body.
    Detach();
    auto& entries = d->entries;
    // Records are read field by field in key order, so a key mostly goes
    // last: tried there first, with one comparison instead of a search.
    const auto it =
            entries.empty() || ObjectIdLess(entries.back().first, key) ? entries.end() : Body::Seek(entries, key);
    if (it == entries.end() || ObjectIdLess(key, it->first)) {
        // Made before the insertion moves the entries: key and value may be
        // one of them.
        Body::Entry added(key, value);
        entries.insert(it, std::move(added));
    } else if (value.vt != VT_EMPTY) {
        it->second = value;
    } else {
        // Setting VT_EMPTY on a key that is present removes its entry. The same value for a new
        // key takes the first branch and is stored.
        entries.erase(it);
    }
}

void DetailsValues::Reserve(int count) {
    // Detaching first puts the capacity into this set's own body. A negative count reserves
    // nothing.
    Detach();
    d->entries.reserve(static_cast<size_t>(std::max(count, 0)));
}

DetailsValues DetailsValues::With(const QString& key, const VARIANT& value) const {
    DetailsValues copy(*this);
    copy.SetAt(key, value);
    return copy;
}

void DetailsValues::Merge(const DetailsValues& other) {
    // The second handle keeps the entries being walked unchanged, even when a set is merged into
    // itself and SetAt erases entries. Incoming values win, and an incoming VT_EMPTY removes the
    // existing one.
    const DetailsValues source(other);
    for (const auto& entry : source.d->entries)
        SetAt(entry.first, entry.second);
}

void DetailsValues::RemoveAll() {
    d = new Body;
}

void DetailsValues::Detach() {
    d.detach();
}

int DetailsValues::GetCount() const {
    return static_cast<int>(d->entries.size());
}

QStringList DetailsValues::Keys() const {
    QStringList keys;
    keys.reserve(static_cast<int>(d->entries.size()));
    for (const auto& entry : d->entries)
        keys.append(entry.first);
    return keys;
}

// ---------------------------------------------------------------------------
// DetailsRecord

void DetailsRecord::Merge(const DetailsRecord& other) {
    // Fields go first: if a clash of specials throws there, the values have not been touched.
    Fields.Merge(other.Fields);
    Values.Merge(other.Values);
}

void DetailsRecord::Clear() {
    Fields.Clear();
    Values.RemoveAll();
}

// True means that the name led to a field, not that it has a value. For an empty value the result
// keeps what the caller put in, so it should be initialised before the call.
bool DetailsRecord::GetFieldValue(const QString& name, bool skipSynonyms, VARIANT& result) const {
    const FieldRef ref = ResolveFieldRef(name, skipSynonyms, Fields);
    if (ref.key.isEmpty())
        return false;
    const VARIANT& value = Values.Lookup(ref.key);
    if (value.vt != VT_EMPTY)
        result = value;
    return true;
}

// Here VT_ERROR is the sign of an unresolved name and gives false; an empty text gives true and
// leaves the result alone.
bool DetailsRecord::GetFieldText(const QString& name, bool skipSynonyms, VARIANT& result) const {
    const VARIANT value = GetPatternFieldValue(name, skipSynonyms, Fields, Values, QString(), QString());
    if (value.vt == VT_ERROR)
        return false;
    if (value.vt != VT_EMPTY)
        result = value;
    return true;
}

// ---------------------------------------------------------------------------
// Special fields

namespace {

// The special role wins over names, and the names are tried in the order given. Without a
// last-name special, a field called "Surname" is found by the third name of GetLastNameField, as
// case is ignored. Any exception counts as not found and gives an empty key.
QString KeyOfSpecial(const DetailsFields& fields, int special, std::initializer_list<const char*> fallbackNames) {
    try {
        if (fields.HasSpecial(special))
            return fields.GetBySpecial(special).Key;
        for (const char* name : fallbackNames)
            if (fields.HasName(QLatin1String(name)))
                return fields.GetByName(QLatin1String(name)).Key;
    } catch (...) {
    }
    return QString();
}

QString StoredText(const DetailsValues& values, const QString& key) {
    return key.isEmpty() ? QString() : DetailValueToText(values.Lookup(key));
}

enum class NamePart { First, Middle, Last };

// A dedicated field is final: if it exists but holds no text, the full name is not consulted.
// Otherwise the full-name special is split, and when that is absent or has fewer than two words,
// the field called "name" is tried.
QString NameValue(const DetailsFields& fields, const DetailsValues& values, NamePart part, const QString& directKey) {
    try {
        if (!directKey.isEmpty())
            return DetailValueToText(values.Lookup(directKey));
        auto split = [&](const DetailField& full, QString& out) {
            QString first, middle, last;
            if (!SplitFullName(DetailValueToText(values.Lookup(full.Key)), first, middle, last))
                return false;
            // A two-word name has no middle part, yet the split counts as a success, so an empty
            // middle name ends the search.
            out = part == NamePart::First ? first : part == NamePart::Last ? last : middle;
            return true;
        };
        QString result;
        if (fields.HasSpecial(DetailSpecialFullName) && split(fields.GetBySpecial(DetailSpecialFullName), result))
            return result;
        if (fields.HasName(QStringLiteral("name")) && split(fields.GetByName(QStringLiteral("name")), result))
            return result;
    } catch (...) {
    }
    return QString();
}

} // namespace

QString GetFirstNameField(const DetailsFields& f) {
    return KeyOfSpecial(f, DetailSpecialFirstName, {"firstname", "first name"});
}
QString GetLastNameField(const DetailsFields& f) {
    return KeyOfSpecial(f, DetailSpecialLastName, {"lastname", "last name", "surname"});
}
QString GetMiddleNameField(const DetailsFields& f) {
    return KeyOfSpecial(f, DetailSpecialMiddleName, {"middlename", "middle name"});
}
QString GetEmailField(const DetailsFields& f) {
    return KeyOfSpecial(f, DetailSpecialEmail, {"email", "e-mail"});
}
QString GetHeightField(const DetailsFields& f) {
    return KeyOfSpecial(f, DetailSpecialHeight, {"height"});
}
QString GetUniqueIdField(const DetailsFields& f) {
    return KeyOfSpecial(f, DetailSpecialUniqueId, {"id", "unique"});
}
QString GetSpecial11Field(const DetailsFields& f) {
    // With no fallback names, only the special number can find this field.
    return KeyOfSpecial(f, DetailSpecialSort, {});
}

QString GetFirstNameValue(const DetailsFields& f, const DetailsValues& v) {
    return NameValue(f, v, NamePart::First, GetFirstNameField(f));
}
QString GetLastNameValue(const DetailsFields& f, const DetailsValues& v) {
    return NameValue(f, v, NamePart::Last, GetLastNameField(f));
}
QString GetMiddleNameValue(const DetailsFields& f, const DetailsValues& v) {
    return NameValue(f, v, NamePart::Middle, GetMiddleNameField(f));
}
QString GetEmailValue(const DetailsFields& f, const DetailsValues& v) {
    return StoredText(v, GetEmailField(f));
}
QString GetUniqueIdValue(const DetailsFields& f, const DetailsValues& v) {
    return StoredText(v, GetUniqueIdField(f));
}

// Fewer than two words give false and leave the outputs untouched. On success first and last are
// overwritten but middle is appended to, so callers pass it in empty.
bool SplitFullName(const QString& fullName, QString& first, QString& middle, QString& last) {
    QStringList words = fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return false;
    static const char* const surnamePrefixes[] = {"Mc", "Mac", "Le", "La", "Van", "Der"};
    auto isPrefix = [](const QString& word) {
        for (const char* prefix : surnamePrefixes)
            if (word.compare(QLatin1String(prefix), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Joins surname prefixes from the right. "Anna Maria Van Der Berg" becomes "Der Berg", then
    // "Van Der Berg", and stops at "Maria", which is left as the middle name. The size test keeps
    // a first name in place: "Van Berg" stays two words.
    while (words.size() > 2 && isPrefix(words[words.size() - 2])) {
        const QString joined = words[words.size() - 2] + QLatin1Char(' ') + words.last();
        words.removeLast();
        words.last() = joined;
    }
    first = words.first();
    last = words.last();
    if (words.size() > 2)
        middle += words.mid(1, words.size() - 2).join(QLatin1Char(' '));
    return true;
}

// A 16-byte key encodes to 24 characters ending in two '=', so 22 remain. Since '+' is kept and
// '/' becomes '-', this is not the standard URL-safe alphabet; to decode, turn '-' back into '/'
// first.
QByteArray KeyToText(const QByteArray& key16) {
    QByteArray text = key16.toBase64();
    text.replace('=', QByteArray());
    text.replace('/', '-');
    return text;
}

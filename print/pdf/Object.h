#pragma once
// The values of a PDF file and their text form: null, booleans, integers,
// reals, literal and byte strings, arrays, dictionaries, names and object
// references. Values copy deeply.
#include <QByteArray>
#include <QHash>

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace pdf {

// The keys every stream names, and the line end of every line the writer makes.
inline const QByteArray kType = QByteArrayLiteral("Type");
inline const QByteArray kLength = QByteArrayLiteral("Length");
inline const QByteArray kFilter = QByteArrayLiteral("Filter");
inline const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// An object number. Every object the writer makes has generation 0; number 0
// heads the free list and names no object.
struct ObjectRef {
    std::uint32_t number = 0;

    bool IsNull() const { return number == 0; }
    friend bool operator==(ObjectRef a, ObjectRef b) { return a.number == b.number; }
    friend bool operator!=(ObjectRef a, ObjectRef b) { return a.number != b.number; }
    friend bool operator<(ObjectRef a, ObjectRef b) { return a.number < b.number; }
};

class Object;
class Dictionary;
using Array = std::vector<Object>;
// A dictionary as a value: its entries in the order they were first added.
using Entries = std::vector<std::pair<QByteArray, Object>>;

class Object {
public:
    // In the order of the kinds' codes 0 to 9.
    enum class Kind { Null, Boolean, Integer, Real, LiteralString, ByteString, Array, Dictionary, Name, Reference };

    Object() = default;
    Object(bool value) : m_value(value) {}
    Object(int value) : m_value(qint64(value)) {}
    Object(qint64 value) : m_value(value) {}
    Object(double value) : m_value(value) {}
    Object(Array elements) : m_value(std::move(elements)) {}
    Object(const Dictionary& dictionary);
    Object(ObjectRef ref) : m_value(ref) {}
    // A C string would silently become a boolean: say which string is meant.
    Object(const char*) = delete;

    // "(text)", with backslashes and parentheses escaped.
    static Object Literal(const QByteArray& text);
    // "<…>", two lower-case hexadecimal digits per byte.
    static Object Bytes(const QByteArray& bytes);
    // "/text"; the writer makes names of letters and digits only.
    static Object Name(const QByteArray& text);

    Kind GetKind() const { return static_cast<Kind>(m_value.index()); }

    // The text form at an indentation level: at level 0 everything stands on
    // one line; a dictionary at level n >= 1 puts each entry on a line of its
    // own, indented by n tabs, and its values at level n + 1. Array elements
    // are always written at level 0.
    void AppendTo(QByteArray& out, int level) const;
    QByteArray Text(int level = 0) const;

private:
    struct LiteralText {
        QByteArray text;
    };
    struct ByteText {
        QByteArray bytes;
    };
    struct NameText {
        QByteArray text;
    };

    static void AppendEntries(QByteArray& out, const Entries& entries, int level);

    std::variant<std::monostate, bool, qint64, double, LiteralText, ByteText, Array, Entries, NameText, ObjectRef>
            m_value;
};

// A dictionary being built: entries keep the order in which their keys were
// first added, and keys are unique.
class Dictionary {
public:
    // A non-empty type name makes "Type" the first entry.
    explicit Dictionary(const QByteArray& type = QByteArray());

    // The value of a key, for assignment; a new key is appended with a null
    // value, an existing one keeps its place. The reference lasts until the
    // next new key.
    Object& operator[](const QByteArray& key);
    const Object* Find(const QByteArray& key) const;

    const Entries& GetEntries() const { return m_entries; }

private:
    Entries m_entries;
    QHash<QByteArray, int> m_index;
};

} // namespace pdf

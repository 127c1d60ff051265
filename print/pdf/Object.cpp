#include "print/pdf/Object.h"

#include "print/pdf/Numbers.h"

namespace pdf {

Object::Object(const Dictionary& dictionary) : m_value(dictionary.GetEntries()) {}

Object Object::Literal(const QByteArray& text) {
    Object value;
    value.m_value = LiteralText{text};
    return value;
}

Object Object::Bytes(const QByteArray& bytes) {
    Object value;
    value.m_value = ByteText{bytes};
    return value;
}

Object Object::Name(const QByteArray& text) {
    Object value;
    value.m_value = NameText{text};
    return value;
}

QByteArray Object::Text(int level) const {
    QByteArray out;
    AppendTo(out, level);
    return out;
}

void Object::AppendTo(QByteArray& out, int level) const {
    switch (GetKind()) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::Boolean:
        out += std::get<bool>(m_value) ? "true" : "false";
        break;
    case Kind::Integer:
        out += QByteArray::number(qlonglong(std::get<qint64>(m_value)));
        break;
    case Kind::Real:
        out += FormatFileReal(std::get<double>(m_value));
        break;
    case Kind::LiteralString:
        out += '(';
        for (const char c : std::get<LiteralText>(m_value).text) {
            if (c == '\\' || c == '(' || c == ')')
                out += '\\';
            out += c;
        }
        out += ')';
        break;
    case Kind::ByteString:
        out += '<' + std::get<ByteText>(m_value).bytes.toHex() + '>';
        break;
    case Kind::Array:
        out += '[';
        for (const Object& element : std::get<Array>(m_value)) {
            out += ' ';
            element.AppendTo(out, 0);
        }
        out += " ]";
        break;
    case Kind::Dictionary:
        AppendEntries(out, std::get<Entries>(m_value), level);
        break;
    case Kind::Name:
        out += '/' + std::get<NameText>(m_value).text;
        break;
    case Kind::Reference:
        out += QByteArray::number(std::get<ObjectRef>(m_value).number) + " 0 R";
        break;
    }
}

void Object::AppendEntries(QByteArray& out, const Entries& entries, int level) {
    out += "<<";
    if (level == 0) {
        for (const auto& [key, value] : entries) {
            out += " /" + key + ' ';
            value.AppendTo(out, 0);
        }
        out += " >>";
        return;
    }
    for (const auto& [key, value] : entries) {
        out += kLineEnd + QByteArray(level, '\t') + '/' + key + ' ';
        value.AppendTo(out, level + 1);
    }
    out += kLineEnd + QByteArray(level - 1, '\t') + ">>";
}

Dictionary::Dictionary(const QByteArray& type) {
    if (!type.isEmpty())
        (*this)[kType] = Object::Name(type);
}

Object& Dictionary::operator[](const QByteArray& key) {
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd())
        return m_entries[static_cast<std::size_t>(*found)].second;
    m_index.insert(key, static_cast<int>(m_entries.size()));
    m_entries.emplace_back(key, Object());
    return m_entries.back().second;
}

const Object* Dictionary::Find(const QByteArray& key) const {
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? nullptr : &m_entries[static_cast<std::size_t>(*found)].second;
}

} // namespace pdf

/*
 * Turns the texts describing a subject, family or folder into a hashed signature, an XML element
 * and a line for display. Each class lists its fields as pairs of a name or pattern and a pointer
 * to the text, and the helpers shared by the classes build the result. Signature and XML are made
 * only if HasData() finds a filled field; the display line needs no such test. Clone() lets a
 * holder of the base type copy an object with its actual class.
 */
#include "document/orders/OrderItemIdentify.h"

#include "base/archive/Base64.h"
#include "base/archive/Md5.h"
#include "document/ObjectRef.h"

#include <QXmlStreamWriter>

#include <initializer_list>
#include <utility>

namespace {

using Piece = std::pair<const char*, const QString*>; // pattern or attribute, text

// Empty texts drop out together with their punctuation and space. Example: Lastname "Lee", no
// Firstname and ID "12" give "Lee, (12)". Each text has its own arg() call, so a "%1" inside a
// text is not replaced by the next one.
QString Display(std::initializer_list<Piece> pieces) {
    QStringList parts;
    for (const Piece& piece : pieces) {
        if (!piece.second->isEmpty())
            parts << QString::fromLatin1(piece.first).arg(*piece.second);
    }
    return parts.join(QLatin1Char(' '));
}

QString Xml(const char* element, std::initializer_list<Piece> attributes) {
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeEmptyElement(QString::fromLatin1(element));
    // Empty texts are written as empty attributes, unlike in Display() and Signature(), so an
    // element has the same attributes whichever fields are filled. The writer escapes quotes and
    // markup characters.
    for (const Piece& attribute : attributes)
        writer.writeAttribute(QString::fromLatin1(attribute.first), *attribute.second);
    writer.writeEndDocument(); // closes the element, then ends the line
    return text.trimmed();
}

// The MD5 of the kind's prefix (with its terminating zero byte), then of
// each non-empty text behind its tag and ":" (UTF-16 little-endian), as a
// key text.
QString Signature(const char* prefix, std::initializer_list<Piece> fields) {
    Md5Context digest;
    digest.Update(prefix, qstrlen(prefix) + 1);
    for (const Piece& field : fields) {
        // An empty field adds not even its tag. A field added to a list later thus leaves the
        // signatures of objects that do not fill it unchanged.
        if (field.second->isEmpty())
            continue;
        digest.Update(field.first, qstrlen(field.first));
        digest.Update(":", 1);
        for (const QChar c : *field.second) {
            // Splitting the unit by hand, low byte first, makes the digest independent of the
            // machine's byte order. Example: U+20AC is hashed as the bytes AC, 20.
            const char16_t unit = c.unicode();
            const unsigned char bytes[2] = {static_cast<unsigned char>(unit & 0xff),
                                            static_cast<unsigned char>(unit >> 8)};
            digest.Update(bytes, 2);
        }
    }
    unsigned char hash[16];
    digest.Final(hash);
    QByteArray key;
    EncodeKey(key, hash);
    return QString::fromLatin1(key);
}

// Only a zero-length text counts as empty; a single space is data.
bool AnyText(std::initializer_list<const QString*> texts) {
    for (const QString* text : texts) {
        if (!text->isEmpty())
            return true;
    }
    return false;
}

} // namespace

int COrderItemIdentifiyNone::GetKind() const {
    return ObjectKindNone;
}
std::unique_ptr<COrderItemIdentifiyObject> COrderItemIdentifiyNone::Clone() const {
    return std::make_unique<COrderItemIdentifiyNone>();
}

int COrderItemIdentifiySubject::GetKind() const {
    return ObjectKindSubject;
}
// The signature and the XML both depend on this test. Without it, all subjects with no texts would
// share one signature, the hash of the prefix alone.
bool COrderItemIdentifiySubject::HasData() const {
    return AnyText({&Lastname, &Firstname, &ID, &Folder, &Extra});
}
QString COrderItemIdentifiySubject::GetSignature() const {
    if (!HasData())
        return {};
    return Signature(
            "orderitem-subject/",
            {{"lastname", &Lastname}, {"firstname", &Firstname}, {"id", &ID}, {"folder", &Folder}, {"extra", &Extra}});
}
QString COrderItemIdentifiySubject::GetXml() const {
    if (!HasData())
        return {};
    return Xml(
            "subject",
            {{"lastname", &Lastname}, {"firstname", &Firstname}, {"id", &ID}, {"folder", &Folder}, {"extra", &Extra}});
}
// With no field filled the list of parts is empty, and so is the joined text.
QString COrderItemIdentifiySubject::GetDisplayText() const {
    return Display({{"%1,", &Lastname}, {"%1", &Firstname}, {"(%1)", &ID}, {"[%1]", &Folder}, {"{%1}", &Extra}});
}
std::unique_ptr<COrderItemIdentifiyObject> COrderItemIdentifiySubject::Clone() const {
    return std::make_unique<COrderItemIdentifiySubject>(*this);
}

int COrderItemIdentifiyFamily::GetKind() const {
    return ObjectKindFamily;
}
bool COrderItemIdentifiyFamily::HasData() const {
    return AnyText({&Name, &Members, &ID, &Folder, &Extra});
}
QString COrderItemIdentifiyFamily::GetSignature() const {
    if (!HasData())
        return {};
    // The prefix keeps the kinds apart: a family and a subject that both have only the ID "7" hash
    // different bytes.
    return Signature("orderitem-family/",
                     {{"name", &Name}, {"members", &Members}, {"id", &ID}, {"folder", &Folder}, {"extra", &Extra}});
}
QString COrderItemIdentifiyFamily::GetXml() const {
    if (!HasData())
        return {};
    return Xml("family", {{"name", &Name}, {"members", &Members}, {"id", &ID}, {"folder", &Folder}, {"extra", &Extra}});
}
QString COrderItemIdentifiyFamily::GetDisplayText() const {
    // The dash belongs to the members, so it vanishes with them. Example: Name "Lee" and Members
    // "4" give "Lee - 4", and Name alone gives "Lee".
    return Display({{"%1", &Name}, {"- %1", &Members}, {"(%1)", &ID}, {"[%1]", &Folder}, {"{%1}", &Extra}});
}
std::unique_ptr<COrderItemIdentifiyObject> COrderItemIdentifiyFamily::Clone() const {
    return std::make_unique<COrderItemIdentifiyFamily>(*this);
}

int COrderItemIdentifiyFolder::GetKind() const {
    return ObjectKindFolder;
}
bool COrderItemIdentifiyFolder::HasData() const {
    return AnyText({&Name, &ID, &Folder, &Extra});
}
QString COrderItemIdentifiyFolder::GetSignature() const {
    if (!HasData())
        return {};
    // The order of the fields is part of the hash. Here extra comes before folder, unlike in the
    // other two kinds, and swapping them would change the signature of a folder with both filled,
    // so that it no longer equals one computed earlier.
    return Signature("orderitem-folder/", {{"name", &Name}, {"id", &ID}, {"extra", &Extra}, {"folder", &Folder}});
}
QString COrderItemIdentifiyFolder::GetXml() const {
    if (!HasData())
        return {};
    return Xml("folder", {{"name", &Name}, {"id", &ID}, {"extra", &Extra}, {"folder", &Folder}});
}
QString COrderItemIdentifiyFolder::GetDisplayText() const {
    return Display({{"%1,", &Name}, {"(%1)", &ID}, {"[%1]", &Folder}, {"{%1}", &Extra}});
}
// The copy constructor takes over the texts, so the clone is independent of this object and
// belongs to the caller.
std::unique_ptr<COrderItemIdentifiyObject> COrderItemIdentifiyFolder::Clone() const {
    return std::make_unique<COrderItemIdentifiyFolder>(*this);
}

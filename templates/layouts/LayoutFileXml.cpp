/*
 * Reads the XML of layout files and writes text back to them. ReadLayoutSource opens the file or
 * blob and gives the device to ParseLayoutXml, which pulls tokens and feeds element starts and
 * ends to a Parser; the Parser walks a chain of states and collects header attributes and Layout
 * entries. The first token out of place stops the reading and empties the content, so a caller
 * gets a complete result or none. Data of another kind travels as E_FILE_INVALID up to
 * readLayoutSource, which turns it into false.
 */
#include "templates/layouts/LayoutFileXml.h"

#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "base/TextUtils.h"
#include "platform/WholeFile.h"
#include "templates/DesignErrors.h"
#include "templates/DesignSource.h"
#include "templates/TemplateFileErrors.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

namespace {

const QString kRoot = QStringLiteral("BrevamontDesign");
const QString kType = QStringLiteral("Type");
const QString kLayout = QStringLiteral("Layout");
const QString kFile = QStringLiteral("File");
const QString kCutAfter = QStringLiteral("CutAfter");
constexpr int kMaxStrictLayoutAttributes = 2;
constexpr HRESULT kWin32FileNotFound = 2; // the Win32 code itself, as the file layer reports it

// The reader's place in the document.
enum class State { Start, InRoot, InHeader, InLayout, HeaderEnded, Done };

// Names and values compared here match in any case, although XML itself is case-sensitive: type
// and Type both pass.
bool same(QStringView a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// No namespace and no prefix.
template <typename Node>
bool plainName(const Node& node) {
    // An element under a default namespace has equal name and qualified name, so the URI test is
    // what turns it away; a prefix fails the second test.
    return node.namespaceUri().isEmpty() && node.name() == node.qualifiedName();
}

// The accepted path is root, header, zero or more Layout elements side by side, header end, root
// end. A tag moves the state one step or is refused, so a nested Layout, a second header or an
// element after the header fails in the default branches. The rules and the content are held by
// reference and must outlive the parser.
class Parser {
public:
    Parser(const LayoutXmlRules& rules, LayoutXmlContent& content) : m_rules(rules), m_content(content) {}

    bool startElement(const QXmlStreamReader& reader) {
        if (!plainName(reader))
            return false;
        const QXmlStreamAttributes attributes = reader.attributes();
        switch (m_state) {
        case State::Start:
            // The size test must stay ahead of attributes[0], which does not exist on a root
            // without attributes.
            if (!same(reader.name(), kRoot) || attributes.size() != 1 || !plainName(attributes[0]) ||
                !same(attributes[0].name(), kType) || !same(attributes[0].value(), m_rules.type))
                return false;
            m_state = State::InRoot;
            return true;
        case State::InRoot:
            if (!same(reader.name(), m_rules.type) || !readHeader(attributes))
                return false;
            m_state = State::InHeader;
            return true;
        case State::InHeader:
            if (!same(reader.name(), kLayout) || !readLayout(attributes))
                return false;
            m_state = State::InLayout;
            return true;
        default:
            return false;
        }
    }

    bool endElement(const QXmlStreamReader& reader) {
        if (!plainName(reader))
            return false;
        // The element's name is not compared: the reader reports a mismatched end tag as an error,
        // so the state tells which element ends. InRoot has no case here, so a root closed without
        // a header is refused.
        switch (m_state) {
        case State::InHeader:
            m_state = State::HeaderEnded;
            return true;
        case State::InLayout:
            m_state = State::InHeader;
            return true;
        case State::HeaderEnded:
            m_state = State::Done;
            return true;
        default:
            return false;
        }
    }

private:
    bool readHeader(const QXmlStreamAttributes& attributes) {
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (!plainName(attribute))
                return false;
            auto known = std::find_if(m_rules.headerAttributes.begin(), m_rules.headerAttributes.end(),
                                      [&](const QString& name) { return same(attribute.name(), name); });
            if (known == m_rules.headerAttributes.end())
                return false;
            // Stored under the rules' spelling, so that callers can look it up by an exact key. To
            // XML, Key='a' KEY='b' are two attributes; here they are one, and the later value, b,
            // stays.
            m_content.header.insert(*known, attribute.value().toString());
        }
        return true;
    }

    bool readLayout(const QXmlStreamAttributes& attributes) {
        if (m_rules.strictLayoutAttributes && attributes.size() > kMaxStrictLayoutAttributes)
            return false;
        LayoutXmlEntry entry;
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (!plainName(attribute))
                return false;
            if (same(attribute.name(), kFile)) {
                entry.file = attribute.value().toString();
            } else if (m_rules.strictLayoutAttributes) {
                // The strict form takes exactly 0 or 1; "true" refuses the file. The looser form
                // does not get here, so CutAfter='0' leaves cutAfter true there.
                if (!same(attribute.name(), kCutAfter))
                    return false;
                if (attribute.value() == QLatin1String("0"))
                    entry.cutAfter = false;
                else if (attribute.value() != QLatin1String("1"))
                    return false;
            }
        }
        m_content.layouts.append(entry);
        return true;
    }

    const LayoutXmlRules& m_rules;
    LayoutXmlContent& m_content;
    State m_state = State::Start;
};

} // namespace

HRESULT ParseLayoutXml(QIODevice& device, const LayoutXmlRules& rules, LayoutXmlContent& content) {
    content = LayoutXmlContent();
    QXmlStreamReader reader(&device);
    Parser parser(rules, content);
    bool accepted = true;
    while (accepted && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            accepted = parser.startElement(reader);
            break;
        case QXmlStreamReader::EndElement:
            accepted = parser.endElement(reader);
            break;
        case QXmlStreamReader::Characters:
            accepted = reader.isWhitespace();
            break;
        case QXmlStreamReader::EntityReference: // an entity the reader could not resolve
            accepted = false;
            break;
        default: // declaration, comments, processing instructions, DTD
            break;
        }
    }
    // A truncated or malformed document ends the loop through atEnd with the error set. The
    // parser's last state need not be checked: a well-formed document whose tags were all accepted
    // can only finish in Done.
    if (!accepted || reader.hasError()) {
        content = LayoutXmlContent();
        return E_FILE_INVALID;
    }
    return S_OK;
}

namespace {

bool readLayoutSource(const DesignSource& source, const LayoutXmlRules& rules, LayoutXmlContent& content,
                      QString& folder, QString& name) {
    // Stays as it is when the file cannot be opened or the blob is empty, so both give false
    // rather than an exception.
    HRESULT hr = E_FILE_INVALID;
    if (source.kind == DesignSource::File) {
        QString path = source.path;
        if (!MakeFullPath(path))
            throw CMyException(E_FAIL, "GetLastHRESULT()", __FILE__, __LINE__);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            hr = ParseLayoutXml(file, rules, content);
        if (hr == S_OK) {
            // SplitFileName leaves the folder in path, so folder is taken after it.
            SplitFileName(path, name);
            folder = path;
        }
    } else if (source.kind == DesignSource::Blob) {
        QByteArray bytes;
        // Thrown at once rather than passed on in hr: 2 is positive, so the FAILED test below
        // would take it for success.
        if (!ReadDesignBlob(source, bytes))
            throw TemplateDamage(kWin32FileNotFound, QStringLiteral("could not be found"));
        if (!bytes.isEmpty()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            hr = ParseLayoutXml(buffer, rules, content);
        }
    } else {
        throw CMyException(E_INVALIDARG, "E_INVALIDARG", __FILE__, __LINE__);
    }
    if (hr == E_FILE_INVALID)
        return false;
    if (FAILED(hr))
        throw CMyException(hr, "hr", __FILE__, __LINE__);
    return true;
}

} // namespace

bool ReadLayoutSource(const DesignSource& source, const LayoutXmlRules& rules, LayoutXmlContent& content,
                      QString& folder, QString& name) {
    return ReadTemplateSource(source, [&] { return readLayoutSource(source, rules, content, folder, name); });
}

QString LayoutAttributeText(const QString& value) {
    // The tab is replaced after the escaping; the other way round, the & of &#9; would be escaped
    // too and the reference lost.
    return XmlEscape(value).replace(QLatin1Char('\t'), QLatin1String("&#9;"));
}

void SaveLayoutText(const QString& path, const QByteArray& text) {
    QString failure;
    if (!WholeFile::Write(path, text, &failure))
        throw CMyException(E_FAIL, failure);
}

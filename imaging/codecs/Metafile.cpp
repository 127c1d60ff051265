/*
 * Tells vector drawings apart by their leading bytes and carries an SVG unchanged, as bytes plus a
 * format number, into and out of the persistence stream. Loading from a file goes through
 * loadBytes, which stores nothing until detect has answered Svg. The stand-alone save and load go
 * through the stream functions instead, with saveFields and loadFields agreeing on two tags.
 */
#include "imaging/codecs/Metafile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>

namespace pmvImage {

const QUuid Metafile::ClassId = QUuid("{A572BAD6-E936-11D0-B5D8-A0332E90214F}");
const QUuid Metafile::InterfaceId = QUuid("{A572BAD7-E936-11D0-B5D8-A0332E90214F}");
const QUuid Metafile::PersistenceId = QUuid("{916CFD03-2A0A-11D3-BD11-00608C84C060}");

namespace {

// These numbers are stored in the streams: with one changed, loadFields would no longer find the
// field in streams already written and would use its default.
constexpr std::uint16_t TagFormat = 0x0111;
constexpr std::uint16_t TagBytes = 0x0112;

// The first element decides, so an HTML page with an embedded drawing is rejected. name() leaves
// out the prefix, so svg:svg passes; malformed XML before any element ends the loop with false.
bool isSvg(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == QLatin1String("svg");
    }
    return false;
}

} // namespace

Metafile::Format Metafile::detect(const QByteArray& bytes) {
    if (bytes.size() >= 4) {
        const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
        // Placeable WMF, or a plain WMF header (type 1 or 2, 9 words).
        if (qFromLittleEndian<quint32>(p) == 0x9AC6CDD7u)
            return Wmf;
        // 9 words are the 18 bytes required here. Bytes 01 00 09 00 00 03 give type 1, size 9,
        // version 0x300. An EMF also starts with 1, but its next 16 bits are 0, not 9.
        if (bytes.size() >= 18 && (qFromLittleEndian<quint16>(p) == 1 || qFromLittleEndian<quint16>(p) == 2) &&
            qFromLittleEndian<quint16>(p + 2) == 9 &&
            (qFromLittleEndian<quint16>(p + 4) == 0x100 || qFromLittleEndian<quint16>(p + 4) == 0x300))
            return Wmf;
        // EMF: EMR_HEADER record with the " EMF" signature at byte 40.
        if (bytes.size() >= 44 && qFromLittleEndian<quint32>(p) == 1 && bytes.mid(40, 4) == " EMF")
            return Emf;
    }
    // A cheap search before parsing; a root tag beyond the first 4096 bytes is not found.
    const QByteArray head = bytes.left(4096);
    if ((head.contains("<svg") || head.contains(":svg")) && isSvg(bytes))
        return Svg;
    return None;
}

Status Metafile::loadBytes(const QByteArray& bytes) {
    return statusOfLoad([&] {
        switch (detect(bytes)) {
        case Svg:
            m_format = Svg;
            m_bytes = bytes;
            return Status::ok();
        case Wmf:
            return Status(E_FAIL, QStringLiteral("WMF drawings cannot be used; save the drawing as SVG"));
        case Emf:
            return Status(E_FAIL, QStringLiteral("EMF drawings cannot be used; save the drawing as SVG"));
        default:
            return Status::notThisKind(QStringLiteral("Not a vector file"));
        }
    });
}

Status Metafile::loadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status(E_FAIL, QStringLiteral("Cannot open vector file %1: %2").arg(path, file.errorString()));
    return statusOfLoad([&] { return loadBytes(file.readAll()); });
}

QByteArray Metafile::save() const {
    // Borrowed for the call: the writer keeps no reference.
    return saveToStream(std::shared_ptr<const Persistent>(this, [](const Persistent*) {}));
}

void Metafile::save(QIODevice& device) const {
    const QByteArray bytes = save();
    // A partial write counts as a failure too, not only -1.
    if (device.write(bytes) != bytes.size())
        fail(E_FAIL, QStringLiteral("Metafile::save"), QStringLiteral("Cannot write: %1").arg(device.errorString()));
}

void Metafile::load(const QByteArray& stream, int) {
    const auto loaded = std::dynamic_pointer_cast<Metafile>(loadFromStream(stream));
    if (!loaded)
        fail(E_FAIL, QStringLiteral("Metafile::load"), QStringLiteral("The stream does not hold a vector drawing"));
    *this = *loaded;
}

void Metafile::saveFields(DocumentWriter& writer) const {
    writer.writeU16(TagFormat, m_format);
    writer.writeBytes(TagBytes, m_bytes);
    appendUnknownFields(writer);
}

void Metafile::loadFields(DocumentReader&, const FieldList& fields) {
    keepUnknownFields(fields, {TagFormat, TagBytes});
    const Field* format = findField(fields, TagFormat);
    const Field* bytes = findField(fields, TagBytes);
    const std::uint16_t f = format ? readU16(*format) : std::uint16_t(None);
    // Checked before the cast and before either member changes: 3 passes, 4 throws. A missing
    // format field reads as None.
    if (f > Emf)
        fail(E_FAIL, QStringLiteral("Metafile::load"), QStringLiteral("Unknown vector format %1").arg(f));
    m_format = static_cast<Format>(f);
    m_bytes = bytes ? bytes->bytes.toByteArray() : QByteArray();
}

} // namespace pmvImage

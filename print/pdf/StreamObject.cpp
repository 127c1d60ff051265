#include "print/pdf/StreamObject.h"

#include "print/pdf/Document.h"
#include "print/pdf/Error.h"
#include "print/pdf/OutputFile.h"

#include <QFile>

#include <zlib.h>

namespace pdf {

namespace {

constexpr qint64 kCopyChunk = 1024 * 1024;

QByteArray Deflate(const QByteArray& text, int level) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    QByteArray out(static_cast<int>(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(text.constData()), static_cast<uLong>(text.size()), level);
    if (rc != Z_OK)
        throw Error(QStringLiteral("Compressing a PDF stream failed (zlib error %1)").arg(rc));
    out.resize(static_cast<int>(size));
    return out;
}

} // namespace

void IndirectStreamObject::Write(OutputFile& out) const {
    if (m_count != 0)
        out.Write(m_data, m_count);
}

BufferStreamObject::BufferStreamObject(bool compress, int level) : m_compress(compress), m_level(level) {}

const QByteArray& BufferStreamObject::Bytes() const {
    if (!m_compress)
        return m_text;
    if (m_text.size() != m_compressedFrom) {
        m_compressed = Deflate(m_text, m_level);
        m_compressedFrom = m_text.size();
    }
    return m_compressed;
}

qint64 BufferStreamObject::GetLength() const {
    return Bytes().size();
}

void BufferStreamObject::Write(OutputFile& out) const {
    const QByteArray& bytes = Bytes();
    if (!bytes.isEmpty())
        out.Write(bytes);
}

void FileStreamObject::Write(OutputFile& out) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open %1 to copy it into the PDF file: %2").arg(m_path, file.errorString()));
    QByteArray chunk;
    while (!file.atEnd()) {
        chunk = file.read(kCopyChunk);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            throw Error(
                    QStringLiteral("Cannot read %1 to copy it into the PDF file: %2").arg(m_path, file.errorString()));
        out.Write(chunk);
    }
}

void Document::WriteStreamObject(ObjectRef ref, Dictionary dictionary, const StreamObject& stream) {
    Guarded([&] {
        RequireReserved(ref);
        const qint64 length = stream.GetLength();
        ObjectRef lengthObject;
        if (length < 0) {
            lengthObject = NewObjectNumber();
            dictionary[kLength] = lengthObject;
        } else {
            dictionary[kLength] = length;
        }
        if (stream.IsFlateEncoded())
            dictionary[kFilter] = Object::Name("FlateDecode");

        const qint64 position = m_file->Position();
        QByteArray head = QByteArray::number(ref.number) + " 0 obj" + kLineEnd;
        Object(dictionary).AppendTo(head, 1);
        head += kLineEnd + "stream" + kLineEnd;
        m_file->Write(head);

        const qint64 start = m_file->Position();
        stream.Write(*m_file);
        const qint64 count = m_file->Position() - start;
        if (length >= 0 && count != length)
            throw Error(QStringLiteral("A stream of the PDF file %1 gave %2 bytes instead of %3")
                                .arg(m_path, QString::number(count), QString::number(length)));
        m_file->Write((count != 0 ? kLineEnd : QByteArray()) + "endstream" + kLineEnd + "endobj" + kLineEnd + kLineEnd);
        if (!lengthObject.IsNull())
            WriteObjectAt(lengthObject, static_cast<qint64>(count));
        m_positions[ref.number] = position;
    });
}

} // namespace pdf

#pragma once
// The sources of a stream's bytes: nothing, bytes the caller keeps, a text
// built in memory (optionally zlib-compressed) and a whole file.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace pdf {

class OutputFile;

// zlib's default compression level.
constexpr int kDefaultCompressionLevel = -1;

class StreamObject {
public:
    virtual ~StreamObject() = default;
    // Whether the bytes written are one zlib stream.
    virtual bool IsFlateEncoded() const { return false; }
    // Writes the stream's bytes; raises when they cannot all be had.
    virtual void Write(OutputFile& out) const = 0;
    // How many bytes Write will give, or -1 when that is known only after.
    virtual qint64 GetLength() const { return -1; }
};

class EmptyStreamObject : public StreamObject {
public:
    void Write(OutputFile&) const override {}
    qint64 GetLength() const override { return 0; }
};

// Bytes the caller keeps alive while the object is written.
class IndirectStreamObject : public StreamObject {
public:
    IndirectStreamObject(const char* data, std::uint32_t count) : m_data(data), m_count(count) {}
    void Write(OutputFile& out) const override;
    qint64 GetLength() const override { return m_count; }

private:
    const char* m_data;
    std::uint32_t m_count;
};

// A text collected in memory. Compressed, the text is deflated whole into one
// zlib stream when its length or bytes are first asked for, and again only
// when the text has grown since (the text is only ever appended to).
class BufferStreamObject : public StreamObject {
public:
    explicit BufferStreamObject(bool compress, int level = kDefaultCompressionLevel);

    bool IsFlateEncoded() const override { return m_compress; }
    // Both raise when compression fails: an empty stream must not claim to
    // be compressed.
    void Write(OutputFile& out) const override;
    qint64 GetLength() const override;

    const QByteArray& Text() const { return m_text; }

protected:
    void Append(const QByteArray& text) { m_text += text; }

private:
    const QByteArray& Bytes() const;

    bool m_compress;
    int m_level;
    QByteArray m_text;
    mutable QByteArray m_compressed;
    // The text size the compressed bytes were made from; an empty text is
    // never compressed and gives no bytes.
    mutable int m_compressedFrom = 0;
};

// A whole file, copied byte for byte.
class FileStreamObject : public StreamObject {
public:
    explicit FileStreamObject(const QString& path) : m_path(path) {}
    // Raises when the file cannot be opened or read to its end.
    void Write(OutputFile& out) const override;

private:
    QString m_path;
};

} // namespace pdf

#include "base/archive/Archive.h"

#include "base/errors/SystemMessages.h"

#include <QTextCodec>
#include <QtEndian>

#include <algorithm>

namespace {

// The file name of a source path, after its last separator.
std::string FileName(const char* path) {
    const std::string text = path ? path : "";
    const auto cut = text.find_last_of("/\\");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string Located(const std::string& text, const char* sourceFile, int line) {
    return "Archive Exception [" + text + "]\n" + FileName(sourceFile) + "(" + std::to_string(line) + ")";
}

// The system text of hr; interface-specific codes (facility 4, code 0x200
// and up) and codes without a text are "Unknown error".
std::string HResultText(HRESULT hr) {
    const auto facility = (static_cast<std::uint32_t>(hr) >> 16) & 0x1FFF;
    const auto code = static_cast<std::uint32_t>(hr) & 0xFFFF;
    if (facility != 4 || code < 0x200) {
        QString text;
        if (FormatSystemMessageW(text, static_cast<std::uint32_t>(hr)) && !text.isEmpty())
            return text.toStdString();
    }
    return "Unknown error";
}

bool IsAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 127; });
}

QString DecodeEightBit(const std::string& bytes) {
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) <= 127; }))
        return QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
    // Texts written by older workstations in their 8-bit code page.
    static QTextCodec* const codec = QTextCodec::codecForName("windows-1252");
    return codec->toUnicode(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

Archive::Exception::Exception(HRESULT hr, const char* sourceFile, int line)
    : std::ios_base::failure(Located(HResultText(hr), sourceFile, line)),
      m_message(Located(HResultText(hr), sourceFile, line)), m_hr(hr) {}

Archive::Exception::Exception(const char* text, const char* sourceFile, int line)
    : std::ios_base::failure(Located(text, sourceFile, line)), m_message(Located(text, sourceFile, line)) {}

Archive::Exception::Exception(const char* text) : std::ios_base::failure(text), m_message(text) {}

Archive::EndOfFile::EndOfFile() : Exception("End of file") {}

Archive::EndOfFile::EndOfFile(const char* sourceFile, int line) : Exception("End of file", sourceFile, line) {}

Archive::BadSchema::BadSchema(const char* sourceFile, int line) : Exception("Bad schema", sourceFile, line) {}

std::uint32_t Archive::Truncate() {
    return SetSize(Seek(0, 1));
}

std::uint32_t Archive::Clear() {
    return SetSize(Seek(0, 0));
}

void Archive::ReadExactly(void* buffer, std::uint32_t count) {
    if (Read(buffer, count) != count)
        throw EndOfFile();
}

void Archive::WriteExactly(const void* buffer, std::uint32_t count) {
    constexpr HRESULT mediumFull = static_cast<HRESULT>(0x80030070u); // STG_E_MEDIUMFULL
    if (Write(buffer, count) != count)
        throw Exception(mediumFull, __FILE__, __LINE__);
}

std::string Archive::ReadBytes(std::uint32_t count) {
    constexpr std::uint32_t chunk = 1u << 16;
    std::string bytes;
    while (bytes.size() < count) {
        const auto at = bytes.size();
        const auto n = std::min<std::uint32_t>(chunk, count - static_cast<std::uint32_t>(at));
        bytes.resize(at + n);
        if (Read(&bytes[at], n) != n)
            throw EndOfFile(__FILE__, __LINE__);
    }
    return bytes;
}

void Archive::WriteByte(std::uint8_t value) {
    WriteExactly(&value, 1);
}

std::uint8_t Archive::ReadByte() {
    std::uint8_t value = 0;
    ReadExactly(&value, 1);
    return value;
}

void Archive::WriteWord(std::uint16_t value) {
    const auto le = qToLittleEndian(value);
    WriteExactly(&le, 2);
}

std::uint16_t Archive::ReadWord() {
    std::uint16_t le = 0;
    ReadExactly(&le, 2);
    return qFromLittleEndian(le);
}

void Archive::WriteInt(std::int32_t value) {
    const auto le = qToLittleEndian(value);
    WriteExactly(&le, 4);
}

std::int32_t Archive::ReadInt() {
    std::int32_t le = 0;
    ReadExactly(&le, 4);
    return qFromLittleEndian(le);
}

void Archive::WriteCount(std::uint32_t count) {
    if (count <= 254) {
        const auto byte = static_cast<std::uint8_t>(count);
        WriteExactly(&byte, 1);
        return;
    }
    const std::uint8_t escape = 0xFF;
    WriteExactly(&escape, 1);
    if (count <= 0xFFFD) {
        WriteWord(static_cast<std::uint16_t>(count));
    } else {
        WriteWord(0xFFFF);
        WriteInt(static_cast<std::int32_t>(count));
    }
}

std::int32_t Archive::ReadCount() {
    std::uint8_t byte = 0;
    ReadExactly(&byte, 1);
    if (byte != 0xFF)
        return byte;
    const std::uint16_t word = ReadWord();
    if (word == 0xFFFE)
        return -1;
    if (word != 0xFFFF)
        return word;
    return ReadInt();
}

void Archive::WriteString(const QString& text) {
    if (IsAscii(text)) {
        WriteCount(static_cast<std::uint32_t>(text.size()));
        const QByteArray bytes = text.toLatin1();
        WriteExactly(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
        return;
    }
    const std::uint8_t escape = 0xFF;
    WriteExactly(&escape, 1);
    WriteWord(0xFFFE);
    WriteCount(static_cast<std::uint32_t>(text.size()));
    for (const QChar c : text)
        WriteWord(c.unicode());
}

void Archive::ReadString(QString& text) {
    std::int32_t count = ReadCount();
    if (count == -1) {
        count = ReadCount();
        // A second marker or a count past 31 bits is no text of ours.
        if (count < 0)
            throw BadSchema(__FILE__, __LINE__);
        const std::string bytes = ReadBytes(2 * static_cast<std::uint32_t>(count));
        QString wide(count, Qt::Uninitialized);
        for (int i = 0; i < count; ++i)
            wide[i] = QChar(qFromLittleEndian<std::uint16_t>(bytes.data() + 2 * i));
        text = wide;
        return;
    }
    if (count < 0)
        throw BadSchema(__FILE__, __LINE__);
    text = DecodeEightBit(ReadBytes(static_cast<std::uint32_t>(count)));
}

QString Archive::ReadString() {
    QString text;
    ReadString(text);
    return text;
}

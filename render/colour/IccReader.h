#pragma once
// Walking an ICC profile: the header, then each tag of the tag table,
// through a byte reader and a callback that chooses which tags it wants.
// The reader checks every offset and size it is given against the profile
// before anything is read, in 64-bit arithmetic, so a damaged or hostile
// file never makes it read outside its bytes.
//
//   pmv::iccMemoryReader bytes(profile);
//   pmv::iccReadDesc texts;                       // "desc", "dmnd", "dmdd", "cprt"
//   if (pmv::iccReadProfile(bytes, texts) >= 0) use(texts.desc);
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace pmv {

// Results of the reader functions.
enum IccResult : int {
    kIccDone = 0,             // the whole profile was walked; a text decoded
    kIccStopped = 1,          // the callback ended the walk (another positive value: its own answer)
    kIccReadError = -1,       // the byte reader failed
    kIccShortRead = -2,       // fewer bytes than asked
    kIccNotAProfile = -3,     // shorter than a header, or no "acsp"
    kIccMalformed = -4,       // a table, tag or text that does not fit
    kIccUnsupportedType = -5, // a text tag of a type the text reader does not decode
};

// A byte reader's answer when it copies bytes and was given no room.
constexpr int kIccWantsBuffer = 3;
// A tag callback's answer that skips the tag (no bytes read).
constexpr int kIccSkipTag = 2;

constexpr std::uint32_t kIccHeaderSize = 128;
constexpr std::uint32_t kIccMaxTagCount = 5000;
constexpr std::uint32_t kIccMaxTagSize = 0x80000;

// A four-character code as a number: 'desc' is 0x64657363.
constexpr std::uint32_t iccSignature(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

// The bytes of a profile.
class iccReader {
public:
    virtual ~iccReader() = default;
    // `size` bytes at `offset`. With `into` given they are copied there and
    // `data` points at them. Without it, a reader that holds the bytes points
    // `data` at its own memory and answers 0, and one that copies answers
    // kIccWantsBuffer. Else kIccReadError or kIccShortRead.
    virtual int Read(std::uint32_t offset, std::uint32_t size, std::uint8_t* into, const std::uint8_t*& data) = 0;
};

// A profile in memory; reads never reach beyond the array.
class iccMemoryReader : public iccReader {
public:
    explicit iccMemoryReader(const QByteArray& bytes) : m_bytes(bytes) {}
    int Read(std::uint32_t offset, std::uint32_t size, std::uint8_t* into, const std::uint8_t*& data) override;

private:
    QByteArray m_bytes;
};

// A profile file.
class iccFileReader : public iccReader {
public:
    // Closes a file still open; false when the file cannot be opened.
    bool Open(const QString& path);
    int Read(std::uint32_t offset, std::uint32_t size, std::uint8_t* into, const std::uint8_t*& data) override;
    // What went wrong last (QFileDevice::NoError after a good read).
    QFileDevice::FileError LastError() const { return m_lastError; }
    QString ErrorText() const { return m_file.errorString(); }

private:
    QFile m_file;
    QFileDevice::FileError m_lastError = QFileDevice::NoError;
};

// Told the header and asked about each tag.
class iccReadFn {
public:
    virtual ~iccReadFn() = default;
    // The 128 header bytes as stored. 0 goes on; any other value ends the
    // walk and becomes its result.
    virtual int Header(const std::uint8_t* header) = 0;
    // First with null data: 0 asks for the tag's bytes, kIccSkipTag skips
    // it, anything else ends the walk with that result. Then with the bytes:
    // 0 or kIccSkipTag go on, anything else ends the walk.
    virtual int Tag(std::uint32_t signature, const std::uint8_t* data, std::uint32_t size) = 0;
};

// Walks the profile: header, then the tags in table order (results above).
int iccReadProfile(iccReader& reader, iccReadFn& callback);

// `size` bytes at `offset`: the reader's own memory, or `heap` (replaced)
// filled by it. The reader's result.
int iccReadBlock(iccReader& reader, std::uint32_t offset, std::uint32_t size, const std::uint8_t*& data,
                 std::vector<std::uint8_t>& heap);

// A run of UTF-16 text inside a tag, units as stored.
struct iccUnicodeRun {
    std::uint32_t language = 0; // "desc": the stored code; "mluc": language << 16 | country
    std::uint32_t length = 0;   // in 16-bit units
    const std::uint8_t* units = nullptr;
};

// A decoded text tag; the pointers point into the tag's bytes.
struct iccTextRecord {
    std::uint32_t asciiLength = 0;
    const char* ascii = nullptr;
    std::uint16_t scriptCode = 0;
    std::uint32_t scriptLength = 0;
    const std::uint8_t* script = nullptr;
    std::vector<iccUnicodeRun> unicode;
};

// A "text" or "desc" tag; kIccUnsupportedType for every other type ("mluc"
// included), kIccMalformed when it does not fit its size.
int iccReadText(const std::uint8_t* data, std::uint32_t size, iccTextRecord& out);
// The "desc" layout: ASCII, Unicode and ScriptCode parts.
int iccReadDescTag(const std::uint8_t* data, std::uint32_t size, iccTextRecord& out);
// The "mluc" layout: one Unicode run per record.
int iccReadMluc(const std::uint8_t* data, std::uint32_t size, iccTextRecord& out);
// UTF-16 units as stored: a leading FF FE mark means little-endian, FE FF
// (skipped) or no mark big-endian.
QString iccDecodeUnicode(const std::uint8_t* units, std::uint32_t count);

// Reads the four description texts of a profile, optionally only of the
// allowed device classes and data colour spaces (Header answers 1 for
// others). A walk that got all four ends early with kIccStopped.
class iccReadDesc : public iccReadFn {
public:
    iccReadDesc() = default;
    iccReadDesc(std::vector<std::uint32_t> allowedClasses, std::vector<std::uint32_t> allowedSpaces)
        : m_classes(std::move(allowedClasses)), m_spaces(std::move(allowedSpaces)) {}

    int Header(const std::uint8_t* header) override;
    int Tag(std::uint32_t signature, const std::uint8_t* data, std::uint32_t size) override;

    QString desc; // profile description
    QString dmnd; // device manufacturer description
    QString dmdd; // device model description
    QString cprt; // copyright

private:
    std::vector<std::uint32_t> m_classes;
    std::vector<std::uint32_t> m_spaces;
    bool m_seen[4] = {false, false, false, false};
};

} // namespace pmv

#pragma once
// Archive: the program's binary serializer. A byte stream (over a COM stream
// or a memory block) with typed readers and writers for counts, strings,
// words, 32-bit integers, VARIANTs and SAFEARRAYs in the MFC CArchive layout.
// All numbers are little-endian.
//
// Records built on it start with a version word 0x0100 whose high byte is
// the major version; readers throw BadSchema for any other major version.
#include "platform/Hresult.h"

#include <QString>

#include <cstdint>
#include <ios>
#include <memory>
#include <string>

class IStream;
class SafeArray;
class Variant;

class Archive {
public:
    // Every failure of an archive: I/O errors (with their HRESULT), short
    // reads (EndOfFile) and unexpected data (BadSchema).
    struct Exception : std::ios_base::failure {
        // "Archive Exception [<system text of hr>]\n<file name>(<line>)".
        Exception(HRESULT hr, const char* sourceFile, int line);
        // "Archive Exception [<text>]\n<file name>(<line>)".
        Exception(const char* text, const char* sourceFile, int line);
        explicit Exception(const char* text);

        // The failing HRESULT; E_FAIL for the forms made from a text.
        HRESULT HResult() const noexcept { return m_hr; }
        // The message alone (the library's failure adds its error text).
        const char* what() const noexcept override { return m_message.c_str(); }

    private:
        std::string m_message;
        HRESULT m_hr = E_FAIL;
    };
    struct EndOfFile : Exception {
        EndOfFile();
        EndOfFile(const char* sourceFile, int line);
    };
    struct BadSchema : Exception {
        BadSchema(const char* sourceFile, int line);
    };

    virtual ~Archive() = default;

    // Returns the number of bytes read: fewer at the end of the data.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    virtual std::uint32_t Write(const void* buffer, std::uint32_t count) = 0;
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    // Returns the new position.
    virtual std::uint32_t Seek(std::int32_t offset, int origin) = 0;
    virtual std::uint32_t SetSize(std::uint32_t size) = 0;

    // Cuts the data at the current position; returns the size.
    std::uint32_t Truncate();
    // Empties the archive; returns the size (0).
    std::uint32_t Clear();

    void WriteByte(std::uint8_t value);
    std::uint8_t ReadByte();
    void WriteWord(std::uint16_t value);
    std::uint16_t ReadWord();
    void WriteInt(std::int32_t value);
    std::int32_t ReadInt();
    // Counts: one byte up to 254, else 0xFF and a word up to 0xFFFD, else
    // 0xFF, the word 0xFFFF and 4 bytes.
    void WriteCount(std::uint32_t count);
    // Returns -1 for the wide-string marker (0xFF 0xFFFE).
    std::int32_t ReadCount();
    // Pure ASCII texts are written 8-bit, any other as UTF-16 after the
    // wide-string marker. Legacy 8-bit texts with bytes above 127 read as
    // Windows-1252.
    void WriteString(const QString& text);
    void ReadString(QString& text);
    QString ReadString();

    // The VARTYPE word, then the value. Arrays (also by reference) follow
    // as WriteSafeArray; objects, other references and the types without a
    // byte layout throw BadSchema.
    void WriteVariant(const Variant& value);
    Variant ReadVariant();
    // Element type, dimensions, each dimension's lower bound and count, then
    // the elements in memory order for the fixed-size numeric types (the
    // elements of other types are not written and read back empty).
    void WriteSafeArray(SafeArray* array);
    // An array of fixed-size numbers is made only once its bytes have been
    // read; one whose elements are not archived may take at most
    // MaxBytesWithoutData of element memory, else BadSchema.
    std::shared_ptr<SafeArray> ReadSafeArray();
    static constexpr std::uint64_t MaxBytesWithoutData = 1u << 20;

protected:
    Archive() = default;
    Archive(const Archive&) = default;
    Archive& operator=(const Archive&) = default;

private:
    // Reads exactly count bytes or throws EndOfFile.
    void ReadExactly(void* buffer, std::uint32_t count);
    // Writes all count bytes; a stream that takes fewer throws
    // (STG_E_MEDIUMFULL) rather than leave a silently cut record.
    void WriteExactly(const void* buffer, std::uint32_t count);
    // Reads count bytes into a buffer that grows with the data actually
    // read, so that a corrupt count cannot ask for a huge block.
    std::string ReadBytes(std::uint32_t count);
};

// An archive over a COM stream; keeps one reference to it.
class ArchiveStream : public Archive {
public:
    // A null stream throws Archive::Exception (E_POINTER).
    explicit ArchiveStream(IStream* stream);
    ~ArchiveStream() override;
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    std::uint32_t Write(const void* buffer, std::uint32_t count) override;
    std::uint32_t Seek(std::int32_t offset, int origin) override;
    std::uint32_t SetSize(std::uint32_t size) override;

private:
    IStream* m_stream;
};

// An archive over a heap block: owned and growing in steps of the
// granularity, or fixed (the caller's block, never freed, grown or resized).
class ArchiveMemory : public Archive {
public:
    static constexpr std::uint32_t DefaultGranularity = 4000;

    // An owned, empty archive; the first Write or SetSize allocates.
    explicit ArchiveMemory(std::uint32_t granularity = DefaultGranularity);
    // A fixed archive over the caller's block, which must outlive it.
    ArchiveMemory(void* data, std::uint32_t length);
    // A fixed block is shared, an owned block duplicated.
    ArchiveMemory(const ArchiveMemory& other);
    ArchiveMemory& operator=(const ArchiveMemory& other);
    ~ArchiveMemory() override;

    // Without a block throws Archive::Exception (0x800706F8); at or past
    // the length returns 0.
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    // Past the capacity of a fixed archive throws (0x8007007A) and writes
    // nothing. Writing past the length fills the gap with zeros.
    std::uint32_t Write(const void* buffer, std::uint32_t count) override;
    // The position is not bounded; origin other than 0..2 throws
    // std::invalid_argument("Archive Origin").
    std::uint32_t Seek(std::int32_t offset, int origin) override;
    // A fixed archive throws (E_UNEXPECTED). The position is unchanged.
    std::uint32_t SetSize(std::uint32_t size) override;

    const unsigned char* Data() const { return m_data; }
    std::uint32_t Length() const { return m_length; }
    std::uint32_t Capacity() const { return m_capacity; }
    std::uint32_t Position() const { return m_position; }
    bool IsFixed() const { return m_fixed; }

private:
    // Reallocates an owned block to the given capacity; std::bad_alloc
    // leaves everything as it was.
    void Reallocate(std::uint32_t capacity);
    // size rounded up to the granularity; std::bad_alloc past 32 bits.
    std::uint32_t RoundUp(std::uint64_t size) const;

    bool m_fixed = false;
    unsigned char* m_data = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_length = 0;
    std::uint32_t m_position = 0;
    std::uint32_t m_granularity = DefaultGranularity;
};

#pragma once
// IStream: the COM byte-stream interface the program reads and writes
// archives, images and compound-file parts through, and the in-memory
// streams over a QByteArray. A compound-file stream implements the same
// interface.
#include "platform/Hresult.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>

constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);

// Seek origins.
enum STREAM_SEEK : std::uint32_t {
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_CUR = 1,
    STREAM_SEEK_END = 2,
};

// The statistics a stream can give about itself.
struct STATSTG {
    std::uint64_t cbSize = 0;
};

// Reference-counted byte stream. The creator holds the first reference;
// Release frees a heap object when the count reaches zero. Out pointers
// may be null where the caller does not want the value.
class IStream {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read) = 0;
    virtual HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) = 0;
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    virtual HRESULT Commit(std::uint32_t flags) = 0;
    virtual HRESULT Stat(STATSTG* stat, std::uint32_t flags) = 0;

protected:
    virtual ~IStream() = default;
};

// A seekable stream over a byte array: the caller's (which must outlive the
// stream and receives every byte written) or one of its own. Offsets are
// 32-bit; 64-bit arguments are read through their low half.
class CBytes_IStream : public IStream {
public:
    CBytes_IStream();
    explicit CBytes_IStream(QByteArray* target);
    ~CBytes_IStream() override = default;

    CBytes_IStream(const CBytes_IStream&) = delete;
    CBytes_IStream& operator=(const CBytes_IStream&) = delete;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    // Copies what is left after the position, up to count; S_OK also at the end.
    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read) override;
    // Grows the array as needed (never shrinks it); E_OUTOFMEMORY leaves
    // the position and the array as they were.
    HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) override;
    // A target past the end of the array fails with STG_E_INVALIDPOINTER.
    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) override;
    // The array keeps its size: only writes grow it.
    HRESULT SetSize(std::uint64_t size) override;
    HRESULT Commit(std::uint32_t flags) override;
    HRESULT Stat(STATSTG* stat, std::uint32_t flags) override;

    const QByteArray& Bytes() const { return *m_target; }
    std::uint32_t Position() const { return m_position; }

private:
    QByteArray* m_target;
    QByteArray m_own;
    std::uint32_t m_position = 0;
    std::atomic<std::uint32_t> m_refs{1};
};

// A memory stream over its own array that also answers the MD5 digest of
// all the bytes it holds.
class CMD5_IStream : public CBytes_IStream {
public:
    CMD5_IStream() = default;

    // Writes the RFC 1321 digest of the whole array, whatever the position,
    // into the 16 bytes at out and returns out.
    unsigned char* GetDigest(unsigned char* out) const;
};

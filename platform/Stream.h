#pragma once
// IStream: the COM byte-stream interface the program reads and writes
// archives, images and compound-file parts through, and the in-memory
// streams over a QByteArray. A compound-file stream implements the same
// interface. ILockBytes: the byte array under a compound file, read and
// written at offsets; CBytes_ILockBytes is one over a QByteArray.
#include "platform/Hresult.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <memory>

constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);

// Seek origins.
enum STREAM_SEEK : std::uint32_t {
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_CUR = 1,
    STREAM_SEEK_END = 2,
};

// What a STATSTG describes.
enum STGTY : std::uint32_t {
    STGTY_STORAGE = 1,
    STGTY_STREAM = 2,
    STGTY_LOCKBYTES = 3,
};

// The statistics a stream or lock-bytes object can give about itself.
struct STATSTG {
    std::uint32_t type = 0; // STGTY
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

// Holds one reference to a stream and releases it when dropped.
struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};
using StreamRef = std::unique_ptr<IStream, StreamRelease>;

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

// Reference-counted bytes read and written at offsets: what a compound file
// lies on. Sizes and offsets are 32-bit; 64-bit arguments are read through
// their low half. Out pointers may be null.
class ILockBytes {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual HRESULT ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t* read) = 0;
    virtual HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::uint32_t count, std::uint32_t* written) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) = 0;
    virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) = 0;
    virtual HRESULT Stat(STATSTG* stat, std::uint32_t flags) = 0;

protected:
    virtual ~ILockBytes() = default;
};

// Lock-bytes over the caller's byte array, which must outlive the object and
// keeps every byte written after it is gone. A subclass may own the array and
// hand it to this base. Bytes that growth adds and no write covers (a write
// past the end, a growing SetSize) are zeros.
class CBytes_ILockBytes : public ILockBytes {
public:
    explicit CBytes_ILockBytes(QByteArray* target);
    ~CBytes_ILockBytes() override = default;

    CBytes_ILockBytes(const CBytes_ILockBytes&) = delete;
    CBytes_ILockBytes& operator=(const CBytes_ILockBytes&) = delete;

    std::uint32_t AddRef() override;
    // At zero the object is deleted; the array is left alone.
    std::uint32_t Release() override;
    // Copies what lies from the offset on, up to count; S_OK also past the end.
    HRESULT ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t* read) override;
    // Grows the array to offset + count when that passes its end (never
    // shrinks it); E_OUTOFMEMORY leaves the array and the out count alone.
    HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::uint32_t count, std::uint32_t* written) override;
    HRESULT Flush() override;
    // Cuts or grows the array to size.
    HRESULT SetSize(std::uint64_t size) override;
    HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) override;
    HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) override;
    // STGTY_LOCKBYTES and the array's size; never a name.
    HRESULT Stat(STATSTG* stat, std::uint32_t flags) override;

    const QByteArray& Bytes() const { return *m_target; }

private:
    QByteArray* m_target;
    std::atomic<std::uint32_t> m_refs{1};
};

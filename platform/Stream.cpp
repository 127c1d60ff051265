#include "platform/Stream.h"

#include <QCryptographicHash>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Makes the array at least size bytes long, the added bytes zeros (QByteArray
// leaves them uninitialised, and they could reach a saved file). Throws
// std::bad_alloc.
void GrowZeroed(QByteArray& bytes, std::uint64_t size) {
    const int old = bytes.size();
    if (size <= static_cast<std::uint64_t>(old))
        return;
    bytes.resize(static_cast<int>(size));
    std::memset(bytes.data() + old, 0, bytes.size() - old);
}

} // namespace

CBytes_IStream::CBytes_IStream() : m_target(&m_own) {}

CBytes_IStream::CBytes_IStream(QByteArray* target) : m_target(target ? target : &m_own) {}

std::uint32_t CBytes_IStream::AddRef() {
    return ++m_refs;
}

std::uint32_t CBytes_IStream::Release() {
    const std::uint32_t refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT CBytes_IStream::Read(void* buffer, std::uint32_t count, std::uint32_t* read) {
    const auto size = static_cast<std::uint32_t>(m_target->size());
    const std::uint32_t n = m_position < size ? std::min(count, size - m_position) : 0;
    if (n > 0)
        std::memcpy(buffer, m_target->constData() + m_position, n);
    m_position += n;
    if (read)
        *read = n;
    return S_OK;
}

HRESULT CBytes_IStream::Write(const void* buffer, std::uint32_t count, std::uint32_t* written) {
    const std::uint64_t end = std::uint64_t(m_position) + count;
    if (end > static_cast<std::uint64_t>(INT_MAX))
        return E_OUTOFMEMORY;
    try {
        if (end > static_cast<std::uint64_t>(m_target->size()))
            m_target->resize(static_cast<int>(end));
        if (count > 0)
            std::memcpy(m_target->data() + m_position, buffer, count); // data() unshares
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    m_position = static_cast<std::uint32_t>(end);
    if (written)
        *written = count;
    return S_OK;
}

HRESULT CBytes_IStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) {
    // 32-bit arithmetic: a negative move wraps and so goes backwards, and one
    // that goes before the start lands past the end and is refused below.
    const auto offset = static_cast<std::uint32_t>(move);
    const auto size = static_cast<std::uint32_t>(m_target->size());
    std::uint32_t target = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        target = offset;
        break;
    case STREAM_SEEK_CUR:
        target = m_position + offset;
        break;
    case STREAM_SEEK_END:
        target = size + offset;
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    if (target > size)
        return STG_E_INVALIDPOINTER;
    m_position = target;
    if (newPosition)
        *newPosition = target;
    return S_OK;
}

HRESULT CBytes_IStream::SetSize(std::uint64_t) {
    return S_OK;
}

HRESULT CBytes_IStream::Commit(std::uint32_t) {
    return E_NOTIMPL;
}

HRESULT CBytes_IStream::Stat(STATSTG*, std::uint32_t) {
    return E_NOTIMPL;
}

unsigned char* CMD5_IStream::GetDigest(unsigned char* out) const {
    const QByteArray digest = QCryptographicHash::hash(Bytes(), QCryptographicHash::Md5);
    std::memcpy(out, digest.constData(), 16);
    return out;
}

CBytes_ILockBytes::CBytes_ILockBytes(QByteArray* target) : m_target(target) {}

std::uint32_t CBytes_ILockBytes::AddRef() {
    return ++m_refs;
}

std::uint32_t CBytes_ILockBytes::Release() {
    const std::uint32_t refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT CBytes_ILockBytes::ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t* read) {
    const auto at = static_cast<std::uint32_t>(offset);
    const auto size = static_cast<std::uint32_t>(m_target->size());
    const std::uint32_t n = at < size ? std::min(count, size - at) : 0;
    if (n > 0)
        std::memcpy(buffer, m_target->constData() + at, n);
    if (read)
        *read = n;
    return S_OK;
}

HRESULT CBytes_ILockBytes::WriteAt(std::uint64_t offset, const void* buffer, std::uint32_t count,
                                   std::uint32_t* written) {
    const auto at = static_cast<std::uint32_t>(offset);
    const std::uint64_t end = std::uint64_t(at) + count;
    if (end > static_cast<std::uint64_t>(INT_MAX))
        return E_OUTOFMEMORY;
    try {
        GrowZeroed(*m_target, end);
        if (count > 0)
            std::memcpy(m_target->data() + at, buffer, count); // data() unshares
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (written)
        *written = count;
    return S_OK;
}

HRESULT CBytes_ILockBytes::Flush() {
    return S_OK;
}

HRESULT CBytes_ILockBytes::SetSize(std::uint64_t size) {
    const auto wanted = static_cast<std::uint32_t>(size);
    if (wanted > static_cast<std::uint32_t>(INT_MAX))
        return E_OUTOFMEMORY;
    try {
        if (wanted < static_cast<std::uint32_t>(m_target->size()))
            m_target->truncate(static_cast<int>(wanted));
        else
            GrowZeroed(*m_target, wanted);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CBytes_ILockBytes::LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) {
    return S_OK;
}

HRESULT CBytes_ILockBytes::UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) {
    return S_OK;
}

HRESULT CBytes_ILockBytes::Stat(STATSTG* stat, std::uint32_t) {
    if (!stat)
        return STG_E_INVALIDPOINTER;
    *stat = STATSTG();
    stat->type = STGTY_LOCKBYTES;
    stat->cbSize = static_cast<std::uint64_t>(m_target->size());
    return S_OK;
}

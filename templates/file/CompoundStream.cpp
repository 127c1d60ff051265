/*
 * Gives callers COM-style access to a storage's stream bytes in memory: the base class moves the
 * bytes, and this layer adds the access check, the dirty mark and the size.
 */
#include "templates/file/CompoundStream.h"

namespace cfile {

// The base takes the address of the bytes before data is moved from; m_data then keeps them alive
// as long as this stream.
CompoundStream::CompoundStream(std::shared_ptr<CompoundStorage::StreamData> data, StreamAccess access)
    : CBytes_IStream(&data->bytes), m_data(std::move(data)), m_access(access) {}

HRESULT CompoundStream::Write(const void* buffer, std::uint32_t count, std::uint32_t* written) {
    if (m_access != StreamAccess::ReadWrite) {
        if (written)
            *written = 0;
        return STG_E_ACCESSDENIED;
    }
    const HRESULT hr = CBytes_IStream::Write(buffer, count, written);
    if (SUCCEEDED(hr))
        m_data->dirty = true;
    return hr;
}

HRESULT CompoundStream::Stat(STATSTG* stat, std::uint32_t) {
    if (!stat)
        return STG_E_INVALIDPOINTER;
    stat->cbSize = static_cast<std::uint64_t>(m_data->bytes.size());
    return S_OK;
}

} // namespace cfile

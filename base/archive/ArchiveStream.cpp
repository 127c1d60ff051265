#include "base/archive/Archive.h"

#include "platform/Stream.h"

ArchiveStream::ArchiveStream(IStream* stream) : m_stream(stream) {
    if (!m_stream)
        throw Exception(E_POINTER, __FILE__, __LINE__);
    m_stream->AddRef();
}

ArchiveStream::~ArchiveStream() {
    m_stream->Release();
}

std::uint32_t ArchiveStream::Read(void* buffer, std::uint32_t count) {
    std::uint32_t read = 0;
    const HRESULT hr = m_stream->Read(buffer, count, &read);
    if (FAILED(hr))
        throw Exception(hr, __FILE__, __LINE__);
    return read;
}

std::uint32_t ArchiveStream::Write(const void* buffer, std::uint32_t count) {
    std::uint32_t written = 0;
    const HRESULT hr = m_stream->Write(buffer, count, &written);
    if (FAILED(hr))
        throw Exception(hr, __FILE__, __LINE__);
    return written;
}

std::uint32_t ArchiveStream::Seek(std::int32_t offset, int origin) {
    std::uint64_t position = 0;
    const HRESULT hr = m_stream->Seek(offset, static_cast<std::uint32_t>(origin), &position);
    if (FAILED(hr))
        throw Exception(hr, __FILE__, __LINE__);
    return static_cast<std::uint32_t>(position);
}

std::uint32_t ArchiveStream::SetSize(std::uint32_t size) {
    const HRESULT hr = m_stream->SetSize(size);
    if (FAILED(hr))
        throw Exception(hr, __FILE__, __LINE__);
    return size;
}

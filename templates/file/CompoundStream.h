#pragma once
// The IStream over one stream of a compound storage: it works on the
// stream's bytes held in memory, which the next save writes to the file.
#include "platform/Stream.h"
#include "templates/file/CompoundStorage.h"

#include <memory>

namespace cfile {

// The bytes of a stream once read or written; shared with its open streams.
struct CompoundStorage::StreamData {
    QByteArray bytes;
    // The bytes replace the file's (written since the last save).
    bool dirty = false;
};

class CompoundStream : public CBytes_IStream {
public:
    CompoundStream(std::shared_ptr<CompoundStorage::StreamData> data, StreamAccess access);

    // STG_E_ACCESSDENIED for a stream opened for reading.
    HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) override;
    // The stream's size.
    HRESULT Stat(STATSTG* stat, std::uint32_t flags) override;

private:
    std::shared_ptr<CompoundStorage::StreamData> m_data;
    StreamAccess m_access;
};

} // namespace cfile

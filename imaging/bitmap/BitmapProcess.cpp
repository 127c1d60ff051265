#include "imaging/bitmap/BitmapProcess.h"

#include <QCryptographicHash>

namespace pmvImage {

namespace {
Variant processProperty(int id) {
    if (id == 0)
        return Variant::FromI2(1);
    if (id == 1)
        return Variant::FromI2(5);
    return Variant();
}
} // namespace

struct RowDigestProcessor::Impl {
    QCryptographicHash hash{QCryptographicHash::Md5};
};

RowDigestProcessor::RowDigestProcessor() : m_impl(new Impl) {}
RowDigestProcessor::~RowDigestProcessor() {
    delete m_impl;
}

Variant RowDigestProcessor::property(int id) {
    return processProperty(id);
}

void RowDigestProcessor::row(int, RowSpan span) {
    m_impl->hash.addData(reinterpret_cast<const char*>(span.data), static_cast<int>(span.size));
    ++m_rows;
}

QByteArray RowDigestProcessor::result() const {
    return m_impl->hash.result();
}

} // namespace pmvImage

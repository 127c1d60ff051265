/*
 * Turns a profile file, a profile stored in the job or bytes in memory into one object that hands
 * out the bytes and the description texts. A file is resolved to a path at construction and read
 * at the first call of Bytes(), while the other two sources have their bytes from the start.
 * GetDescription() parses what Bytes() returns and keeps the result, so asking for a description
 * can also read the file and throw its errors.
 */
#include "render/colour/ColorProfile.h"

#include "base/errors/Exception.h"
#include "document/TheDocument.h"
#include "render/colour/IccReader.h"
#include "render/colour/IcmErrors.h"
#include "render/colour/ProfilePaths.h"

#include <QFile>

namespace ColorProfile {

namespace {

// Collects the chunks of a stored profile.
class MemoryStream : public ProfileStream {
public:
    bool Write(const char* data, std::int64_t length) override {
        m_bytes.append(data, int(length));
        return true;
    }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

} // namespace

void DocumentProfileReader::stream(ProfileStream& stream) {
    if (!m_document.WriteColorProfile(stream, m_imageType))
        throw CMyException(E_FAIL,
                           QStringLiteral("Image type %1 has no colour profile stored in the job").arg(m_imageType));
}

Profile::Profile(const QString& fileName) {
    bool valid = false;
    // A name can be valid and still resolve to an empty path. That passes here and is reported by
    // Bytes() as a file not found.
    m_fullPath = ResolveProfileName(fileName, &valid);
    if (!valid)
        throw CMyException(kHrInvalidName, QStringLiteral("\"%1\" is not a colour profile name").arg(fileName));
    m_shortName = fileName;
    MakeColorDirRelative(m_shortName);
}

// If the reader throws, construction fails, so no profile marked as loaded is left without its
// bytes.
Profile::Profile(ProfileReader& reader, const QString& name) : m_shortName(name), m_loaded(true) {
    MemoryStream bytes;
    reader.stream(bytes);
    m_bytes = bytes.take();
}

Profile::Profile(QByteArray bytes, const QString& name)
    : m_shortName(name), m_bytes(std::move(bytes)), m_loaded(true) {}

const QByteArray& Profile::Bytes() {
    // This test must precede the one on the path, since a profile in memory has an empty path and
    // would otherwise be reported as missing.
    if (m_loaded)
        return m_bytes;
    if (m_fullPath.isEmpty())
        throw CMyException(kHrFileNotFound,
                           QStringLiteral("The colour profile \"%1\" cannot be found").arg(m_shortName));
    QFile file(m_fullPath);
    if (!file.open(QIODevice::ReadOnly))
        throw CMyException(
                E_FAIL,
                QStringLiteral("The colour profile \"%1\" cannot be opened: %2").arg(m_fullPath, file.errorString()));
    m_bytes = file.readAll();
    m_loaded = true;
    return m_bytes;
}

const Descriptions& Profile::GetDescription() {
    // A failed read throws before the pointer is set, so the next call tries again.
    if (!m_descriptions) {
        pmv::iccMemoryReader reader(Bytes());
        pmv::iccReadDesc texts;
        if (pmv::iccReadProfile(reader, texts) < 0)
            throw CMyException(kHrInvalidProfile,
                               QStringLiteral("The colour profile \"%1\" cannot be read").arg(m_shortName));
        m_descriptions.reset(new Descriptions{texts.desc, texts.dmnd, texts.dmdd, texts.cprt});
    }
    return *m_descriptions;
}

} // namespace ColorProfile

// Stable names for the objects of a filled composite page (the stored
// tweaks find them by name) and content keys for the images the fill makes.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "document/TheDocument.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"

#include <QtEndian>

namespace {

// The identity as its registry form without braces: the first 32-bit field,
// the two 16-bit fields, then the eight bytes.
QString IdentityText(const QByteArray& id) {
    // The caller must pass 16 bytes; the reads go up to b[15] with no length check here.
    const auto* b = reinterpret_cast<const unsigned char*>(id.constData());
    // The three leading fields are read little-endian, so stored bytes 78 56 34 12 print as
    // 12345678; the last eight bytes print in stored order.
    return QString::asprintf("%.8X%.4X%.4X%.2X%.2X%.2X%.2X%.2X%.2X%.2X%.2X", qFromLittleEndian<quint32>(b),
                             qFromLittleEndian<quint16>(b + 4), qFromLittleEndian<quint16>(b + 6), b[8], b[9], b[10],
                             b[11], b[12], b[13], b[14], b[15]);
}

// Feeds raw UTF-16 units with no length or terminator, so callers put separator bytes between
// texts; without them "ab" then "c" would digest like "a" then "bc".
void FeedText(Md5Context& digest, const QString& text) {
    digest.Update(text.utf16(), static_cast<std::size_t>(text.size()) * 2);
}

void FeedByte(Md5Context& digest, char byte) {
    digest.Update(&byte, 1);
}

} // namespace

// Numbers follow child order: two unnamed children with one identity get the endings /0 and /1,
// and children without a 16-byte identity become misc/0, misc/1. Children already named keep their
// name and use up no number, and spacers are removed before they could take one.
void CCompositePage::NameObjects(FillState& state) {
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        return;
    std::map<QByteArray, int> counters;
    int misc = 0;
    // No increment in the header: removing a child moves the next one to index i, which must then
    // be looked at too.
    for (int i = 0; i < image->childCount();) {
        const pmvImage::CompositeChild& child = image->childAt(i);
        if (child.object && child.object->classId() == pmvImage::SpacerHolder::ClassId) {
            image->removeChild(pmvImage::ChildRef(i));
            continue;
        }
        if (child.name.isEmpty()) {
            const QByteArray id = child.object ? child.object->sourceId() : QByteArray();
            const QString name = id.size() == 16 ? QStringLiteral("%1/%2").arg(IdentityText(id)).arg(counters[id]++)
                                                 : QStringLiteral("misc/%1").arg(misc++);
            image->setChildName(pmvImage::ChildRef(i), name);
        }
        ++i;
    }
}

void CCompositePage::KeyImage(pmvImage::IImage& target, const QByteArray& prefix, const QString& subject,
                              const QString& pose, const QString& view) {
    Md5Context digest;
    digest.Init();
    const QByteArray hash = GetHash();
    digest.Update(hash.constData(), static_cast<std::size_t>(hash.size()));
    SetImageKey(digest, target, prefix, subject, pose, view);
}

// The digest must be initialised and may already hold context, such as the page hash from
// KeyImage. This call finishes it, and the 16 bytes become the target's key.
void CCompositePage::SetImageKey(Md5Context& digest, pmvImage::IImage& target, const QByteArray& prefix,
                                 const QString& subject, const QString& pose, const QString& view) {
    digest.Update(prefix.constData(), static_cast<std::size_t>(prefix.size()));
    FeedByte(digest, '/');
    FeedText(digest, subject);
    FeedByte(digest, '/');
    FeedText(digest, pose);
    FeedByte(digest, ',');
    FeedText(digest, view);
    FeedByte(digest, '/');
    HashFinalImageModes(digest);
    QString imageKey;
    if (!subject.isEmpty()) {
        if (!pose.isEmpty())
            imageKey = GetDocument()->GetSubjectImageForPose(subject, pose);
        // Reached with no pose given or no image in that pose; the subject's primary image then
        // stands in.
        if (imageKey.isEmpty())
            imageKey = GetDocument()->GetSubjectPrimaryImage(subject);
    }
    if (imageKey.isEmpty()) {
        // Four zero bytes take the image's place when there is no subject or no image for it.
        const char zeros[4] = {0, 0, 0, 0};
        digest.Update(zeros, 4);
    } else {
        HashImage(digest, imageKey);
    }
    unsigned char out[16];
    digest.Final(out);
    target.setKey(QByteArray(reinterpret_cast<const char*>(out), 16));
}

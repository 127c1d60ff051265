/*
 * Keeps the colour space of each image type of a document, so that a stored profile is not read
 * again for every request. The cache hangs on the document as a dynamic property and is found
 * there by later calls. Its entries are dropped when the document signals that its file was closed
 * or its colour settings changed.
 */
#include "render/colour/DocumentIcmCache.h"

#include "base/errors/Exception.h"
#include "document/TheDocument.h"

#include <QVariant>

namespace {
constexpr char kPropertyName[] = "DocumentIcmCache";
} // namespace

// The document is the QObject parent and so owns the cache; the property holds a bare pointer.
DocumentIcmCache::DocumentIcmCache(CTheDocument* document) : QObject(document), m_document(document) {}

DocumentIcmCache* DocumentIcmCache::ForDocument(CTheDocument* document) {
    const QVariant held = document->property(kPropertyName);
    if (held.isValid())
        if (auto* cache = qvariant_cast<DocumentIcmCache*>(held))
            return cache;
    auto* cache = new DocumentIcmCache(document);
    connect(document, &TheDocumentSignals::fileClosed, cache, &DocumentIcmCache::fileClosed);
    connect(document, &TheDocumentSignals::icmChanged, cache, &DocumentIcmCache::icmChanged);
    document->setProperty(kPropertyName, QVariant::fromValue(cache));
    return cache;
}

ColorSpacePtr DocumentIcmCache::getDocumentSpace(int imageType) {
    const auto found = m_spaces.find(imageType);
    if (found != m_spaces.end())
        return found->second;
    ColorSpacePtr space;
    const int code = m_document->GetColorSpace(imageType);
    switch (code) {
    case kColorSpaceNotSet:
        throw CMyException(E_UNEXPECTED,
                           QStringLiteral("Image type %1 has no colour space set in the job").arg(imageType));
    case kColorSpaceNone:
        return nullptr; // asked again next time
    case kColorSpaceStoredProfile: {
        // The reader can be a local because Profile takes the bytes in its constructor and keeps
        // no reference to it.
        ColorProfile::DocumentProfileReader reader(*m_document, imageType);
        space = MakeProfileSpace(std::make_shared<ColorProfile::Profile>(
                reader, QStringLiteral("the profile of image type %1").arg(imageType)));
        break;
    }
    default:
        // A code outside 1 to 9 throws here, before anything is stored.
        space = GetWorkingSpace(code);
    }
    m_spaces[imageType] = space;
    return space;
}

// Does not depend on the job, so it survives the clearing below.
ColorSpacePtr DocumentIcmCache::srgbSpace() {
    if (!m_srgb)
        m_srgb = GetWorkingSpace(kWorkingSpaceSrgb);
    return m_srgb;
}

void DocumentIcmCache::fileClosed() {
    // Spaces already handed out stay valid, as their holders share ownership.
    m_spaces.clear();
}

void DocumentIcmCache::icmChanged() {
    m_spaces.clear();
}

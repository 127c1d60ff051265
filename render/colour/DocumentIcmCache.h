#pragma once
// The colour spaces of a job's image types, kept until the job is closed or
// its colour settings change. One per document, a child of it, found
// through the document's property "DocumentIcmCache"; used by the thread
// that owns the document.
#include "render/colour/ColorSpace.h"

#include <QObject>

#include <map>

class CTheDocument;

class DocumentIcmCache : public QObject {
    Q_OBJECT

public:
    // The document's cache, made on first use.
    static DocumentIcmCache* ForDocument(CTheDocument* document);

    // The colour space of an image type: a working space, the profile stored
    // in the job, or empty for "none" (asked again each time). A type whose
    // colour space is not set throws CMyException E_UNEXPECTED.
    ColorSpacePtr getDocumentSpace(int imageType);
    // The space of images without a type: sRGB.
    ColorSpacePtr srgbSpace();

public slots:
    void fileClosed();
    void icmChanged();

private:
    explicit DocumentIcmCache(CTheDocument* document);

    CTheDocument* m_document;
    std::map<int, ColorSpacePtr> m_spaces;
    ColorSpacePtr m_srgb;
};

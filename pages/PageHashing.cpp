// The feeders of page hashes: a page kind's GetHash digests its own data and
// the subjects, folders and images it shows through these.
#include "base/errors/Exception.h"
#include "base/archive/VariantChange.h"
#include "document/TheDocument.h"
#include "document/details/DetailFields.h"
#include "document/images/BitmapRoutines.h"
#include "document/images/ImageCache.h"
#include "document/images/ImageRecord.h"
#include "platform/ComError.h"
#include "pages/ContentKeys.h"
#include "pages/FinalImages.h"

namespace {

// Separators and the two mirror flags go in as one raw byte, so a mirror flag adds a byte of value
// 0 or 1, not a digit.
void Md5Byte(Md5Context& context, char byte) {
    context.Update(&byte, 1);
}

void Md5Latin1(Md5Context& context, const QString& text) {
    const QByteArray bytes = text.toLatin1();
    context.Update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

// Walks the field list, not the values, so the order of the fields is part of the hash. A field
// named Size holding 8 goes in as Size, a comma, 8 and a semicolon; renaming a field changes the
// hash even when its value stays the same.
void CPage::HashDetails(Md5Context& context, const DetailsFields& fields, const DetailsValues& values) {
    for (int i = 0; i < fields.GetCount(); ++i) {
        const DetailField& field = fields.GetAt(i);
        Md5Text(context, field.Name);
        Md5Byte(context, ',');
        VARIANT text;
        // A value with no text form ends the hash with an exception. The context has already taken
        // the field's name and comma by then, so the caller can't go on to use it.
        if (!VariantChangeType(values.Lookup(field.Key), VT_BSTR, text))
            throw ComError(DISP_E_TYPEMISMATCH);
        Md5Text(context, text.bstrVal);
        Md5Byte(context, ';');
    }
}

void CPage::HashItem(Md5Context& context, const QString& subjectKey) {
    // A missing document, an empty key and a key that is no subject all feed a single zero. The
    // slot still counts in the digest that way, and a lookup for an unknown subject is never made.
    if (!m_document || subjectKey.isEmpty() || !m_document->IsSubject(subjectKey)) {
        Md5Int32(context, 0);
        return;
    }
    HashDetails(context, m_document->GetItemDetailFields(), m_document->GetSubjectDetails(subjectKey));
}

void CPage::HashFolder(Md5Context& context, const QString& folderKey) {
    if (!m_document || folderKey.isEmpty() || !m_document->IsFolder(folderKey)) {
        Md5Int32(context, 0);
        return;
    }
    // The name goes in ahead of the details, so renaming a folder changes the hash even when its
    // details stay as they were.
    Md5Text(context, m_document->GetFolderName(folderKey));
    Md5Byte(context, ',');
    HashDetails(context, m_document->GetFolderDetailFields(), m_document->GetFolderDetails(folderKey));
}

void CPage::HashImage(Md5Context& context, const QString& imageKey) {
    if (!m_document || !m_document->IsImage(imageKey)) {
        Md5Int32(context, 0);
        return;
    }
    const ImageAdjustments adjustments = m_document->GetImageAdjustments(imageKey);
    Md5Int32(context, adjustments.Rotation);
    Md5Byte(context, adjustments.MirrorHorizontally ? 1 : 0);
    Md5Byte(context, adjustments.MirrorVertically ? 1 : 0);
    Md5Int32(context, m_document->GetImageRotation(imageKey));
    const ImageCropScale crop = m_document->GetImageCropScale(imageKey, QString());
    Md5Double(context, crop.X);
    Md5Double(context, crop.Y);
    Md5Double(context, crop.Scale);
    const ImageColorCorrection correction = m_document->GetImageColorCorrection(imageKey);
    for (int value : {correction.Red, correction.Green, correction.Blue, correction.Intensity, correction.Saturation,
                      correction.Contrast})
        Md5Int32(context, value);
    const ImageCacheParams processing = m_document->GetImageChromaKey(imageKey);
    // The profile and rectangles count only while the processing is switched on and uses method 1.
    // In other cases one dash stands in, so editing unused settings leaves the hash alone.
    if (processing.IsSwitchedOn() && processing.Method == 1) {
        context.Update(processing.Profile.constData(), static_cast<std::size_t>(processing.Profile.size()));
        Md5Latin1(context, ImageCacheParams::FormatRects(processing.Opaque));
        Md5Latin1(context, ImageCacheParams::FormatRects(processing.Garbage));
    } else {
        Md5Byte(context, '-');
    }
    HashDetails(context, m_document->GetImageDetailFields(), m_document->GetImageDetails(imageKey));
}

// The entry count goes in first: two modes feed 2, then two pairs. An empty map still feeds its
// zero, although the result is false.
bool CPage::HashFinalImageModes(Md5Context& context) {
    const FinalImages::ModeMap& modes = FinalImageState().Modes();
    Md5Int32(context, static_cast<std::int32_t>(modes.size()));
    for (const auto& entry : modes) {
        Md5Int32(context, entry.first);
        Md5Int32(context, entry.second);
    }
    return !modes.empty();
}

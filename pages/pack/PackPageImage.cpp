/*
 * Builds the answers for a package page that shows a single job image. A text question goes
 * through GetValue, which asks a chain of sources and stops at the first that answers; a picture
 * question goes through GetHolderValue, which needs the build context in m_current and picks the
 * view, the bare image or a framing template. Both call Resolve first, because the image's folder
 * found by FindKeys decides which sources and pictures are available. The source objects and the
 * extra values are made at first need and kept for later questions.
 */
#include "pages/pack/PackPageImage.h"

#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/FieldExpander.h"
#include "document/fields/FolderInfoSource.h"
#include "document/fields/ImageInfoSource.h"
#include "pages/ContentKeys.h"
#include "templates/Designs.h"
#include "pages/pack/HolderFill.h"

namespace {

// A missing image leaves the result untouched and reports no answer, so callers can pass on a null
// image without testing it.
bool AnswerImage(VARIANT& result, const std::shared_ptr<pmvImage::IImage>& image) {
    if (!image)
        return false;
    result = VARIANT::FromUnknown(image);
    return true;
}

} // namespace

CPackPageImage::CPackPageImage(CTheDocument* document, const QString& imageKey, const QString& backgroundKey,
                               const ObjectRef& owner, const PackPose& pose, const CPacks::PackRecord& pack,
                               const CPacks::PlateLayoutRecord& plate, int purpose)
    : CPackPage_(document, owner, pack, plate, purpose) {
    m_imageKey = imageKey;
    m_backgroundKey = backgroundKey;
    m_pose = pose.pose;
    m_view = pose.view;
}

CPackPageImage::CPackPageImage(CTheDocument* document, const QString& imageKey, const ObjectRef& owner,
                               const PackPose& pose, const CPacks::PackRecord& pack,
                               const CPacks::PlateLayoutRecord& plate, int purpose)
    : CPackPageImage(document, imageKey, QString(), owner, pose, pack, plate, purpose) {}

CPackPageImage::CPackPageImage(CTheDocument* document, const QString& queuePageId, int purpose)
    : CPackPageImage(document, document->GetSharedQueuePage(queuePageId), purpose) {}

CPackPageImage::CPackPageImage(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose)
    : CPackPage_(document, std::move(record), purpose) {
    m_imageKey = m_record->Object.key;
}

CPackPageImage::~CPackPageImage() = default;

void CPackPageImage::FindKeys() {
    m_folderKey = GetDocument()->GetImageFolder(m_imageKey);
    if (!m_imageKey.isEmpty())
        m_usedImages.insert(m_imageKey);
}

QByteArray CPackPageImage::GetHash() {
    Resolve();
    Md5Context context;
    Md5Prefix(context, "packpageimage/");
    HashPackFields(context);
    const char comma = ',';
    for (const QString* text : {&m_imageKey, &m_view, &m_backgroundKey}) {
        Md5Text(context, *text);
        context.Update(&comma, 1);
    }
    return Md5Finish(context);
}

ObjectRef CPackPageImage::GetOwner() {
    if (m_owner.kind != ObjectKindNone && !m_owner.key.isEmpty())
        return m_owner;
    return {ObjectKindImage, m_imageKey};
}

QString CPackPageImage::GetCaption() {
    CTheDocument* document = GetDocument();
    QString name = document->GetImageDisplayName(m_imageKey);
    // An image without a name of its own is shown by its number, for example "#12" with no colon,
    // while a named one becomes "Portrait:".
    if (name == document->GetEmptyImageDisplayName())
        name = QStringLiteral("#%1").arg(document->GetImageNumber(m_imageKey));
    else
        name += QLatin1Char(':');
    return PackPageCaption(name, *m_pack, *m_plate);
}

bool CPackPageImage::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    Resolve();
    if (CPackPage_::GetValue(object, field, flags, result, kind))
        return true;
    CTheDocument* document = GetDocument();
    if (!document)
        return false;
    if (!m_imageSource)
        m_imageSource = std::make_unique<CImageInfoSource>(document, m_imageKey);
    if (m_imageSource->GetValue(object, field, flags, result, kind))
        return true;
    if (!m_folderKey.isEmpty()) {
        if (!m_folderSource)
            m_folderSource = std::make_unique<CFolderInfoSource>(document, m_folderKey);
        if (m_folderSource->GetValue(object, field, flags, result, kind))
            return true;
    }
    // The flag, not the contents, tells that the values were read, so an image with no extra
    // values is not looked up again.
    if (!m_detailsLoaded) {
        m_detailFields = document->GetImageDetailFields();
        m_detailValues = document->GetImageExtras(m_imageKey);
        m_detailsLoaded = true;
    }
    // A named object narrows the search: after the document, "image" and "pack" are decided by
    // their own lookup, and a false from there is final instead of leading to the unnamed sources
    // below.
    if (object && !object->isEmpty()) {
        if (document->GetValue(object, field, flags, result, kind))
            return true;
        if (IsObjectName(object, "image"))
            return GetImageValue(field, result, kind);
        if (IsObjectName(object, "pack"))
            return GetLayoutValue(field, result, kind);
        return CPage::GetValue(object, field, flags, result, kind);
    }
    // Without an object, the extra values come before the document's general fields, so a value
    // stored for this image hides a document field of the same name.
    if (document->GetFieldValue(DetailsRecord(m_detailFields, m_detailValues), field, flags, result, kind))
        return true;
    if (IsFieldName(field, "name") && kind == FieldKindText) {
        // The name is joined from its parts after the extra values gave no direct answer for
        // "name"; without a first name the last name stands alone, with no leading space.
        const QString first = GetFirstNameValue(m_detailFields, m_detailValues);
        const QString last = GetLastNameValue(m_detailFields, m_detailValues);
        return AnswerText(result, first.isEmpty() ? last : first + QLatin1Char(' ') + last);
    }
    return document->GetValue(nullptr, field, flags, result, kind) || GetImageValue(field, result, kind) ||
           GetLayoutValue(field, result, kind) || GetRelativeValue(nullptr, field, flags, result, kind) ||
           CPage::GetValue(nullptr, field, flags, result, kind);
}

bool CPackPageImage::GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field,
                                    int flags, VARIANT& result, int kind) {
    Resolve();
    CTheDocument* document = GetDocument();
    if (!document)
        return false;
    if (kind != FieldKindHolder)
        return GetValue(object, field, flags, result, kind);
    if (!m_current)
        return false;
    BuildContext& context = *m_current;
    if ((!object || object->isEmpty()) && IsFieldName(field, "folder")) {
        if (m_folderKey.isEmpty())
            return false;
        const QString imageKey = document->GetFolderOwnImage(m_folderKey);
        if (imageKey.isEmpty())
            return false;
        // The image is recorded before the listing test, so a listing pass still notes that it is
        // used while loading nothing.
        m_usedImages.insert(imageKey);
        if (context.listing)
            return false;
        return AnswerImage(result, LoadHolderImage(imageKey, QString(), QString(), context.kind));
    }
    // Other named holders are asked as fields with the holder kind; the unnamed holder goes on to
    // the image fill.
    if (!field.isEmpty())
        return GetValue(object, field, flags, result, FieldKindHolder);
    if (context.listing)
        return false;
    return AnswerImage(result, FillImageHolder(context, properties, flags));
}

CPackPage_::ImageRef CPackPageImage::FillImageHolder(BuildContext& context, const HolderProperties& properties,
                                                     int flags) {
    QString viewName;
    QString viewCode;
    ChooseView(properties, viewName, viewCode);
    // While rendering, the view is taken with its background, and the fill and background
    // properties are not read.
    if (context.rendering)
        return GetViewImage(context, viewName, true);
    // The background stays when "no-background" is missing or 0; a value of 1 drops it. The choice
    // matters for the bitmap fill alone.
    const bool withBackground = !properties.contains(QStringLiteral("no-background")) ||
                                HolderProperty(properties, QStringLiteral("no-background"), VT_I2).iVal == 0;
    const int fill = properties.contains(QStringLiteral("fill"))
                             ? HolderProperty(properties, QStringLiteral("fill"), VT_I2).iVal
                             : 0;
    if (fill == kFillBitmap)
        return GetViewImage(context, viewName, withBackground);
    if (fill == kFillTemplate)
        return FramedByItem(context, properties, viewName, flags);
    return GetBaseImage(context);
}

CPackPage_::ImageRef CPackPageImage::FramedByItem(BuildContext& context, const HolderProperties& properties,
                                                  const QString& viewName, int flags) {
    const ImageRef image = GetViewImage(context, viewName, true);
    if (!image || !properties.contains(QStringLiteral("item")))
        return nullptr;
    QString name = HolderProperty(properties, QStringLiteral("item"), VT_BSTR).bstrVal;
    const auto stored = context.embeddedImages.find(name);
    if (stored != context.embeddedImages.end())
        return stored->second;
    CDesignCatalog& plates = DesignSets().Plates();
    // The name is tried as written first, and fields are expanded when the catalog does not know
    // it, so the name of an existing template is taken literally.
    if (!plates.Contains(name))
        name = ExpandFields(*this, name);
    if (!plates.Contains(name))
        return nullptr;
    const bool final = (flags & FieldFlagFullResolution) != 0;
    // The size of the view image selects the frame's orientation: 600 by 400 asks for the
    // landscape frame, while 400 by 600 or a square 500 by 500 asks for the other.
    const pmvImage::MeasuredSize size = image->size();
    const ImageRef frame = plates.GetOrientedVersionImage(name, size.width > size.height, final);
    RenderEmbedded(context, frame, name, final);
    context.embeddedImages[name] = frame;
    AddEmbeddedDesign(name);
    return frame;
}

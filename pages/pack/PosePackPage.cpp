/*
 * Answers the texts and holder pictures of a package page. GetValue tries a fixed chain of sources
 * for a field. GetHolderValue sends other kinds than holders there, holders with a field name to
 * FillNamedHolder and the rest to FillImageHolder, which picks pose and view and may go on to
 * FramedHolder to render a template around the picture. Holders need m_current set, since loaded
 * and rendered images are kept in that build context. While a frame is rendered, m_imageKey,
 * m_pose and m_view describe the holder instead of the page, and FillImageHolder puts them back.
 */
#include "pages/pack/PosePackPage.h"

#include "base/TextUtils.h"
#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/FieldExpander.h"
#include "pages/ContentKeys.h"
#include "templates/Designs.h"
#include "pages/pack/HolderFill.h"

#include <QScopeGuard>

// FillImageHolder answers this pose itself with m_imageKey, but only if the object's pose set
// contains the star, because that test comes first. Other pose texts go to ResolvePose.
const QString CPosePackPage::kCurrentPose = QStringLiteral("*");
const QString CPosePackPage::kFolderPose = QStringLiteral("{folder}");

namespace {

// What "fill" asks of an image holder; absent is kFillAbsent.
bool AnswerPoseImage(VARIANT& result, const std::shared_ptr<pmvImage::IImage>& image) {
    // On false the result is left as it was, so the caller must not read an image from it.
    if (!image)
        return false;
    result = VARIANT::FromUnknown(image);
    return true;
}

// Decides which orientation of a template is asked for. The comparison is strict, so a square
// picture counts as not wider, and so does a missing one.
bool IsPoseWider(const std::shared_ptr<pmvImage::IImage>& image) {
    if (!image)
        return false;
    const pmvImage::MeasuredSize size = image->size();
    return size.width > size.height;
}

// The next non-empty entry of a TAB list; empty once the list is used up.
QString NextListEntry(QString& list) {
    // Each call shortens the caller's list, so repeated calls walk through it. From "9\t\t5" the
    // calls give "9", then "5" with the blank entry skipped, then an empty text.
    while (true) {
        const QString entry = TrimSpaces(NextCsvField(list, QLatin1Char('\t')));
        if (!entry.isEmpty() || list.isEmpty())
            return entry;
    }
}

} // namespace

std::map<int, PoseSet>& CPosePackPage::Poses() {
    // The flag, not the map's content, tells whether the search was made, so an object without
    // poses is not searched again.
    if (!m_posesFound) {
        Resolve();
        m_poses = FindPoses();
        m_posesFound = true;
    }
    return m_poses;
}

void CPosePackPage::HashPoses(Md5Context& context) {
    const char comma = ',';
    const char semicolon = ';';
    // Kind and count go in before the poses, and each kind ends with a semicolon, so that lists of
    // neighbouring kinds do not run together. A kind 2 with poses 5 and 9 feeds 2, comma, 2, then
    // "5," and "9," and the semicolon.
    for (const auto& entry : Poses()) {
        Md5Int32(context, entry.first);
        context.Update(&comma, 1);
        Md5Int32(context, static_cast<std::int32_t>(entry.second.size()));
        for (const QString& pose : entry.second) {
            Md5Text(context, pose);
            context.Update(&comma, 1);
        }
        context.Update(&semicolon, 1);
    }
}

// No value means "not my label" and lets GetValue try its other sources, while false ends the
// search there. With object "Mother" and field "FirstName" the label is "Mother" and "FirstName"
// is asked of the object found; with the field "Mother" alone the label is that field and the
// asked field is empty.
std::optional<bool> CPosePackPage::AskLabelled(const QString* object, const QString& field, int flags, VARIANT& result,
                                               int kind, const LabelledObjects& labelled) {
    const bool byObject = object && !object->isEmpty();
    const QString label = byObject ? *object : field;
    if (label.isEmpty())
        return std::nullopt;
    const IdList found = labelled.find(label);
    if (found.size() != 1)
        return std::nullopt;
    const QString asked = byObject ? field : QString();
    if (kind != FieldKindHolder)
        return labelled.source(found.first())->GetValue(nullptr, asked, flags, result, kind);
    if (!asked.isEmpty() && !IsFieldName(asked, "image"))
        return false;
    const QString imageKey = labelled.primaryImage(found.first());
    if (imageKey.isEmpty())
        return false;
    // Noted before loading, so the picture counts as used even if it can't be loaded.
    m_usedImages.insert(imageKey);
    const bool final = (flags & FieldFlagFullResolution) != 0;
    const ImageRef image =
            LoadHolderImage(imageKey, ViewCode(m_view), QString(), final ? PageImageFinal : PageImagePreview);
    if (!image)
        return false;
    image->resetPlacement();
    result = VARIANT::FromUnknown(image);
    return true;
}

// Call this while m_imageKey, m_pose and m_view still describe the holder. After FillImageHolder
// has restored them, two holders with different pictures would no longer differ by these parts.
void CPosePackPage::SetEmbeddedKey(const BuildContext& context, pmvImage::IImage& image, const QString& slot) {
    // The page, the holder's place and the picture, pose and view it was
    // filled with name the filled template; without a key of its own its
    // content would be digested, pictures and all, whenever a key is asked.
    Md5Context digest;
    Md5Prefix(digest, "packembedded/");
    // The kind takes part so that the same template filled for preview and for final output gets
    // different keys.
    Md5Int32(digest, context.kind);
    for (const QString& text : {QString::fromLatin1(GetHash().toHex()), slot, m_imageKey, m_pose, m_view})
        Md5Text(digest, text + QLatin1Char(','));
    image.setKey(Md5Finish(digest));
}

// The name as written is tried first, so fields are expanded only when the catalogue has no
// template of exactly that name.
QString CPosePackPage::ResolveTemplateName(const QString& name) {
    CDesignCatalog& plates = DesignSets().Plates();
    if (plates.Contains(name))
        return name;
    const QString expanded = ExpandFields(*this, name);
    return plates.Contains(expanded) ? expanded : QString();
}

// ---------------------------------------------------------------------------
// Texts

bool CPosePackPage::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    Resolve();
    if (CPackPage_::GetValue(object, field, flags, result, kind))
        return true;
    CTheDocument* document = GetDocument();
    if (!document)
        return false;
    // An engaged answer ends the search even when it is false; only an empty one goes on to the
    // sources below.
    if (const std::optional<bool> answer = AskObjectSources(object, field, flags, result, kind))
        return *answer;
    // A field with an object name ends within this block, so it is not looked up among the page's
    // details.
    if (object && !object->isEmpty()) {
        if (document->GetValue(object, field, flags, result, kind))
            return true;
        if (IsObjectName(object, "image"))
            return GetImageValue(field, result, kind);
        if (IsObjectName(object, "pack"))
            return GetLayoutValue(field, result, kind);
        if (IsObjectName(object, "customer"))
            return GetCustomerValue(field, result, kind);
        return CPage::GetValue(object, field, flags, result, kind);
    }
    // These names come before the details, so a detail field called "pose" or "view" can't hide
    // them. While FramedHolder renders a template they give the holder's pose and view, because
    // m_pose and m_view are changed for that time.
    if (kind == FieldKindText) {
        if (IsFieldName(field, "pose"))
            return AnswerText(result, m_pose);
        if (IsFieldName(field, "view"))
            return AnswerText(result, m_view);
        if (IsFieldName(field, "owner") || IsFieldName(field, "customer"))
            return AnswerText(result, document->GetObjectText(GetOwner()));
    }
    // Details are loaded by the first field that no earlier source answered, and once per page.
    if (!m_detailsLoaded) {
        LoadDetails();
        m_detailsLoaded = true;
    }
    // The order is the precedence: the first source that answers wins, and the later ones are not
    // asked.
    return document->GetFieldValue(DetailsRecord(m_detailFields, m_detailValues), field, flags, result, kind) ||
           document->GetValue(nullptr, field, flags, result, kind) || GetImageValue(field, result, kind) ||
           GetLayoutValue(field, result, kind) || GetRelativeValue(nullptr, field, flags, result, kind) ||
           CPage::GetValue(nullptr, field, flags, result, kind);
}

// ---------------------------------------------------------------------------
// Holders

bool CPosePackPage::GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field,
                                   int flags, VARIANT& result, int kind) {
    Resolve();
    if (!GetDocument())
        return false;
    if (kind != FieldKindHolder)
        return GetValue(object, field, flags, result, kind);
    const bool final = (flags & FieldFlagFullResolution) != 0;
    // Without a build context there is nowhere to keep the images, so a holder gets no answer.
    if (!m_current)
        return false;
    BuildContext& context = *m_current;
    if (!field.isEmpty())
        return FillNamedHolder(context, object, field, flags, result, final);
    return AnswerPoseImage(result, FillImageHolder(context, properties, final));
}

bool CPosePackPage::FillNamedHolder(BuildContext& context, const QString* object, const QString& field, int flags,
                                    VARIANT& result, bool final) {
    QString imageKey;
    // A name the page kind claims is settled here: with an empty picture key the holder stays
    // empty, and no template of the same name is tried.
    if ((!object || object->isEmpty()) && NamedHolderImage(field, imageKey)) {
        if (imageKey.isEmpty() || context.listing)
            return false;
        const ImageRef image = LoadHolderImage(imageKey, QString(), NamedHolderBackground(), context.kind);
        m_usedImages.insert(imageKey);
        return AnswerPoseImage(result, image);
    }
    if (GetValue(object, field, flags, result, FieldKindHolder))
        return true;
    if (object && !object->isEmpty())
        return false;
    const QString name = ResolveTemplateName(field);
    // A template whose holder names the template itself would be rendered without end; one that is
    // already being rendered is therefore refused.
    if (name.isEmpty() || context.templatesRendering.count(name) != 0)
        return false;
    const bool horizontal = IsPoseWider(GetViewImage(context, QString(), true));
    const ImageRef image = DesignSets().Plates().GetOrientedVersionImage(name, horizontal, final);
    RenderEmbedded(context, image, name, final);
    SetEmbeddedKey(context, *image, field);
    context.embeddedImages[field] = image;
    AddEmbeddedDesign(name);
    return AnswerPoseImage(result, image);
}

CPackPage_::ImageRef CPosePackPage::FillImageHolder(BuildContext& context, const HolderProperties& properties,
                                                    bool final) {
    const bool hasFill = properties.contains(QStringLiteral("fill"));
    const int fill = hasFill ? HolderProperty(properties, QStringLiteral("fill"), VT_I4).lVal : kFillAbsent;
    const int objectKind = PoseObjectKind(fill);

    // Whatever the holder turns, it is put back before the answer.
    const ImageRef savedBase = context.baseImage;
    const QString savedImage = m_imageKey;
    const QString savedPose = m_pose;
    const QString savedView = m_view;
    auto restore = qScopeGuard([&] {
        context.baseImage = savedBase;
        m_imageKey = savedImage;
        m_pose = savedPose;
        m_view = savedView;
    });

    const bool noBackground = properties.contains(QStringLiteral("no-background")) &&
                              HolderProperty(properties, QStringLiteral("no-background"), VT_I2).iVal != 0;

    const bool hasPoses = properties.contains(QStringLiteral("poses"));
    QString holderPose;
    QString chosen;
    if (hasPoses) {
        QString list = HolderProperty(properties, QStringLiteral("poses"), VT_BSTR).bstrVal;
        const PoseSet& poses = Poses()[objectKind];
        auto& resolved = m_chosen[objectKind];
        // Stops at the first pose that gives a picture. For "9\t5" and an object that has only
        // pose 5, the 9 is skipped and 5 is resolved. A pose found in m_chosen with an empty key
        // was tried before without success, so the loop moves on to the next entry.
        while (chosen.isEmpty()) {
            holderPose = NextListEntry(list);
            if (holderPose.isEmpty())
                break;
            if (poses.count(holderPose) == 0)
                continue;
            const auto known = resolved.find(holderPose);
            if (known != resolved.end()) {
                chosen = known->second;
                continue;
            }
            chosen = holderPose == kCurrentPose ? m_imageKey : ResolvePose(objectKind, holderPose);
            if (!chosen.isEmpty())
                m_usedImages.insert(chosen);
            resolved[holderPose] = chosen;
        }
        if (chosen.isEmpty())
            holderPose.clear();
    }
    // A listing pass ends here, after the pose loop, because that loop has already noted the
    // chosen picture in m_usedImages; no image needs to be loaded.
    if (context.listing)
        return nullptr;

    QString viewName;
    QString viewCode;
    ChooseView(properties, viewName, viewCode);

    QString objectImage;
    if (ObjectFillImage(fill, holderPose, hasPoses, objectImage)) {
        // The page's picture key is changed only until the return, when the scope guard puts it
        // back.
        m_imageKey = objectImage;
        if (m_imageKey.isEmpty())
            return nullptr;
        return LoadImage(context.kind, m_imageKey, viewCode, m_backgroundKey);
    }

    QString holderKey;
    // An empty key marks a holder that is not steered. Pose "5" with view "Sepia" gives
    // "5\tSepia\t+", and a holder that only drops the background gives "\t\t-".
    if (hasPoses || !viewName.isEmpty() || noBackground)
        holderKey = holderPose + QLatin1Char('\t') + viewName + QLatin1Char('\t') +
                    (noBackground ? QStringLiteral("-") : QStringLiteral("+"));
    // A failed load is stored too, as a null image, so it is not repeated. A holder with "poses"
    // loads what was chosen, even an empty key, and does not fall back to the page's picture.
    if (!holderKey.isEmpty() && context.holderImages.find(holderKey) == context.holderImages.end())
        context.holderImages[holderKey] =
                LoadHolderImage(hasPoses ? chosen : m_imageKey, viewCode,
                                noBackground ? QString::fromLatin1(kNoBackground) : m_backgroundKey, context.kind);
    const bool plateFraming =
            PlateFramesSteeredHolders() && !holderKey.isEmpty() && !context.rendering && !m_plate->Name.isEmpty();

    // While a template is being filled its holders get the bare picture; framing them again here
    // would nest frames.
    if (context.rendering)
        return holderKey.isEmpty() ? GetViewImage(context, QString(), true) : context.holderImages[holderKey];
    const int answerFill =
            ReadsFillAsShort() && hasFill ? HolderProperty(properties, QStringLiteral("fill"), VT_I2).iVal : fill;
    if (answerFill == kFillAbsent || (answerFill == kFillPlate && holderKey.isEmpty()))
        return GetBaseImage(context);
    // Past this point the holder is steered or has a fill other than absent, plate and bitmap.
    if (answerFill == kFillBitmap && holderKey.isEmpty())
        return GetViewImage(context, QString(), true);
    return FramedHolder(context, properties, answerFill, holderKey, holderPose, objectKind, viewName, plateFraming,
                        final);
}

CPackPage_::ImageRef CPosePackPage::FramedHolder(BuildContext& context, const HolderProperties& properties, int fill,
                                                 const QString& holderKey, const QString& holderPose, int objectKind,
                                                 const QString& viewName, bool plateFraming, bool final) {
    // Looks up with find, because operator[] would leave an empty entry that FillImageHolder would
    // take for a failed load.
    const auto held = [&]() -> ImageRef {
        const auto found = context.holderImages.find(holderKey);
        return found == context.holderImages.end() ? nullptr : found->second;
    };
    QString frameName;
    bool takeHeld = false;
    if (fill == kFillTemplate) {
        if (properties.contains(QStringLiteral("item")))
            frameName = HolderProperty(properties, QStringLiteral("item"), VT_BSTR).bstrVal;
    } else if (fill == kFillPlate) {
        frameName = m_plate->Name;
        takeHeld = frameName.isEmpty();
    } else {
        takeHeld = true;
    }
    if (plateFraming)
        frameName = m_plate->Name;
    if (takeHeld) {
        if (const ImageRef image = held())
            return image;
    }
    if (frameName.isEmpty())
        return nullptr;

    // The holder key is part of the cache key, so one template is rendered separately for each
    // combination of pose, view and background, as "Gold\t5\tSepia\t+".
    const QString frameKey = frameName + QLatin1Char('\t') + holderKey;
    const auto embedded = context.embeddedImages.find(frameKey);
    if (embedded != context.embeddedImages.end())
        return embedded->second;

    // The main images the page's turned picture gives are forgotten after.
    const ImageMap savedMain = context.mainWithBackground;
    auto restore = qScopeGuard([&] { context.mainWithBackground = savedMain; });
    ImageRef framed;
    if (holderKey.isEmpty()) {
        framed = GetViewImage(context, QString(), true);
    } else {
        // Fields in the template now answer for the holder's picture. The guard in
        // FillImageHolder, not the one above, undoes these changes.
        if (!holderPose.isEmpty()) {
            m_pose = holderPose;
            m_imageKey = m_chosen[objectKind][holderPose];
        }
        if (!viewName.isEmpty())
            m_view = viewName;
        framed = held();
        // The holder's picture is the page's own while the frame is filled.
        context.mainWithBackground.insert(QString(), framed);
        // Entered under the empty name and under the view's name, so that a lookup by either finds
        // the holder's picture.
        context.mainWithBackground.insert(m_view, framed);
    }
    // Resolved after pose and view were changed, so fields in the template's name expand to the
    // holder's values.
    const QString name = ResolveTemplateName(frameName);
    if (name.isEmpty() || context.templatesRendering.count(name) != 0)
        return nullptr;
    const ImageRef image = DesignSets().Plates().GetOrientedVersionImage(name, IsPoseWider(framed), final);
    RenderEmbedded(context, image, name, final);
    SetEmbeddedKey(context, *image, frameKey);
    // Only a finished rendering is cached; the early returns above are tried again for the next
    // holder.
    context.embeddedImages[frameKey] = image;
    AddEmbeddedDesign(name);
    return image;
}

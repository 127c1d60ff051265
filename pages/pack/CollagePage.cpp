/*
 * Turns a shown object and a list of objects into image keys, loads the pictures and fills a pack
 * layout with them. The constructors store and check the objects; Resolve finds the keys later,
 * once, and has to run before anything reads them. GetImage loads the pictures of one image kind,
 * picks the layout and passes it to RenderPageItems together with the page, which answers for the
 * holes and texts through GetHolderValue and GetValue. m_current tells those answers which kind's
 * pictures to use. Text fields go through a chain of sources in a fixed order, and the first that
 * answers wins.
 */
#include "pages/pack/CollagePage.h"

#include "base/options/Options.h"
#include "document/TheDocument.h"
#include "document/fields/CollageInfoSource.h"
#include "document/fields/FamilyInfoSource.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/FolderInfoSource.h"
#include "document/fields/ImageInfoSource.h"
#include "document/fields/ItemInfoSource.h"
#include "pages/ContentKeys.h"
#include "pages/pack/FamilyMemberOrder.h"
#include "render/PageItems.h"
#include "templates/Designs.h"
#include "templates/PackImages.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

constexpr char kInvalidObjectType[] = "Invalid object type in CPacksPageCollage::idImage()";

// "fill" values of holes that show the shown object's picture for a pose.
constexpr int kFillFolderPose = 3;
constexpr int kFillFamilyPose = 4;
// Used for a hole without "fill". It equals neither value above, so such a hole goes on to the
// ordinary rules.
constexpr int kNoFill = -1;

bool IsPackObject(const QString* object) {
    return object && object->compare(QLatin1String("pack"), Qt::CaseInsensitive) == 0;
}

// Whether ImageOf can answer for the object (possibly with no picture).
bool IsPictureObject(const ObjectRef& object) {
    // These kinds must match the switch in ImageOf: a kind accepted here but unknown there would
    // throw only when the page is resolved. Other kinds pass with an empty key, because ImageOf
    // returns no picture before it looks at the kind.
    switch (object.kind) {
    case ObjectKindNone:
    case ObjectKindFolder:
    case ObjectKindSubject:
    case ObjectKindFamily:
    case ObjectKindImage:
        return true;
    default:
        return object.key.isEmpty();
    }
}

// The number after a leading "#": its leading integer, 0 when none.
int NumberAfterSign(const QString& object) {
    // "#12" gives 12; a bare "#" gives 0, which NumberedSource takes as the shown object.
    return LeadingInteger(object.mid(1));
}

} // namespace

QString CollageNumberText(int number) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    QString text;
    // Unsigned, so that a negative number also ends the loop and gives valid digits: with 32 bits,
    // -1 becomes "3VVVVVV".
    auto value = static_cast<unsigned>(number);
    while (value != 0) {
        // The lowest digit comes out first, hence the prepend: 100 gives 4, then 3, so "34".
        text.prepend(QLatin1Char(digits[value % 32]));
        value /= 32;
    }
    return text;
}

// ---------------------------------------------------------------------------
// Construction

CPacksPageCollage::CPacksPageCollage(CTheDocument* document, const QString& queuePageId)
    : CPacksPageCollage(document, *document->GetSharedQueuePage(queuePageId)) {}

CPacksPageCollage::CPacksPageCollage(CTheDocument* document, const QueuePageRecord& record) : CPage(document) {
    m_shown = record.Object;
    m_pose = record.Pose;
    m_objects = record.Content;
    // Only marks the list for sorting. Resolve does the work, so making a page from a record needs
    // no family lookup.
    m_sortMembers = true;
    m_number = CollageNumberText(record.PageIdNumber);
    const CPacks* packs = document->GetPacks();
    // An empty name skips the search and passes -1 on, just as for the plate layout below.
    m_pack = packs->KeepPack(record.Layout.isEmpty() ? -1 : packs->FindPack(PackRef{-1, record.Layout}));
    m_plate = packs->KeepPlateLayout(record.Item.isEmpty() ? -1 : packs->FindPlateLayout(PackRef{-1, record.Item}));
    m_owner = record.Owner;
    // Comes after the fields it reads are set. When it throws, the constructor fails and no page
    // exists.
    CheckObjects();
}

// Leaves m_sortMembers false and m_pose empty: the objects keep the caller's order, and the shown
// object gives its primary picture.
CPacksPageCollage::CPacksPageCollage(CTheDocument* document, const ObjectRef& shown, const QueuePageContent& objects,
                                     int collageNumber, const ObjectRef& owner, const CPacks::PackRecord& pack,
                                     const CPacks::PlateLayoutRecord& plate, int purpose)
    : CPage(document), m_purpose(purpose), m_shown(shown), m_objects(objects),
      m_number(CollageNumberText(collageNumber)), m_owner(owner), m_pack(pack), m_plate(plate) {
    CheckObjects();
}

CPacksPageCollage::~CPacksPageCollage() = default;

// Judges by kind and key alone, without asking the document. The kind of the list is tested once
// per key, so an empty list passes whatever its kind. Refusing here keeps ImageOf from throwing
// later, in the middle of Resolve.
void CPacksPageCollage::CheckObjects() {
    bool pictures = IsPictureObject(m_shown);
    for (const QString& key : m_objects.keys)
        pictures = pictures && IsPictureObject(ObjectRef(m_objects.kind, key));
    if (!pictures)
        throw std::invalid_argument(kInvalidObjectType);
}

// The members are sorted before Init, because Init builds m_imageKeys in the order of
// m_objects.keys. m_resolved is set last, so a lookup that throws leaves the page unresolved and
// the next call tries again.
void CPacksPageCollage::Resolve() {
    if (m_resolved)
        return;
    CTheDocument* document = GetDocument();
    m_mainImage = ImageOf(m_shown, m_pose);
    if (m_sortMembers) {
        // The family to sort by is the shown one or, with nothing shown, the one that all listed
        // subjects belong to.
        QString family;
        if (m_shown.kind == ObjectKindFamily) {
            family = m_shown.key;
        } else if (m_shown.kind == ObjectKindNone && m_objects.kind == ObjectKindSubject && !m_objects.keys.isEmpty()) {
            family = document->GetSubjectFamilyWithoutSet(m_objects.keys.front());
            for (const QString& subject : m_objects.keys)
                if (document->GetSubjectFamilyWithoutSet(subject) != family) {
                    // One subject of another family is enough to give up sorting: with families
                    // F1, F1, F2 the record's order stays.
                    family.clear();
                    break;
                }
        }
        if (!family.isEmpty())
            SortFamilyMembers(*document, family, m_objects.keys);
        // Cleared before Init, so a retry after a failure there does not sort again.
        m_sortMembers = false;
    }
    Init();
    m_resolved = true;
}

void CPacksPageCollage::Init() {
    // An object without a picture still gets an entry, an empty one, so that m_imageKeys[i]
    // belongs to m_objects.keys[i].
    m_imageKeys.clear();
    m_commonFolder.clear();
    for (const QString& key : m_objects.keys)
        m_imageKeys << ImageOf(ObjectRef(m_objects.kind, key), QString());
    // A flag is needed because an empty m_commonFolder can also mean that the first picture has no
    // folder. Folders "" and "A" must count as different, not as a late start with "A".
    bool first = true;
    for (const QString& key : m_imageKeys) {
        // Objects without a picture have no say in the common folder.
        if (key.isEmpty())
            continue;
        const QString folder = GetDocument()->GetImageFolder(key);
        if (first) {
            m_commonFolder = folder;
            first = false;
        } else if (folder != m_commonFolder) {
            m_commonFolder.clear();
            break;
        }
    }
    // m_usedImages is inherited. Empty keys are kept out of it, since they name no picture.
    if (!m_mainImage.isEmpty())
        m_usedImages.insert(m_mainImage);
    for (const QString& key : m_imageKeys)
        if (!key.isEmpty())
            m_usedImages.insert(key);
}

QString CPacksPageCollage::ImageOf(const ObjectRef& object, const QString& pose) {
    // Tested before the kind, so an empty key means no picture even for a kind the switch would
    // refuse. A pose without a picture does not fall back to the primary one here; callers that
    // want a fallback do it themselves, as GetHolderValue does.
    if (object.kind == ObjectKindNone || object.key.isEmpty())
        return QString();
    CTheDocument* document = GetDocument();
    switch (object.kind) {
    case ObjectKindFolder:
        return pose.isEmpty() ? document->GetFolderPrimaryImage(object.key)
                              : document->GetFolderImageForPose(object.key, pose);
    case ObjectKindSubject:
        return pose.isEmpty() ? document->GetSubjectPrimaryImage(object.key)
                              : document->GetSubjectImageForPose(object.key, pose);
    case ObjectKindFamily:
        return pose.isEmpty() ? document->GetFamilyPrimaryImage(object.key)
                              : document->GetFamilyImageForPose(object.key, pose);
    case ObjectKindImage:
        // An image stands for itself, so the pose has no effect.
        return object.key;
    default:
        throw std::invalid_argument(kInvalidObjectType);
    }
}

// ---------------------------------------------------------------------------
// Page operations

QString CPacksPageCollage::GetCaption() {
    // The three texts are filled in by one arg call, so a "%1" inside a display name is not
    // replaced in turn.
    return QStringLiteral("%1%2: %3")
            .arg(QCoreApplication::translate("CPacksPageCollage", "Collage"), m_number, m_pack->DisplayName);
}

QString CPacksPageCollage::GetTitle() {
    return QCoreApplication::translate("CPacksPageCollage", "Collage") + m_number;
}

CCutMarks CPacksPageCollage::GetCutMarks() {
    CTemplateDesigns* designs = CTemplateDesigns::Of(GetDesigns());
    if (!designs)
        return {};
    // Looked up by the pack's name alone; the purpose plays no part, unlike in LayoutImage.
    return CPackImages(*designs).GetPackCutMarks(m_pack->Name);
}

ImageKeySet CPacksPageCollage::GetObjects() {
    // The page's pictures enter m_usedImages only in Init, so this comes before the base class
    // answers.
    Resolve();
    return CPage::GetObjects();
}

// Fills the pictures and the orientation for context.kind and leaves layout, failed and next
// alone. The lists are emptied first, so a second call on the same context does not double them.
void CPacksPageCollage::LoadImages(Context& context) {
    Resolve();
    context.images.clear();
    context.main.reset();
    context.horizontal = false;
    const bool correct = GetOptions().CorrectTemplateHolePlacement;
    if (!m_mainImage.isEmpty()) {
        if (ImageRef image = LoadHolderImage(m_mainImage, QString(), QString(), context.kind)) {
            const pmvImage::MeasuredSize size = image->size();
            // Only the shown object's picture decides the orientation: 6 by 4 is horizontal, a
            // square is not. Without such a picture it stays false, even if a folder's own picture
            // becomes the main one below.
            context.horizontal = size.width > size.height;
            if (correct)
                image->resetPlacement();
            context.main = image;
        }
    }
    for (int i = 0; i < m_imageKeys.size(); ++i) {
        // m_imageViews may be shorter than the keys; a picture beyond its end gets no view.
        const QString view = i < m_imageViews.size() ? m_imageViews[i] : QString();
        ImageRef image = LoadHolderImage(m_imageKeys[i], view, QString(), context.kind);
        // A picture that does not load leaves no gap. If the second of three fails, hole index 2
        // shows the third, while "#2" still asks for the second object.
        if (!image)
            continue;
        if (correct)
            image->resetPlacement();
        // Applies only when the shown object has no picture key. The folder's picture then takes
        // no place in the hole order, and if there are several, the last one stays.
        if (m_mainImage.isEmpty() && GetDocument()->IsFolderOwnImage(m_imageKeys[i]))
            context.main = image;
        else
            context.images.push_back(image);
    }
}

CPacksPageCollage::ImageRef CPacksPageCollage::LayoutImage(bool horizontal, bool final) {
    CTemplateDesigns* designs = CTemplateDesigns::Of(GetDesigns());
    if (!designs || m_pack->Name.isEmpty())
        return nullptr;
    CDesignCatalog& packs = designs->PackLayouts();
    const QString& name = m_pack->Name;
    if (!packs.Contains(name))
        return nullptr;
    // A version made for the purpose comes first. Where the catalogue has none, the plain layout
    // at the end serves, for the default purpose as well.
    if (m_purpose == PurposePreview && packs.HasPreviewVersion(name))
        return packs.GetPreviewImage(name, horizontal, final);
    if (m_purpose == PurposeCustomer && packs.HasCustomerVersion(name))
        return packs.GetCustomerImage(name, horizontal, final);
    if (m_purpose == PurposeCustomize && packs.HasCustomizeVersion(name))
        return packs.GetCustomizeImage(name, horizontal, final);
    // The plain layout exists in one form, so the orientation is not passed on.
    return packs.GetImage(name, final);
}

std::shared_ptr<pmvImage::IImage> CPacksPageCollage::GetImage(int kind) {
    // One context per image kind, kept with the page: a second call returns the finished layout,
    // and a failure is remembered too instead of loading the pictures again.
    std::unique_ptr<Context>& slot = m_contexts[kind];
    if (!slot) {
        slot = std::make_unique<Context>();
        slot->kind = kind;
    }
    Context& context = *slot;
    if (context.failed)
        return nullptr;
    if (!context.layout) {
        // Must come before LayoutImage, because loading the main picture sets the orientation that
        // selects the version.
        LoadImages(context);
        const bool final = kind != PageImagePreview;
        const ImageRef layout = LayoutImage(context.horizontal, final);
        if (!layout) {
            context.failed = true;
            return nullptr;
        }
        // Both are set before rendering, since GetHolderValue is called from within it: m_current
        // gives it the pictures, and next at 0 gives the first hole without "index" the first
        // picture.
        m_current = &context;
        context.next = 0;
        RenderPageItems(layout, *this, final, PageItemsTurnToHole);
        // Stored only after the holes are filled. If rendering throws, the layout stays null and
        // the next call starts over, so a half-filled page is not returned.
        context.layout = layout;
    }
    return context.layout;
}

pmvImage::MeasuredSize CPacksPageCollage::GetPageSize() {
    // A context of its own, of the preview kind, so the kept ones and m_current stay as they are.
    // The pictures are loaded just to learn the orientation.
    Context context;
    LoadImages(context);
    pmvImage::MeasuredSize size;
    // Set before the early return, so a size without designs also has its unit.
    size.units = pmvImage::UnitsInch;
    CTemplateDesigns* designs = CTemplateDesigns::Of(GetDesigns());
    if (!designs)
        return size;
    PackImageSize inches;
    // The default purpose takes the size recorded for the pack; the other purposes measure the
    // layout image itself.
    if (m_purpose == PurposeDefault) {
        CPackImages(*designs).GetPackDefaultSize(m_pack->Name, context.horizontal, inches);
    } else if (const ImageRef layout = LayoutImage(context.horizontal, false)) {
        // The size of the version drawn, which may be the other orientation.
        inches = CPackImages::GetImageSize(*layout);
    }
    size.width = inches.width;
    size.height = inches.height;
    return size;
}

QByteArray CPacksPageCollage::GetHash() {
    // The sorted keys and the found pictures go into the hash, so they must be known first.
    Resolve();
    const char comma = ',';
    Md5Context context;
    // The order of the writes and the separators are part of the value: moving, adding or dropping
    // one changes the hash of pages whose content is the same.
    Md5Prefix(context, "packpagecollage/");
    Md5Int32(context, m_owner.kind);
    Md5Text(context, m_owner.key);
    context.Update(&comma, 1);
    Md5Int32(context, m_purpose);
    context.Update(&comma, 1);
    Md5Text(context, m_commonFolder);
    context.Update(&comma, 1);
    Md5Int32(context, m_shown.kind);
    Md5Text(context, m_shown.key);
    Md5Int32(context, m_objects.kind);
    Md5Int32(context, m_objects.keys.size());
    // The count before the list and the comma after each key keep lists apart: "a", "bc" gives
    // "a,bc," and "ab", "c" gives "ab,c,".
    for (const QString& key : m_objects.keys) {
        Md5Text(context, key);
        context.Update(&comma, 1);
    }
    Md5Text(context, m_mainImage);
    Md5Text(context, m_pose);
    Md5Int32(context, m_imageKeys.size());
    for (const QString& key : m_imageKeys) {
        Md5Text(context, key);
        context.Update(&comma, 1);
    }
    Md5Text(context, m_extraText);
    Md5Int32(context, m_imageViews.size());
    for (const QString& view : m_imageViews) {
        Md5Text(context, view);
        context.Update(&comma, 1);
    }
    return Md5Finish(context);
}

// ---------------------------------------------------------------------------
// Fields

CInfoSource* CPacksPageCollage::ObjectSource(const ObjectRef& object) {
    // Kind and key together, since a folder and a subject may have the same key. The map owns the
    // source, and callers get a plain pointer that they must not delete.
    const auto key = std::make_pair(object.kind, object.key);
    const auto found = m_objectSources.find(key);
    if (found != m_objectSources.end())
        return found->second.get();
    CTheDocument* document = GetDocument();
    std::shared_ptr<CInfoSource> source;
    switch (object.kind) {
    case ObjectKindFolder:
        source = std::make_shared<CFolderInfoSource>(document, object.key);
        break;
    case ObjectKindSubject:
        source = std::make_shared<CItemInfoSource>(document, object.key);
        break;
    case ObjectKindFamily:
        source = std::make_shared<CFamilyInfoSource>(document, object.key);
        break;
    case ObjectKindImage:
        source = std::make_shared<CImageInfoSource>(document, object.key);
        break;
    default:
        // Also the answer for an object of kind none, so callers have to test for null. Nothing is
        // stored in the map.
        return nullptr;
    }
    m_objectSources[key] = source;
    return source.get();
}

CInfoSource* CPacksPageCollage::NumberedSource(const QString& object) {
    // Numbers count from 1, with 0 for the shown object: of three objects, "#3" is keys[2] and
    // "#4" has no source.
    const int n = NumberAfterSign(object);
    if (n < 0 || n > m_objects.keys.size())
        return nullptr;
    if (n == 0)
        return ObjectSource(m_shown);
    return ObjectSource(ObjectRef(m_objects.kind, m_objects.keys[n - 1]));
}

bool CPacksPageCollage::PackValue(const QString& field, VARIANT& result, int kind) {
    if (kind != FieldKindText)
        return false;
    // The layout's name comes from m_pack, the design's from m_plate; each can be asked by two
    // names.
    if (IsFieldName(field, "layout") || IsFieldName(field, "packlayout"))
        return AnswerText(result, m_pack->DisplayName);
    if (IsFieldName(field, "design") || IsFieldName(field, "packdesign"))
        return AnswerText(result, m_plate->DisplayName);
    return false;
}

bool CPacksPageCollage::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    Resolve();
    // An optional field is offered to the base class first. If that fails, the whole chain follows
    // and ends at the base class again.
    if ((flags & FieldFlagOptional) && CPage::GetValue(object, field, flags, result, kind))
        return true;
    CTheDocument* document = GetDocument();
    if (!document)
        return false;
    // Asked before the other sources, for named objects and "#n" too, so what it answers hides the
    // same field further down.
    CCollageInfoSource collage(document, m_imageKeys);
    if (collage.GetValue(object, field, flags, result, kind))
        return true;
    // Only when the pictures share a folder; with pictures from folders A and B this step is
    // skipped.
    if (!m_commonFolder.isEmpty()) {
        CFolderInfoSource folder(document, m_commonFolder);
        if (folder.GetValue(object, field, flags, result, kind))
            return true;
    }
    if (object) {
        if (object->startsWith(QLatin1Char('#'))) {
            // A numbered object ends the chain: if its source has no answer, neither the document
            // nor the base class is tried.
            CInfoSource* source = NumberedSource(*object);
            return source && source->GetValue(nullptr, field, flags, result, kind);
        }
        if (document->GetValue(object, field, flags, result, kind))
            return true;
        // Comes after the document, whose own answer for "pack" would win, and also ends the
        // chain.
        if (IsPackObject(object))
            return PackValue(field, result, kind);
    } else {
        // Without an object the order is the details record, the document, the pack and then the
        // owner, so the owner only fills in what the others leave open.
        if (document->GetFieldValue(DetailsRecord(), field, flags, result, kind))
            return true;
        if (document->GetValue(nullptr, field, flags, result, kind))
            return true;
        if (PackValue(field, result, kind))
            return true;
        if (CInfoSource* owner = ObjectSource(m_owner))
            if (owner->GetValue(nullptr, field, flags, result, kind))
                return true;
    }
    return CPage::GetValue(object, field, flags, result, kind);
}

bool CPacksPageCollage::AnswerImage(const QString& imageKey, VARIANT& result) {
    // The image kind is known only once GetImage has set m_current. Before that no picture can be
    // given.
    if (!m_current)
        return false;
    const ImageRef image = LoadHolderImage(imageKey, QString(), QString(), m_current->kind);
    if (!image)
        return false;
    result = VARIANT::FromUnknown(image);
    return true;
}

bool CPacksPageCollage::GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field,
                                       int flags, VARIANT& result, int kind) {
    Resolve();
    CTheDocument* document = GetDocument();
    if (!document)
        return false;
    // Only holes are handled below; text and other kinds take the ordinary chain.
    if (kind != FieldKindHolder)
        return GetValue(object, field, flags, result, kind);
    Context* context = m_current;
    if (object && object->startsWith(QLatin1Char('#'))) {
        CInfoSource* source = NumberedSource(*object);
        return source && source->GetValue(nullptr, field, flags, result, FieldKindHolder);
    }
    if (object) {
        // An object named without a field falls through to the image hole rules at the end.
        if (!field.isEmpty())
            return GetValue(object, field, flags, result, FieldKindHolder);
    } else {
        const int fill = properties.contains(QStringLiteral("fill"))
                                 ? HolderProperty(properties, QStringLiteral("fill"), VT_I4).lVal
                                 : kNoFill;
        // "fill" counts only if the shown object is of the matching kind. A family pose hole on a
        // folder's page is treated like a hole without it.
        const bool familyPose = fill == kFillFamilyPose && m_shown.kind == ObjectKindFamily;
        const bool folderPose = fill == kFillFolderPose && m_shown.kind == ObjectKindFolder;
        if (familyPose || folderPose) {
            QString imageKey;
            if (properties.contains(QStringLiteral("poses"))) {
                QString list = HolderProperty(properties, QStringLiteral("poses"), VT_BSTR).bstrVal;
                // NextCsvField takes the field off the list, which is what ends the loop. For
                // "\tA\tB" the empty entry is skipped, A is tried, and B only if A has no picture.
                while (imageKey.isEmpty() && !list.isEmpty()) {
                    const QString pose = TrimSpaces(NextCsvField(list, QLatin1Char('\t')));
                    if (pose.isEmpty())
                        continue;
                    imageKey = familyPose ? document->GetFamilyImageForPose(m_shown.key, pose)
                                          : document->GetFolderImageForPose(m_shown.key, pose);
                }
            }
            // No pose given or none with a picture: the shown object's picture is used. The hole
            // is settled here either way and does not take one from the hole order.
            if (imageKey.isEmpty())
                imageKey = m_mainImage;
            return AnswerImage(imageKey, result);
        }
        // Shows the common folder's own picture. Without a common folder or such a picture the
        // hole stays unanswered and does not move on to the next picture.
        if (IsFieldName(field, "folder")) {
            if (m_commonFolder.isEmpty())
                return false;
            const QString imageKey = document->GetFolderOwnImage(m_commonFolder);
            return !imageKey.isEmpty() && AnswerImage(imageKey, result);
        }
        if (!field.isEmpty())
            return GetValue(nullptr, field, flags, result, FieldKindHolder);
    }
    // An image hole: by "index", else the next picture.
    if (!context)
        return false;
    ImageRef image;
    if (properties.contains(QStringLiteral("index"))) {
        const QString index = HolderProperty(properties, QStringLiteral("index"), VT_BSTR).bstrVal;
        if (index.trimmed().compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) {
            image = context->main;
        } else {
            // Counts from 1: "2" is images[1]. Text without a number gives 0 and is refused, like
            // a number past the end.
            const int n = LeadingInteger(index);
            if (n < 1 || n > static_cast<int>(context->images.size()))
                return false;
            image = context->images[static_cast<std::size_t>(n - 1)];
        }
    } else {
        // Only holes without "index" move the counter. With pictures A and B, holes without index,
        // with index 2 and without index get A, B and B.
        const int n = context->next++;
        if (n < 0 || n >= static_cast<int>(context->images.size()))
            return false;
        image = context->images[static_cast<std::size_t>(n)];
    }
    // Only "main" can be null here, since LoadImages puts no null into images.
    if (!image)
        return false;
    result = VARIANT::FromUnknown(image);
    return true;
}

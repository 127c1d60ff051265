/*
 * Fills a package page for one family. The family key is the starting point: FindKeys derives the
 * home folder and the page's picture from it, and the base asks for this through Resolve. After
 * that the pose, fill and named-holder methods answer with image keys, while AskObjectSources
 * answers fields. Of the methods here only GetHash calls Resolve itself, so the others that read
 * the folder or image key count on the keys having been found before.
 */
#include "pages/pack/PackPageFamily.h"

#include "document/TheDocument.h"
#include "document/fields/FamilyInfoSource.h"
#include "document/fields/FieldAnswers.h"
#include "pages/ContentKeys.h"
#include "pages/pack/HolderFill.h"

CPackPageFamily::CPackPageFamily(CTheDocument* document, const QString& familyKey, const ObjectRef& owner,
                                 const QString& imageKey, const QString& backgroundKey, const CPacks::PackRecord& pack,
                                 const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose)
    : CPosePackPage(document, owner, pack, plate, purpose), m_family(familyKey) {
    m_backgroundKey = backgroundKey;
    m_pageTexts = pageTexts;
    // A given picture wins over any lookup in FindKeys, even when its key is empty, since a flag
    // and not the key records that it was given.
    GivePicture(imageKey);
}

CPackPageFamily::CPackPageFamily(CTheDocument* document, const QString& familyKey, const ObjectRef& owner,
                                 const PackPose& pose, const QString& backgroundKey, const CPacks::PackRecord& pack,
                                 const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose)
    : CPosePackPage(document, owner, pack, plate, purpose), m_family(familyKey) {
    // No picture is given here, so FindKeys chooses one from the pose.
    m_pose = pose.pose;
    m_view = pose.view;
    m_backgroundKey = backgroundKey;
    m_pageTexts = pageTexts;
}

CPackPageFamily::CPackPageFamily(CTheDocument* document, const QString& queuePageId, int purpose)
    : CPackPageFamily(document, document->GetSharedQueuePage(queuePageId), purpose) {}

CPackPageFamily::CPackPageFamily(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose)
    : CPosePackPage(document, std::move(record), purpose) {
    // The record pointer was moved to the base, so the family key is read from m_record and set in
    // the body.
    m_family = m_record->Object.key;
    TakeRecordContents();
}

CPackPageFamily::~CPackPageFamily() = default;

void CPackPageFamily::FindKeys() {
    CTheDocument* document = GetDocument();
    // The folder comes first because the folder pose below looks up its picture by this key.
    m_folderKey = document->GetFamilyHomeFolder(m_family);
    if (m_imageGiven)
        m_imageKey = m_givenImage;
    else if (m_pose.isEmpty())
        m_imageKey = document->GetFamilyPrimaryImage(m_family);
    else if (m_pose == kFolderPose)
        m_imageKey = document->GetFolderPrimaryImage(m_folderKey);
    else
        m_imageKey = document->GetFamilyImageForPose(m_family, m_pose);
    // An empty key stands for no picture and must not join the used images.
    if (!m_imageKey.isEmpty())
        m_usedImages.insert(m_imageKey);
}

std::map<int, PoseSet> CPackPageFamily::FindPoses() {
    CTheDocument* document = GetDocument();
    // The folder's poses are looked up by m_folderKey, so the keys must be found before this runs.
    return {{ObjectKindFamily, document->GetFamilyPoses(m_family)},
            {ObjectKindFolder, document->GetFolderPoses(m_folderKey)}};
}

QByteArray CPackPageFamily::GetHash() {
    // Without this the digest would be taken over image and folder keys not yet found, and the
    // same page would hash differently later.
    Resolve();
    Md5Context context;
    Md5Prefix(context, "packpagefamily/");
    HashPackFields(context);
    const char comma = ',';
    // The comma ends each text, so that family "ab" with image "c" differs from "a" with "bc".
    // Changing the order or the set of texts changes every digest.
    for (const QString* text : {&m_family, &m_imageKey, &m_view, &m_backgroundKey, &m_folderKey}) {
        Md5Text(context, *text);
        context.Update(&comma, 1);
    }
    HashPoses(context);
    return Md5Finish(context);
}

// An owner counts only with both a kind and a key; otherwise the family owns its own page.
ObjectRef CPackPageFamily::GetOwner() {
    if (m_owner.kind != ObjectKindNone && !m_owner.key.isEmpty())
        return m_owner;
    return {ObjectKindFamily, m_family};
}

QString CPackPageFamily::GetCaption() {
    return PackPageCaption(GetDocument()->GetFamilyDisplayName(m_family) + QLatin1Char(':'), *m_pack, *m_plate);
}

int CPackPageFamily::PoseObjectKind(int fill) const {
    // The kinds returned here must match the keys of the map FindPoses fills.
    return fill == kFillFolderImage ? ObjectKindFolder : ObjectKindFamily;
}

QString CPackPageFamily::ResolvePose(int objectKind, const QString& pose) {
    CTheDocument* document = GetDocument();
    // Tested before the object kind, so the folder pose means the home folder's primary image for
    // family and folder holders alike. The folder is looked up afresh, so this branch does not
    // need m_folderKey.
    if (pose == kFolderPose)
        return document->GetFolderPrimaryImage(document->GetFamilyHomeFolder(m_family));
    if (objectKind == ObjectKindFolder)
        return document->GetFolderImageForPose(m_folderKey, pose);
    return document->GetFamilyImageForPose(m_family, pose);
}

// True means the fill is handled here, even if the key comes back empty; false leaves it to the
// caller. For a family fill the holder's own pose wins. Without one, hasPoses gives an empty key,
// and only otherwise is the page's picture used.
bool CPackPageFamily::ObjectFillImage(int fill, const QString& holderPose, bool hasPoses, QString& imageKey) {
    CTheDocument* document = GetDocument();
    if (fill == kFillFamilyImage) {
        if (!holderPose.isEmpty())
            imageKey = document->GetFamilyImageForPose(m_family, holderPose);
        else if (hasPoses)
            imageKey.clear();
        else
            imageKey = m_imageKey;
        return true;
    }
    if (fill == kFillFolderImage) {
        imageKey = holderPose.isEmpty() ? document->GetFolderPrimaryImage(m_folderKey)
                                        : document->GetFolderImageForPose(m_folderKey, holderPose);
        return true;
    }
    return false;
}

// These names give the primary image, whatever pose or picture the page itself was made with.
bool CPackPageFamily::NamedHolderImage(const QString& field, QString& imageKey) {
    if (IsFieldName(field, "folder")) {
        imageKey = GetDocument()->GetFolderPrimaryImage(m_folderKey);
        return true;
    }
    if (IsFieldName(field, "family")) {
        imageKey = GetDocument()->GetFamilyPrimaryImage(m_family);
        return true;
    }
    return false;
}

std::optional<bool> CPackPageFamily::AskObjectSources(const QString* object, const QString& field, int flags,
                                                      VARIANT& result, int kind) {
    CTheDocument* document = GetDocument();
    // Sources are kept by picture key, so a changed m_imageKey gets a source of its own. The
    // reference points into the map, which is how the new source below is stored.
    std::shared_ptr<CFamilyInfoSource>& source = m_sources[m_imageKey];
    if (!source)
        source = std::make_shared<CFamilyInfoSource>(document, m_family, m_imageKey);
    if (source->GetValue(object, field, flags, result, kind))
        return true;
    // Reached only for fields the family's own source did not know. Labels are searched within the
    // home folder if there is one, else among all families. The lambdas capture locals by
    // reference, so they must not be kept beyond this call.
    return AskLabelled(object, field, flags, result, kind,
                       {[&](const QString& label) {
                            return m_folderKey.isEmpty() ? document->FindFamiliesByLabel(label)
                                                         : document->FindFamiliesByLabelInFolder(m_folderKey, label);
                        },
                        [&](const QString& id) { return std::make_unique<CFamilyInfoSource>(document, id); },
                        [&](const QString& id) { return document->GetFamilyPrimaryImage(id); }});
}

void CPackPageFamily::LoadDetails() {
    m_detailFields = GetDocument()->GetFamilyDetailFields();
    m_detailValues = GetDocument()->GetFamilyDetails(m_family);
}

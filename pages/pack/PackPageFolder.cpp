/*
 * Supplies what the shared pose page needs to show one folder: the page's picture, the pictures of
 * its holders, the owner, the caption and the texts. The page starts from a folder key with a
 * picture or a pose, or from a queue record whose object key becomes the folder. FindKeys turns
 * that start into m_imageKey, which the hash, the fill picture and the lookup of the text source
 * then read; GetHash calls Resolve first so that the key is settled.
 */
#include "pages/pack/PackPageFolder.h"

#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/FolderInfoSource.h"
#include "pages/ContentKeys.h"
#include "pages/pack/HolderFill.h"

CPackPageFolder::CPackPageFolder(CTheDocument* document, const QString& folderKey, const ObjectRef& owner,
                                 const QString& imageKey, const QString& backgroundKey, const CPacks::PackRecord& pack,
                                 const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose)
    : CPosePackPage(document, owner, pack, plate, purpose), m_folder(folderKey) {
    m_backgroundKey = backgroundKey;
    m_pageTexts = pageTexts;
    GivePicture(imageKey);
}

CPackPageFolder::CPackPageFolder(CTheDocument* document, const QString& folderKey, const ObjectRef& owner,
                                 const PackPose& pose, const QString& backgroundKey, const CPacks::PackRecord& pack,
                                 const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose)
    : CPosePackPage(document, owner, pack, plate, purpose), m_folder(folderKey) {
    m_pose = pose.pose;
    m_view = pose.view;
    m_backgroundKey = backgroundKey;
    m_pageTexts = pageTexts;
}

CPackPageFolder::CPackPageFolder(CTheDocument* document, const QString& queuePageId, int purpose)
    : CPackPageFolder(document, document->GetSharedQueuePage(queuePageId), purpose) {}

CPackPageFolder::CPackPageFolder(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose)
    : CPosePackPage(document, std::move(record), purpose) {
    // The key is taken from m_record because the parameter has already been moved into the base
    // class.
    m_folder = m_record->Object.key;
    TakeRecordContents();
}

CPackPageFolder::~CPackPageFolder() = default;

void CPackPageFolder::FindKeys() {
    CTheDocument* document = GetDocument();
    // A given picture wins over the pose, and an empty pose means the folder's primary picture.
    if (m_imageGiven)
        m_imageKey = m_givenImage;
    else if (m_pose.isEmpty())
        m_imageKey = document->GetFolderPrimaryImage(m_folder);
    else
        m_imageKey = document->GetFolderImageForPose(m_folder, m_pose);
    if (!m_imageKey.isEmpty())
        m_usedImages.insert(m_imageKey);
}

std::map<int, PoseSet> CPackPageFolder::FindPoses() {
    return {{ObjectKindFolder, GetDocument()->GetFolderPoses(m_folder)}};
}

QByteArray CPackPageFolder::GetHash() {
    Resolve();
    Md5Context context;
    Md5Prefix(context, "packpagefolder/");
    HashPackFields(context);
    // The comma after each text keeps the boundaries visible: folder "1" with picture "23" gives
    // "1,23,", while "12" with "3" gives "12,3,". An empty text still leaves its comma.
    const char comma = ',';
    for (const QString* text : {&m_folder, &m_imageKey, &m_view, &m_backgroundKey}) {
        Md5Text(context, *text);
        context.Update(&comma, 1);
    }
    HashPoses(context);
    return Md5Finish(context);
}

ObjectRef CPackPageFolder::GetOwner() {
    // A kind without a key, or a key without a kind, does not count as an owner; the folder itself
    // then stands in.
    if (m_owner.kind != ObjectKindNone && !m_owner.key.isEmpty())
        return m_owner;
    return {ObjectKindFolder, m_folder};
}

QString CPackPageFolder::GetCaption() {
    return PackPageCaption(GetDocument()->GetFolderDisplayName(m_folder) + QLatin1Char(':'), *m_pack, *m_plate);
}

QString CPackPageFolder::ResolvePose(int, const QString& pose) {
    return GetDocument()->GetFolderImageForPose(m_folder, pose);
}

bool CPackPageFolder::ObjectFillImage(int fill, const QString& holderPose, bool hasPoses, QString& imageKey) {
    if (fill != kFillFolderImage)
        return false;
    // A pose found for the holder comes first. When there are poses but none was chosen, the key
    // is emptied and the fill still counts as handled, so the page's own picture is not used in
    // its place.
    if (!holderPose.isEmpty())
        imageKey = GetDocument()->GetFolderImageForPose(m_folder, holderPose);
    else if (hasPoses)
        imageKey.clear();
    else
        imageKey = m_imageKey;
    return true;
}

bool CPackPageFolder::NamedHolderImage(const QString& field, QString& imageKey) {
    if (!IsFieldName(field, "folder"))
        return false;
    imageKey = GetDocument()->GetFolderPrimaryImage(m_folder);
    return true;
}

std::optional<bool> CPackPageFolder::AskObjectSources(const QString* object, const QString& field, int flags,
                                                      VARIANT& result, int kind) {
    // The reference into the map lets a newly made source stay there for the next question about
    // the same picture.
    std::shared_ptr<CFolderInfoSource>& source = m_sources[m_imageKey];
    if (!source)
        source = std::make_shared<CFolderInfoSource>(GetDocument(), m_folder);
    if (source->GetValue(object, field, flags, result, kind))
        return true;
    return std::nullopt;
}

void CPackPageFolder::LoadDetails() {
    m_detailFields = GetDocument()->GetFolderDetailFields();
    m_detailValues = GetDocument()->GetFolderDetails(m_folder);
}

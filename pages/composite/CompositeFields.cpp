// The composite page's fields: subjects named by a label or relationship,
// the page's folder and its parents, the job, the composite's name; the
// pictures put into holders; and the sources of one subject and of a names
// list.
#include "pages/composite/CompositePage.h"

#include "base/archive/Md5.h"
#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/ItemInfoSource.h"
#include "document/images/OnError.h"
#include "pages/ContentKeys.h"
#include "pages/HolderImageParts.h"

namespace {

bool WantsFinal(int flags) {
    return (flags & FieldFlagFullResolution) != 0;
}

} // namespace

// Runs once, from GetValue. The loaded flag is set last, so a lookup that throws leaves the
// details to be fetched again by the next question.
void CCompositePage::LoadDetails() {
    if (m_detailsLoaded)
        return;
    CTheDocument& document = *GetDocument();
    // Only a page with exactly one folder gets a single folder here. With none or several the
    // folder's record is not read, and the folder answers below test for the empty name.
    if (m_objects.Folders.size() == 1)
        m_singleFolder = m_objects.Folders.first();
    if (!m_singleFolder.isEmpty())
        m_folderDetails = DetailsRecord(document.GetFolderDetailFields(), document.GetFolderDetails(m_singleFolder));
    m_jobDetails = DetailsRecord(document.GetFileDetailFields(), document.GetJobDetails());
    m_detailsLoaded = true;
}

bool CCompositePage::FolderChainValue(const QString& field, int flags, VARIANT& result, int kind) {
    return AskFolderChain(*GetDocument(), m_singleFolder, field, flags, result, kind);
}

// Asks the sources from the nearest to the widest. A named object goes to a label, then to the
// folder, folder chain or job, then to the base page. A bare field tries labels, the page's own
// texts and pictures, the folder chain, the job and the document before the base page.
bool CCompositePage::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    // An optional field asks the base page first. If that fails the search goes on as usual, and
    // may come back to the base page at its end.
    if ((flags & FieldFlagOptional) && CPage::GetValue(object, field, flags, result, kind))
        return true;
    CTheDocument* document = GetDocument();
    if (!document)
        return false;
    LoadDetails();
    bool answered = false;
    if (object) {
        // A true return means that the label named one subject, while "answered" tells whether
        // that subject had the field. A matched label without a value thus ends the search with
        // false, and a label spelled like "folder" wins over the folder itself.
        if (GetLabeledValue(*object, field, flags, result, kind, answered))
            return answered;
        if (IsObjectName(object, "folder"))
            return document->GetFieldValue(m_folderDetails, field, flags, result, kind);
        if (IsObjectName(object, "folders"))
            return FolderChainValue(field, flags, result, kind);
        if (IsObjectName(object, "file"))
            return document->GetFieldValue(m_jobDetails, field, flags, result, kind);
        return CPage::GetValue(object, field, flags, result, kind);
    }
    // Without an object the field itself may be a label. The empty field passed on makes a holder
    // show the subject's picture.
    if (GetLabeledValue(field, QString(), flags, result, kind, answered))
        return answered;
    if (kind == FieldKindText) {
        QString text;
        if (IsFieldName(field, "name") || IsFieldName(field, "composite"))
            text = document->GetCompositeDescription(m_pageId).Description;
        else if (IsFieldName(field, "folder") && !m_singleFolder.isEmpty())
            text = document->GetFolderName(m_singleFolder);
        // An empty description or folder name is no answer, so the wider sources below still get
        // their turn.
        if (!text.isEmpty())
            return AnswerText(result, text);
    } else if (kind == FieldKindHolder && IsFieldName(field, "folder") && !m_singleFolder.isEmpty()) {
        // The page's folder settles this question: without a usable primary image the answer is
        // false, and the folder chain is not asked.
        return LoadHolderImage(document->GetFolderPrimaryImage(m_singleFolder), WantsFinal(flags), result);
    }
    if (FolderChainValue(field, flags, result, kind))
        return true;
    if (AskRecordForValue(*document, m_jobDetails, field, flags, result, kind))
        return true;
    if (document->GetValue(nullptr, field, flags, result, kind))
        return true;
    return CPage::GetValue(nullptr, field, flags, result, kind);
}

// Finds the one subject meant by a label, first among the page's own labels, then through the
// document. It returns false when there is no such single subject, and the caller then reads the
// name in another way.
bool CCompositePage::GetLabeledValue(const QString& label, const QString& field, int flags, VARIANT& result, int kind,
                                     bool& answered) {
    answered = false;
    QString subject;
    const std::shared_ptr<ObjectIdSet> labelled = FindAllNoCase(m_objects.Labels, label);
    if (labelled && !labelled->empty()) {
        // Two subjects under one label are ambiguous. The relationships are not tried then either,
        // as they could name someone other than the page's labels do.
        if (labelled->size() != 1)
            return false;
        subject = *labelled->begin();
    } else {
        CTheDocument& document = *GetDocument();
        // A relationship holds within a folder, so it is looked up only when the page has a single
        // one; otherwise the document's labels decide.
        const IdList related = m_singleFolder.isEmpty() ? document.FindSubjectsByLabel(label)
                                                        : document.FindSubjectsByRelationship(m_singleFolder, label);
        if (related.size() != 1)
            return false;
        subject = related.first();
    }
    answered = GetSubjectValue(subject, field, flags, result, kind);
    return true;
}

bool CCompositePage::GetSubjectValue(const QString& subject, const QString& field, int flags, VARIANT& result,
                                     int kind) {
    CTheDocument* document = GetDocument();
    if (kind == FieldKindHolder) {
        // The empty field comes from GetLabeledValue when a holder names nothing but a label.
        if (field.isEmpty() || IsFieldName(field, "image")) {
            const QString image = m_imagePose.isEmpty() ? document->GetSubjectPrimaryImage(subject)
                                                        : document->GetSubjectImageForPose(subject, m_imagePose);
            return LoadHolderImage(image, WantsFinal(flags), result);
        }
        if (IsFieldName(field, "folder") && !m_singleFolder.isEmpty())
            return LoadHolderImage(document->GetFolderPrimaryImage(m_singleFolder), WantsFinal(flags), result);
    }
    return CItemInfoSource(document, subject).GetValue(nullptr, field, flags, result, kind);
}

// The result is written only on success; an empty key or a missing picture returns false and
// leaves it untouched. A missing mask or background does not stop the load.
bool CCompositePage::LoadHolderImage(const QString& imageKey, bool final, VARIANT& result) {
    if (imageKey.isEmpty())
        return false;
    // Recorded before loading, so an image whose picture then fails to load still counts as used
    // by the page.
    m_usedImages.insert(imageKey);
    CTheDocument& document = *GetDocument();
    std::shared_ptr<pmvImage::Dib> picture, mask, background;
    if (final) {
        picture = GetPageImage(imageKey);
        if (!picture)
            return false;
        mask = document.GetImageMaskBitmap(imageKey, true);
        if (!m_version.NoImageBackground) {
            OnErrorAbortRetryIgnore ask;
            background = document.GetImageBackgroundImage(imageKey, ask);
        }
    } else {
        picture = document.GetImageBitmap(imageKey, int(ImageBitmapForm::Keyed));
        if (!picture)
            return false;
        mask = document.GetImageMaskBitmap(imageKey, false);
        if (!m_version.NoImageBackground)
            background = document.GetImageBackgroundBitmap(imageKey);
    }
    const pmvImage::BitmapImageParameters crop = CropParameters(document.GetImageCropScale(imageKey, QString()));
    const std::shared_ptr<pmvImage::IImage> image = pmvImage::CreateImageFromBitmap(picture, mask, background, crop);
    image->setNamedValue(QLatin1String(kIcmTransformName), VARIANT::FromI4(document.GetImageType(imageKey)));
    image->setFlag(0);
    Md5Context context;
    Md5Prefix(context, "image/");
    Md5Text(context, imageKey);
    Md5Int32(context, 0);
    // The final flag is part of the key, so the preview and the full picture of one image are
    // never taken for each other.
    Md5Int32(context, final ? 1 : 0);
    image->setKey(Md5Finish(context));
    result = VARIANT::FromUnknown(image);
    return true;
}

// ---------------------------------------------------------------------------
// One subject, then the page

CCompositePage::CPageItemInfoSource::CPageItemInfoSource(CInfoSource* page, CTheDocument* document,
                                                         const QString& subject)
    : m_page(page), m_item(std::make_unique<CItemInfoSource>(document, subject)) {}

CCompositePage::CPageItemInfoSource::~CPageItemInfoSource() = default;

// The subject answers first and the page fills the gaps. The page may be null, and then a field
// unknown to the subject fails.
bool CCompositePage::CPageItemInfoSource::GetValue(const QString* object, const QString& field, int flags,
                                                   VARIANT& result, int kind) {
    if (m_item->GetValue(object, field, flags, result, kind))
        return true;
    return m_page && m_page->GetValue(object, field, flags, result, kind);
}

// ---------------------------------------------------------------------------
// The subjects of a names list

CCompositePage::CMultipleItemsInfoSource::CMultipleItemsInfoSource(CCompositePage* page,
                                                                   const std::vector<QString>* subjects,
                                                                   const QStringList* rowNames)
    : m_page(page), m_subjects(subjects), m_rowNames(rowNames), m_current(subjects->size()) {}

CCompositePage::CMultipleItemsInfoSource::~CMultipleItemsInfoSource() = default;

// The list's size stands both for "before the first" and "past the last" entry; NextItem wraps
// from it to index 0. The row count is not touched.
void CCompositePage::CMultipleItemsInfoSource::ResetIteration() {
    m_current = m_subjects->size();
}

// An empty entry or the end of the list raises the row. With the entries "", A, B, "", C the row
// rises at index 0, at index 3 and once more at the end, where false is returned.
bool CCompositePage::CMultipleItemsInfoSource::NextItem() {
    const std::size_t end = m_subjects->size();
    m_current = m_current >= end ? 0 : m_current + 1;
    if (m_current >= end || (*m_subjects)[m_current].isEmpty())
        ++m_row;
    // The last subject's source goes first, so that at an empty entry or the end GetValue turns to
    // the page instead of the subject before.
    m_item.reset();
    if (m_current >= end)
        return false;
    const QString& subject = (*m_subjects)[m_current];
    if (!subject.isEmpty())
        m_item = std::make_unique<CItemInfoSource>(m_page->GetDocument(), subject);
    return true;
}

// Also true before the first step and after the last, when there is no current entry.
bool CCompositePage::CMultipleItemsInfoSource::IsCurrentEmpty() {
    return m_current >= m_subjects->size() || (*m_subjects)[m_current].isEmpty();
}

// A missing list of names or a row outside it gives an empty name.
QString CCompositePage::CMultipleItemsInfoSource::GetCurrentRowName() {
    return m_rowNames && m_row >= 0 && m_row < m_rowNames->size() ? m_rowNames->at(m_row) : QString();
}

// Drops only the subject's source; position and row stay, and fields are answered by the page from
// here on.
void CCompositePage::CMultipleItemsInfoSource::EndIteration() {
    m_item.reset();
}

// While a subject is current it alone answers: a field it lacks fails and does not fall back to
// the page, unlike in CPageItemInfoSource.
bool CCompositePage::CMultipleItemsInfoSource::GetValue(const QString* object, const QString& field, int flags,
                                                        VARIANT& result, int kind) {
    if (m_item)
        return m_item->GetValue(object, field, flags, result, kind);
    return m_page->GetValue(object, field, flags, result, kind);
}

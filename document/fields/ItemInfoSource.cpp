#include "document/fields/ItemInfoSource.h"

#include "document/TheDocument.h"
#include "document/fields/FamilyInfoSource.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/FolderInfoSource.h"

CItemInfoSource::CItemInfoSource(CTheDocument* document, QString subjectId, QString imageId)
    : m_document(document), m_subjectId(std::move(subjectId)), m_imageId(std::move(imageId)), m_primaryImage(false) {}

CItemInfoSource::CItemInfoSource(CTheDocument* document, QString subjectId)
    : m_document(document), m_subjectId(std::move(subjectId)), m_primaryImage(true) {}

void CItemInfoSource::Load() {
    if (m_loaded)
        return;
    m_loaded = true;
    m_isSubject = m_document->IsSubject(m_subjectId);
    if (!m_isSubject)
        return;
    m_folderId = m_document->GetSubjectHomeFolder(m_subjectId);
    m_familyId = m_document->GetSubjectFamilyWithoutSet(m_subjectId);
    m_subject = DetailsRecord(m_document->GetItemDetailFields(), m_document->GetSubjectDetails(m_subjectId));
    if (m_document->IsFolder(m_folderId))
        m_folder = DetailsRecord(m_document->GetFolderDetailFields(), m_document->GetFolderDetails(m_folderId));
    if (m_document->IsFamily(m_familyId))
        m_family = DetailsRecord(m_document->GetFamilyDetailFields(), m_document->GetFamilyDetails(m_familyId));
    m_file = DetailsRecord(m_document->GetFileDetailFields(), m_document->GetJobDetails());
}

const QString& CItemInfoSource::ImageId() {
    if (m_primaryImage) {
        m_primaryImage = false;
        m_imageId = m_document->GetSubjectPrimaryImage(m_subjectId);
    }
    return m_imageId;
}

bool CItemInfoSource::ObjectField(const QString& object, const QString& field, int flags, VARIANT& result, int kind) {
    if (IsFieldName(object, "folder")) {
        if (m_document->GetFieldValue(m_folder, field, flags, result, kind))
            return true;
        return !m_folderId.isEmpty() &&
               CFolderInfoSource(m_document, m_folderId).GetValue(nullptr, field, flags, result, kind);
    }
    if (IsFieldName(object, "family")) {
        if (m_document->GetFieldValue(m_family, field, flags, result, kind))
            return true;
        return CFamilyInfoSource(m_document, m_familyId).GetValue(nullptr, field, flags, result, kind);
    }
    if (IsFieldName(object, "file"))
        return m_document->GetFieldValue(m_file, field, flags, result, kind);
    return false;
}

bool CItemInfoSource::TextField(const QString& field, VARIANT& result) {
    QString text;
    if (IsFieldName(field, "folder")) {
        if (!m_folderId.isEmpty())
            text = m_document->GetFolderName(m_folderId);
    } else if (IsFieldName(field, "family")) {
        if (!m_familyId.isEmpty())
            text = m_document->GetFamilyName(m_familyId);
    } else if (!ImageFieldText(*m_document, ImageId(), field, text)) {
        EntityFieldText(*m_document, ObjectRef(ObjectKindSubject, m_subjectId), field, text);
    }
    return !text.isEmpty() && AnswerText(result, text);
}

bool CItemInfoSource::NamedField(const QString& field, int flags, VARIANT& result, int kind) {
    if (IsFieldName(field, "name"))
        return AskRecordForName(*m_document, m_subject, field, flags, result, kind);
    if (kind != FieldKindText)
        return false;
    if (IsFieldName(field, "key") || IsFieldName(field, "subjectkey"))
        return AnswerText(result, m_isSubject ? m_document->GetSubjectKey(m_subjectId) : QString());
    if (IsFieldName(field, "createdat") || IsFieldName(field, "createdby")) {
        const CreationStamp stamp = m_isSubject ? m_document->GetSubjectInfo(m_subjectId).Created : CreationStamp();
        return AnswerText(result, IsFieldName(field, "createdby") ? stamp.CreatedBy : LocalDateText(stamp.CreatedAt));
    }
    if (IsFieldName(field, "folderkey"))
        return AnswerText(result, m_folderId.isEmpty() ? QString() : m_document->GetFolderKey(m_folderId));
    if (IsFieldName(field, "familykey"))
        return AnswerText(result, m_familyId.isEmpty() ? QString() : m_document->GetFamilyKey(m_familyId));
    if (IsFieldName(field, "jobkey"))
        return AnswerText(result, m_document->GetJobKey());
    if (IsFieldName(field, "height"))
        return AnswerText(result, m_isSubject ? m_document->GetSubjectHeight(m_subjectId) : QString());
    return false;
}

bool CItemInfoSource::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    if (!m_document || m_subjectId.isEmpty())
        return false;
    Load();
    if (object)
        return ObjectField(*object, field, flags, result, kind);
    if (kind == FieldKindText && TextField(field, result))
        return true;
    if (NamedField(field, flags, result, kind))
        return true;
    return AskRecordForValue(*m_document, m_subject, field, flags, result, kind) ||
           AskFolderChain(*m_document, m_folderId, field, flags, result, kind) ||
           AskRecordForValue(*m_document, m_family, field, flags, result, kind) ||
           AskRecordForValue(*m_document, m_file, field, flags, result, kind) ||
           m_document->GetValue(nullptr, field, flags, result, kind);
}

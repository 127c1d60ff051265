#include "document/fields/FamilyInfoSource.h"

#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"

QString FamilyNameWithoutMembers(const QString& name) {
    const int members = name.indexOf(QLatin1String(" ("));
    return members < 0 ? name : name.left(members);
}

CFamilyInfoSource::CFamilyInfoSource(CTheDocument* document, QString familyId, QString imageId)
    : m_document(document), m_familyId(std::move(familyId)), m_imageId(std::move(imageId)) {}

CFamilyInfoSource::CFamilyInfoSource(CTheDocument* document, QString familyId)
    : m_document(document), m_familyId(std::move(familyId)) {
    if (m_document && !m_familyId.isEmpty())
        m_imageId = m_document->GetFamilyPrimaryImage(m_familyId);
}

void CFamilyInfoSource::Load() {
    if (m_loaded)
        return;
    m_loaded = true;
    m_isFamily = m_document->IsFamily(m_familyId);
    if (!m_isFamily)
        return;
    m_setId = m_document->GetFamilySet(m_familyId);
    m_folderId = m_document->GetFamilyHomeFolder(m_familyId);
    m_family = DetailsRecord(m_document->GetFamilyDetailFields(), m_document->GetFamilyDetails(m_familyId));
    if (m_document->IsFolder(m_folderId))
        m_folder = DetailsRecord(m_document->GetFolderDetailFields(), m_document->GetFolderDetails(m_folderId));
    m_file = DetailsRecord(m_document->GetFileDetailFields(), m_document->GetJobDetails());
}

bool CFamilyInfoSource::TextField(const QString& field, VARIANT& result) {
    QString text;
    if (IsFieldName(field, "set")) {
        if (!m_setId.isEmpty())
            text = m_document->GetFamilySetName(m_setId);
    } else if (IsFieldName(field, "folder")) {
        if (!m_folderId.isEmpty())
            text = m_document->GetFolderName(m_folderId);
    } else if (!ImageFieldText(*m_document, m_imageId, field, text)) {
        EntityFieldText(*m_document, ObjectRef(ObjectKindFamily, m_familyId), field, text);
    }
    return !text.isEmpty() && AnswerText(result, text);
}

bool CFamilyInfoSource::NamedField(const QString& field, int flags, VARIANT& result, int kind) {
    if (IsFieldName(field, "name") || IsFieldName(field, "family")) {
        if (m_document->GetFieldValue(m_family, field, flags, result, kind))
            return true;
        return kind == FieldKindText &&
               AnswerText(result, m_isFamily ? m_document->GetFamilyName(m_familyId) : QString());
    }
    if (kind != FieldKindText)
        return false;
    if (IsFieldName(field, "familyname"))
        return AnswerText(result,
                          m_isFamily ? FamilyNameWithoutMembers(m_document->GetFamilyName(m_familyId)) : QString());
    if (IsFieldName(field, "key") || IsFieldName(field, "familykey"))
        return AnswerText(result, m_isFamily ? m_document->GetFamilyKey(m_familyId) : QString());
    if (IsFieldName(field, "createdat") || IsFieldName(field, "createdby")) {
        const CreationStamp stamp = m_isFamily ? m_document->GetFamilyInfo(m_familyId).Created : CreationStamp();
        return AnswerText(result, IsFieldName(field, "createdby") ? stamp.CreatedBy : LocalDateText(stamp.CreatedAt));
    }
    if (IsFieldName(field, "jobkey"))
        return AnswerText(result, m_document->GetJobKey());
    return false;
}

bool CFamilyInfoSource::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    if (!m_document || m_familyId.isEmpty())
        return false;
    Load();
    if (object) {
        const DetailsRecord* record = IsObjectName(object, "folder")   ? &m_folder
                                      : IsObjectName(object, "family") ? &m_family
                                      : IsObjectName(object, "file")   ? &m_file
                                                                       : nullptr;
        return record && m_document->GetFieldValue(*record, field, flags, result, kind);
    }
    if (kind == FieldKindText && TextField(field, result))
        return true;
    if (NamedField(field, flags, result, kind))
        return true;
    return AskRecordForValue(*m_document, m_family, field, flags, result, kind) ||
           AskFolderChain(*m_document, m_folderId, field, flags, result, kind) ||
           AskRecordForValue(*m_document, m_file, field, flags, result, kind) ||
           m_document->GetValue(nullptr, field, flags, result, kind);
}

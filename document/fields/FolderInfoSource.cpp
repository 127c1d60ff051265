#include "document/fields/FolderInfoSource.h"

#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"

#include <QSet>

CFolderInfoSource::CFolderInfoSource(CTheDocument* document, QString folderId)
    : m_document(document), m_folderId(std::move(folderId)) {
    if (m_document && !m_folderId.isEmpty())
        m_imageId = m_document->GetFolderPrimaryImage(m_folderId);
}

void CFolderInfoSource::Load() {
    if (m_loaded)
        return;
    m_loaded = true;
    if (!m_folderId.isEmpty())
        m_folder = DetailsRecord(m_document->GetFolderDetailFields(), m_document->GetFolderDetails(m_folderId));
    m_file = DetailsRecord(m_document->GetFileDetailFields(), m_document->GetJobDetails());
}

int CFolderInfoSource::CountFamiliesOfSubjects() {
    QSet<QString> families;
    for (const QString& subject : m_document->GetFolderSubjects(m_folderId)) {
        for (const QString& family : m_document->GetSubjectFamilies(subject))
            families.insert(family);
    }
    return families.size();
}

bool CFolderInfoSource::TextField(const QString& field, VARIANT& result) {
    QString text;
    if (IsFieldName(field, "subjectscount"))
        text = QString::number(m_document->GetFolderSubjects(m_folderId).size());
    else if (IsFieldName(field, "homesubjectscount"))
        text = QString::number(m_document->GetFolderHomeSubjects(m_folderId).size());
    else if (IsFieldName(field, "familiescount"))
        text = QString::number(CountFamiliesOfSubjects());
    else if (IsFieldName(field, "homefamiliescount"))
        text = QString::number(m_document->GetFamiliesOfFolder(m_folderId).size());
    else if (!ImageFieldText(*m_document, m_imageId, field, text))
        EntityFieldText(*m_document, ObjectRef(ObjectKindFolder, m_folderId), field, text);
    return !text.isEmpty() && AnswerText(result, text);
}

bool CFolderInfoSource::NamedField(const QString& field, VARIANT& result, int kind) {
    if (IsFieldName(field, "folder"))
        return AnswerText(result, m_folderId.isEmpty() ? QString() : m_document->GetFolderName(m_folderId));
    if (IsFieldName(field, "key") || IsFieldName(field, "folderkey"))
        return AnswerText(result, m_folderId.isEmpty() ? QString() : m_document->GetFolderKey(m_folderId));
    if (kind != FieldKindText)
        return false;
    if (IsFieldName(field, "createdat") || IsFieldName(field, "createdby")) {
        const CreationStamp stamp =
                m_document->IsFolder(m_folderId) ? m_document->GetFolderInfo(m_folderId).Created : CreationStamp();
        return AnswerText(result, IsFieldName(field, "createdby") ? stamp.CreatedBy : LocalDateText(stamp.CreatedAt));
    }
    return false;
}

bool CFolderInfoSource::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    if (!m_document)
        return false;
    Load();
    if (object)
        return IsObjectName(object, "file") && m_document->GetFieldValue(m_file, field, flags, result, kind);
    if (kind == FieldKindText && TextField(field, result))
        return true;
    if (NamedField(field, result, kind))
        return true;
    return AskRecordForValue(*m_document, m_folder, field, flags, result, kind) ||
           AskFolderChain(*m_document, m_folderId, field, flags, result, kind) ||
           AskRecordForValue(*m_document, m_file, field, flags, result, kind) ||
           m_document->GetValue(nullptr, field, flags, result, kind);
}

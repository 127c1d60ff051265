#include "document/fields/CollageInfoSource.h"

#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/ImageInfoSource.h"

CCollageInfoSource::CCollageInfoSource(CTheDocument* document, QStringList imageIds)
    : m_document(document), m_imageIds(std::move(imageIds)) {}

void CCollageInfoSource::Load() {
    if (m_loaded)
        return;
    m_loaded = true;
    for (int i = 0; i < m_imageIds.size(); ++i) {
        const QString& id = m_imageIds[i];
        const QString folder = id.isEmpty() ? QString() : m_document->GetImageFolder(id);
        if (i == 0) {
            m_folderId = folder;
        } else if (folder != m_folderId) {
            m_folderId.clear();
            break;
        }
    }
    if (m_document->IsFolder(m_folderId))
        m_folder = DetailsRecord(m_document->GetFolderDetailFields(), m_document->GetFolderDetails(m_folderId));
    m_file = DetailsRecord(m_document->GetFileDetailFields(), m_document->GetJobDetails());
}

bool CCollageInfoSource::ListField(const QString& field, VARIANT& result) {
    if (IsFieldName(field, "folder"))
        return !m_folderId.isEmpty() && AnswerText(result, m_document->GetFolderName(m_folderId));
    if (!IsFieldName(field, "imageno") && !IsFieldName(field, "imagetag") && !IsFieldName(field, "imagefilename") &&
        !IsFieldName(field, "imagepathfilename"))
        return false;
    QStringList values;
    for (const QString& id : m_imageIds) {
        QString text;
        if (!id.isEmpty() && ImageFieldText(*m_document, id, field, text))
            values << text;
    }
    const QString text = values.join(QLatin1String(", "));
    return !text.isEmpty() && AnswerText(result, text);
}

bool CCollageInfoSource::AskEveryImage(const QString* object, const QString& field, int flags, VARIANT& result,
                                       int kind) {
    if (m_imageIds.isEmpty())
        return false;
    VARIANT first;
    for (int i = 0; i < m_imageIds.size(); ++i) {
        VARIANT value;
        if (!CImageInfoSource(m_document, m_imageIds[i]).GetValue(object, field, flags, value, kind))
            return false;
        if (i == 0)
            first = value;
        else if (!IsSameVariantValue(first, value))
            return false;
    }
    result = first;
    return true;
}

bool CCollageInfoSource::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    if (!m_document)
        return false;
    Load();
    if (IsObjectName(object, "folder"))
        return m_document->GetFieldValue(m_folder, field, flags, result, kind);
    if (IsObjectName(object, "file"))
        return m_document->GetFieldValue(m_file, field, flags, result, kind);
    if (object)
        return AskEveryImage(object, field, flags, result, kind);
    if (kind == FieldKindText && ListField(field, result))
        return true;
    return AskEveryImage(nullptr, field, flags, result, kind) ||
           AskFolderChain(*m_document, m_folderId, field, flags, result, kind) ||
           AskRecordForValue(*m_document, m_file, field, flags, result, kind) ||
           m_document->GetValue(nullptr, field, flags, result, kind);
}

#include "document/fields/ImageInfoSource.h"

#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"

namespace {

QString Signed(QChar letter, int value) {
    return QString(letter) + (value > 0 ? QStringLiteral("+") : QString()) + QString::number(value);
}

// The image's own fields under their short and their long names.
const char* const kImageFields[][2] = {
        {"no", "imageno"},
        {"tag", "imagetag"},
        {"filename", "imagefilename"},
        {"pathfilename", "imagepathfilename"},
};

} // namespace

QString FormatImageCorrections(const ImageColorCorrection& c) {
    return QStringList{Signed(QLatin1Char('I'), c.Intensity), Signed(QLatin1Char('C'), c.Contrast),
                       Signed(QLatin1Char('R'), c.Red),       Signed(QLatin1Char('G'), c.Green),
                       Signed(QLatin1Char('B'), c.Blue),      Signed(QLatin1Char('S'), c.Saturation)}
            .join(QLatin1Char('/'));
}

CImageInfoSource::CImageInfoSource(CTheDocument* document, QString imageId)
    : m_document(document), m_imageId(std::move(imageId)) {}

void CImageInfoSource::Load() {
    if (m_loaded)
        return;
    m_loaded = true;
    if (!m_document->IsImage(m_imageId))
        return;
    const ImageInfo& info = m_document->Backend().Images().Records().GetImageInfo(m_imageId);
    m_folderId = m_document->GetImageFolder(m_imageId);
    m_image = DetailsRecord(m_document->GetImageDetailFields(), m_document->GetImageDetails(m_imageId));
    m_image.Merge(DetailsRecord(info.ExtraFields, m_document->GetImageExtras(m_imageId)));
    if (m_document->IsFolder(m_folderId))
        m_folder = DetailsRecord(m_document->GetFolderDetailFields(), m_document->GetFolderDetails(m_folderId));
    m_file = DetailsRecord(m_document->GetFileDetailFields(), m_document->GetJobDetails());
}

bool CImageInfoSource::OwnField(const QString& field, VARIANT& result) {
    QString text;
    for (const auto& names : kImageFields) {
        if (IsFieldName(field, names[0]) || IsFieldName(field, names[1]))
            ImageFieldText(*m_document, m_imageId, QLatin1String(names[1]), text);
    }
    if (IsFieldName(field, "corrections") || IsFieldName(field, "imagecorrections"))
        text = FormatImageCorrections(m_document->GetImageColorCorrection(m_imageId));
    else if (IsFieldName(field, "folder") && !m_folderId.isEmpty())
        text = m_document->GetFolderName(m_folderId);
    return !text.isEmpty() && AnswerText(result, text);
}

bool CImageInfoSource::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    if (!m_document || m_imageId.isEmpty())
        return false;
    Load();
    if (object)
        return IsObjectName(object, "folder") && m_document->GetFieldValue(m_folder, field, flags, result, kind);
    if (kind == FieldKindText && OwnField(field, result))
        return true;
    if (IsFieldName(field, "name"))
        return AskRecordForName(*m_document, m_image, field, flags, result, kind);
    return AskRecordForValue(*m_document, m_image, field, flags, result, kind) ||
           AskFolderChain(*m_document, m_folderId, field, flags, result, kind) ||
           AskRecordForValue(*m_document, m_file, field, flags, result, kind) ||
           m_document->GetValue(nullptr, field, flags, result, kind);
}

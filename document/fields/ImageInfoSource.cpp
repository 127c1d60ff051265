#include "document/fields/ImageInfoSource.h"

#include "base/PathUtils.h"
#include "document/TheDocument.h"

namespace {

constexpr int kTextKind = 0;

bool Is(const QString& field, const char* name) {
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString Signed(QChar letter, int value) {
    return QString(letter) + (value > 0 ? QStringLiteral("+") : QString()) + QString::number(value);
}

bool IsText(const VARIANT& value) {
    return value.vt == VT_BSTR;
}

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
    CTheDocumentImpl& backend = m_document->Backend();
    m_folderId = m_document->GetImageFolder(m_imageId);
    const ImageInfo& info = backend.GetImageInfo(m_imageId);
    m_image = DetailsRecord(m_document->GetImageDetailFields(), m_document->GetImageDetails(m_imageId));
    m_image.Merge(DetailsRecord(info.ExtraFields, m_document->GetImageExtras(m_imageId)));
    m_file = DetailsRecord(m_document->GetFileDetailFields(), m_document->GetJobDetails());
}

bool CImageInfoSource::OwnField(const QString& field, VARIANT& result) {
    QString text;
    if (Is(field, "no") || Is(field, "imageno"))
        text = QString::number(m_document->GetImageNumber(m_imageId));
    else if (Is(field, "tag") || Is(field, "imagetag"))
        text = m_document->GetImageFileName(m_imageId, false);
    else if (Is(field, "filename") || Is(field, "imagefilename"))
        text = GetFileName(m_document->GetImageFileName(m_imageId, true));
    else if (Is(field, "pathfilename") || Is(field, "imagepathfilename"))
        text = m_document->GetImagePathFileName(m_imageId);
    else if (Is(field, "corrections") || Is(field, "imagecorrections"))
        text = FormatImageCorrections(m_document->GetImageColorCorrection(m_imageId));
    else if (Is(field, "folder") && !m_folderId.isEmpty())
        text = m_document->GetFolderName(m_folderId);
    if (text.isEmpty())
        return false;
    result = VARIANT::FromBstr(text);
    return true;
}

bool CImageInfoSource::FromRecord(const DetailsRecord& record, const QString& field, int flags, VARIANT& result,
                                  int kind) {
    VARIANT value;
    if (!GetDetailFieldValue(m_document->Backend(), record, field, flags, value, kind))
        return false;
    if (value.vt == VT_EMPTY || (IsText(value) && value.bstrVal.isEmpty()))
        return false;
    result = value;
    return true;
}

bool CImageInfoSource::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    if (!m_document || m_imageId.isEmpty())
        return false;
    Load();
    if (object) {
        if (!Is(*object, "folder") || m_folderId.isEmpty())
            return false;
        const DetailsRecord folder(m_document->GetFolderDetailFields(), m_document->GetFolderDetails(m_folderId));
        return GetDetailFieldValue(m_document->Backend(), folder, field, flags, result, kind);
    }
    if (kind == kTextKind && OwnField(field, result))
        return true;
    if (Is(field, "name")) {
        if (GetDetailFieldValue(m_document->Backend(), m_image, field, flags, result, kind))
            return true;
        if (kind != kTextKind)
            return false;
        const QString first = GetFirstNameValue(m_image.Fields, m_image.Values);
        const QString last = GetLastNameValue(m_image.Fields, m_image.Values);
        result = VARIANT::FromBstr(first.isEmpty() ? last : first + QLatin1Char(' ') + last);
        return true;
    }
    if (FromRecord(m_image, field, flags, result, kind))
        return true;
    for (QString folder = m_folderId; !folder.isEmpty(); folder = m_document->GetFolderParent(folder)) {
        const DetailsRecord record(m_document->GetFolderDetailFields(), m_document->GetFolderDetails(folder));
        if (FromRecord(record, field, flags, result, kind))
            return true;
    }
    if (FromRecord(m_file, field, flags, result, kind))
        return true;
    return m_document->GetValue(nullptr, field, flags, result, kind);
}

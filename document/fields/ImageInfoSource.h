#pragma once
// CImageInfoSource: the text fields of one job image (number, file names,
// corrections, folder, name and its detail values), then those of its
// folders and of the job, then the document's own fields.
#include "document/details/DetailFields.h"
#include "document/fields/InfoSource.h"
#include "document/images/ImageRecord.h"

class CTheDocument;

class CImageInfoSource : public CInfoSource {
public:
    CImageInfoSource(CTheDocument* document, QString imageId);

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    void Load();
    bool OwnField(const QString& field, VARIANT& result);

    CTheDocument* m_document;
    QString m_imageId;
    QString m_folderId;
    DetailsRecord m_image;
    DetailsRecord m_folder;
    DetailsRecord m_file;
    bool m_loaded = false;
};

// The six corrections as "I+5/C0/R-3/G0/B0/S+2".
QString FormatImageCorrections(const ImageColorCorrection& correction);

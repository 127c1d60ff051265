#pragma once
// CItemInfoSource: the text fields of one subject (an "item") and of one of
// its images: the subject's own fields and detail values, then those of its
// home folder and the folder's parents, of its family and of the job, then
// the document's own fields. "@folder:x" and "@family:x" reach the folder and
// family sources.
#include "document/details/DetailFields.h"
#include "document/fields/InfoSource.h"

class CTheDocument;

class CItemInfoSource : public CInfoSource {
public:
    CItemInfoSource(CTheDocument* document, QString subjectId, QString imageId);
    // The image is the subject's primary image.
    CItemInfoSource(CTheDocument* document, QString subjectId);

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    void Load();
    const QString& ImageId();
    bool ObjectField(const QString& object, const QString& field, int flags, VARIANT& result, int kind);
    // The fields answered only with a text that is not empty.
    bool TextField(const QString& field, VARIANT& result);
    bool NamedField(const QString& field, int flags, VARIANT& result, int kind);

    CTheDocument* m_document;
    QString m_subjectId;
    QString m_imageId;
    bool m_primaryImage; // the image id is still to be taken from the subject
    bool m_isSubject = false;
    QString m_folderId;
    QString m_familyId;
    DetailsRecord m_subject;
    DetailsRecord m_folder;
    DetailsRecord m_family;
    DetailsRecord m_file;
    bool m_loaded = false;
};

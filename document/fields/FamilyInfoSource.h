#pragma once
// CFamilyInfoSource: the text fields of one family and of its image: the
// family's own fields and detail values, then those of its home folder and
// the folder's parents and of the job, then the document's own fields.
#include "document/details/DetailFields.h"
#include "document/fields/InfoSource.h"

class CTheDocument;

class CFamilyInfoSource : public CInfoSource {
public:
    CFamilyInfoSource(CTheDocument* document, QString familyId, QString imageId);
    // The image is the family's primary image.
    CFamilyInfoSource(CTheDocument* document, QString familyId);

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    void Load();
    // The fields answered only with a text that is not empty.
    bool TextField(const QString& field, VARIANT& result);
    bool NamedField(const QString& field, int flags, VARIANT& result, int kind);

    CTheDocument* m_document;
    QString m_familyId;
    QString m_imageId;
    bool m_isFamily = false;
    QString m_setId;
    QString m_folderId;
    DetailsRecord m_family;
    DetailsRecord m_folder;
    DetailsRecord m_file;
    bool m_loaded = false;
};

// A family's name up to its first " (": "Miller (Anna, Tom)" gives "Miller".
QString FamilyNameWithoutMembers(const QString& name);

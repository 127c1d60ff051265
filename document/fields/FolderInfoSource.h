#pragma once
// CFolderInfoSource: the text fields of one folder and of its image: its
// counts of subjects and families, its own fields and detail values, then
// those of its parents and of the job, then the document's own fields.
#include "document/details/DetailFields.h"
#include "document/fields/InfoSource.h"

class CTheDocument;

class CFolderInfoSource : public CInfoSource {
public:
    // The image is the folder's primary image.
    CFolderInfoSource(CTheDocument* document, QString folderId);

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    void Load();
    // The fields answered only with a text that is not empty.
    bool TextField(const QString& field, VARIANT& result);
    bool NamedField(const QString& field, VARIANT& result, int kind);
    // The families that have a member among the folder's subjects, home or
    // linked.
    int CountFamiliesOfSubjects();

    CTheDocument* m_document;
    QString m_folderId;
    QString m_imageId;
    DetailsRecord m_folder;
    DetailsRecord m_file;
    bool m_loaded = false;
};

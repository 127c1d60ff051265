#pragma once
// CCollageInfoSource: the text fields of a collage's images: lists over all
// images ("imageno" gives "4, 5, 9"), the fields of the folder they share,
// and any other field that every image answers alike; then the job's and the
// document's own fields.
#include "document/details/DetailFields.h"
#include "document/fields/InfoSource.h"

#include <QStringList>

class CTheDocument;

class CCollageInfoSource : public CInfoSource {
public:
    // imageIds in collage order; entries may be empty.
    CCollageInfoSource(CTheDocument* document, QStringList imageIds);

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    void Load();
    bool ListField(const QString& field, VARIANT& result);
    // The answer every image gives alike; false when one does not answer or
    // two differ.
    bool AskEveryImage(const QString* object, const QString& field, int flags, VARIANT& result, int kind);

    CTheDocument* m_document;
    QStringList m_imageIds;
    QString m_folderId; // the folder of all images; empty when they differ
    DetailsRecord m_folder;
    DetailsRecord m_file;
    bool m_loaded = false;
};

#pragma once
// JobReferenceStore: job references and the selection of objects of any job:
// the object's job becomes the open job, then the selection is announced.
// Answers scanned keys, the find dialogs, the draft-size choice and the
// subject look-up over all jobs the selection needs (the image and order
// look-ups are their families'). Implements JobReferenceOps; it keeps no
// state of its own.
#include "document/job/JobOps.h"
#include "document/job/references/JobLookup.h"
#include "document/sql/SqlStore.h"

class JobReferenceStore : public JobReferenceOps, protected SqlStore {
public:
    using JobByKey = ::JobByKey;

    explicit JobReferenceStore(StoreContext& context);

    JobByKey FindJobByKey(const QString& key);
    QString GetJobReference(int jobId); // empty when there is no such job
    // Makes the job of the id the open job (an open job of that id stays open)
    // and retitles the main window; false for id 0 or when it cannot be opened.
    bool SwitchToJob(int jobId);
    // Selection of objects of any job (barcode input, find dialogs): the
    // object's job becomes the open job, then the selection is announced.
    virtual QString FindSubjectIdAnyJob(const QString& key);
    virtual bool SelectSubject(const QString& subjectId);
    virtual bool SelectImage(const QString& imageId);
    virtual bool SelectOrder(const QString& orderKey);
    bool FindImage() override;
    bool FindSubject() override;
    // The image previews dialog for the type; stores the chosen draft size.
    bool CanChooseDraftSize() override { return true; }
    bool ChooseDraftSize(int imageType) override;

    // A scanned key: the subject, image or order of any job that has it is
    // selected (which switches the document to its job).
    void OnBarcodeKey(const QString& key);
};

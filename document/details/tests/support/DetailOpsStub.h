#pragma once
// A test double for the operations on the detail fields and the job's details: each answers a default value.
// Joined with the other family doubles in document/tests/TestBackend.h;
// override what a test reads.
#include "document/details/DetailOps.h"

class DetailOpsStub : public DetailOps {
public:
    void SetFileDetailFields(const DetailsFields&) override {}
    void SetFolderDetailFields(const DetailsFields&) override {}
    void SetItemDetailFields(const DetailsFields&) override {}
    void SetFamilyDetailFields(const DetailsFields&) override {}
    void SetImageDetailFields(const DetailsFields&) override {}
    void SetFolderTagSettings(const AsTagsSettings&) override {}
    void SetItemTagSettings(const AsTagsSettings&) override {}
    void SetFamilyTagSettings(const AsTagsSettings&) override {}
    void SetImageTagSettings(const AsTagsSettings&) override {}
    void SetJobDetails(const DetailsValues&) override {}
    void SetJobDetail(const QString&, const VARIANT&) override {}
    TagSet GetJobTags() override { return {}; }
    void SetJobTags(const TagSet&) override {}
};

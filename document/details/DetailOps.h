#pragma once
// Job back-end operations of the detail field sets, tag-code settings and
// the job's own details and tags.
#include "document/details/DetailFields.h"
#include "document/model/StoreTypes.h"

// Tag-code settings of one field set: five optional texts (a copy of Code,
// Code, CodeMatching, CodeSorting, CodeFriendly).
struct AsTagsSettings {
    struct Text {
        bool IsNull = false; // false: a value is present
        QString Value;
        bool operator==(const Text& o) const { return IsNull == o.IsNull && (IsNull || Value == o.Value); }
        bool operator!=(const Text& o) const { return !(*this == o); }
    };
    Text CodeCopy, Code, CodeMatching, CodeSorting, CodeFriendly;

    bool operator==(const AsTagsSettings& o) const {
        return CodeCopy == o.CodeCopy && Code == o.Code && CodeMatching == o.CodeMatching &&
               CodeSorting == o.CodeSorting && CodeFriendly == o.CodeFriendly;
    }
    bool operator!=(const AsTagsSettings& o) const { return !(*this == o); }
};

// The field sets of the job: definitions of the five sets and the tag-code
// settings of four of them; reloaded when stale.
struct DetailFieldSets {
    DetailsFields File;
    DetailsFields Folders;
    DetailsFields Items;
    DetailsFields Families;
    DetailsFields Images;
    AsTagsSettings FolderTags;
    AsTagsSettings ItemTags;
    AsTagsSettings FamilyTags;
    AsTagsSettings ImageTags;
    bool Stale = true;
};

class DetailOps {
public:
    virtual ~DetailOps() = default;

    virtual const DetailFieldSets& GetDetailFieldSets() = 0;
    virtual void SetFileDetailFields(const DetailsFields& fields) = 0;
    virtual void SetFolderDetailFields(const DetailsFields& fields) = 0;
    virtual void SetItemDetailFields(const DetailsFields& fields) = 0;
    virtual void SetFamilyDetailFields(const DetailsFields& fields) = 0;
    virtual void SetImageDetailFields(const DetailsFields& fields) = 0;
    virtual void SetFolderTagSettings(const AsTagsSettings& settings) = 0;
    virtual void SetItemTagSettings(const AsTagsSettings& settings) = 0;
    virtual void SetFamilyTagSettings(const AsTagsSettings& settings) = 0;
    virtual void SetImageTagSettings(const AsTagsSettings& settings) = 0;

    virtual DetailsValues GetJobDetails() = 0;
    virtual void SetJobDetails(const DetailsValues& values) = 0;
    virtual void SetJobDetail(const QString& key, const VARIANT& value) = 0;
    virtual TagSet GetJobTags() = 0;
    virtual void SetJobTags(const TagSet& tags) = 0;
};

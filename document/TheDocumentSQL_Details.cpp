// Detail field sets, tag-code settings, job details and job tags.
//
// Not built yet: queries answer empty and changes throw CMyException
// E_NOTIMPL, so nothing is ever lost silently.
#include "document/TheDocumentSQL.h"

// The argument has no name because it is not read. The string passed on repeats the method name by
// hand, so a rename must change both.
void CTheDocumentSQL::SetFileDetailFields(const DetailsFields&)
{
  ThrowNotAvailable("SetFileDetailFields");
}

void CTheDocumentSQL::SetFolderDetailFields(const DetailsFields&)
{
  ThrowNotAvailable("SetFolderDetailFields");
}

void CTheDocumentSQL::SetItemDetailFields(const DetailsFields&)
{
  ThrowNotAvailable("SetItemDetailFields");
}

void CTheDocumentSQL::SetFamilyDetailFields(const DetailsFields&)
{
  ThrowNotAvailable("SetFamilyDetailFields");
}

void CTheDocumentSQL::SetImageDetailFields(const DetailsFields&)
{
  ThrowNotAvailable("SetImageDetailFields");
}

void CTheDocumentSQL::SetFolderTagSettings(const AsTagsSettings&)
{
  ThrowNotAvailable("SetFolderTagSettings");
}

void CTheDocumentSQL::SetItemTagSettings(const AsTagsSettings&)
{
  ThrowNotAvailable("SetItemTagSettings");
}

void CTheDocumentSQL::SetFamilyTagSettings(const AsTagsSettings&)
{
  ThrowNotAvailable("SetFamilyTagSettings");
}

void CTheDocumentSQL::SetImageTagSettings(const AsTagsSettings&)
{
  ThrowNotAvailable("SetImageTagSettings");
}

// Answers with an empty set instead of throwing, so code that only reads can carry on; an empty
// result does not prove that the job has no details.
DetailsValues CTheDocumentSQL::GetJobDetails()
{
  return {};
}

void CTheDocumentSQL::SetJobDetails(const DetailsValues&)
{
  ThrowNotAvailable("SetJobDetails");
}

// Refuses a single field just as SetJobDetails refuses the whole set.
void CTheDocumentSQL::SetJobDetail(const QString&, const VARIANT&)
{
  ThrowNotAvailable("SetJobDetail");
}

TagSet CTheDocumentSQL::GetJobTags()
{
  return {};
}

// A read, edit and write back of the tags fails only at this last step, since GetJobTags returns
// normally.
void CTheDocumentSQL::SetJobTags(const TagSet&)
{
  ThrowNotAvailable("SetJobTags");
}

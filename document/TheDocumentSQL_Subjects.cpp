// The subjects store.
//
// Not built yet: queries answer empty and changes throw CMyException
// E_NOTIMPL, so nothing is ever lost silently.
#include "document/TheDocumentSQL.h"

// The four ways to add a subject each pass their own name to ThrowNotAvailable, so the error tells
// which of them was called.
QString CTheDocumentSQL::AddSubject(const QString&, bool)
{
  ThrowNotAvailable("AddSubject");
}

QString CTheDocumentSQL::AddSubjectWithId(const QString&, const VARIANT&, const QString&)
{
  ThrowNotAvailable("AddSubjectWithId");
}

QString CTheDocumentSQL::AddSubjectWithDetails(const QString&, const QString&, const DetailsValues&)
{
  ThrowNotAvailable("AddSubjectWithDetails");
}

QString CTheDocumentSQL::AddSubjectRecord(const SubjectInfo&, const QString&)
{
  ThrowNotAvailable("AddSubjectRecord");
}

void CTheDocumentSQL::AddSubjectFolder(const QString&, const QString&)
{
  ThrowNotAvailable("AddSubjectFolder");
}

// False for every pair, consistent with ListSubjectLinkedFolders, which returns no folders.
bool CTheDocumentSQL::IsSubjectInFolder(const QString&, const QString&)
{
  return {};
}

void CTheDocumentSQL::RemoveSubjectFolder(const QString&, const QString&)
{
  ThrowNotAvailable("RemoveSubjectFolder");
}

IdList CTheDocumentSQL::ListSubjectLinkedFolders(const QString&)
{
  return {};
}

void CTheDocumentSQL::AddSubjectRelationship(const QString&, const QString&)
{
  ThrowNotAvailable("AddSubjectRelationship");
}

void CTheDocumentSQL::SetSubjectRelationship(const QString&, const QString&, const QString&)
{
  ThrowNotAvailable("SetSubjectRelationship");
}

// This and GetSubjectRelationship agree: no relationship exists, and its text is empty.
bool CTheDocumentSQL::HasSubjectRelationship(const QString&, const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetSubjectRelationship(const QString&, const QString&)
{
  return {};
}

void CTheDocumentSQL::RemoveSubjectRelationship(const QString&, const QString&)
{
  ThrowNotAvailable("RemoveSubjectRelationship");
}

// Throws even when the subject has no relationships to remove, so clean-up code cannot call it as
// a no-op.
void CTheDocumentSQL::RemoveSubjectRelationships(const QString&)
{
  ThrowNotAvailable("RemoveSubjectRelationships");
}

IdList CTheDocumentSQL::ListSubjectRelationshipFolders(const QString&)
{
  return {};
}

void CTheDocumentSQL::RemoveSubject(const QString&)
{
  ThrowNotAvailable("RemoveSubject");
}

// The subject lists here and below, for the job and for a folder, are all empty, so loops over
// them do nothing.
IdList CTheDocumentSQL::GetSubjects()
{
  return {};
}

IdList CTheDocumentSQL::GetFolderSubjects(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetFolderHomeSubjects(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetFolderRelationshipSubjects(const QString&)
{
  return {};
}

// An empty list here does not mean that every subject has a folder; GetSubjectHomeFolder returns
// an empty id for each of them.
IdList CTheDocumentSQL::GetSubjectsWithoutFolder()
{
  return {};
}

bool CTheDocumentSQL::IsSubject(const QString&)
{
  return {};
}

void CTheDocumentSQL::NotifySubjectChanged(const QString&)
{
  ThrowNotAvailable("NotifySubjectChanged");
}

void CTheDocumentSQL::MarkSubjectChanged(const QString&)
{
  ThrowNotAvailable("MarkSubjectChanged");
}

// Always false. Its counterpart MarkSubjectChanged throws, so no mark is ever set through it.
bool CTheDocumentSQL::GetSubjectMark(const QString&)
{
  return {};
}

// Returns a value-initialised SubjectInfo for every id, so test IsSubject rather than the fields
// of the record to learn whether a subject exists.
SubjectInfo CTheDocumentSQL::GetSubjectInfo(const QString&)
{
  return {};
}

QByteArray CTheDocumentSQL::GetSubjectGID(const QString&)
{
  return {};
}

QString CTheDocumentSQL::FindSubjectByGID(const QByteArray&)
{
  return {};
}

// This would replace a stored key, so it counts as a change and throws, while GetSubjectKey just
// answers with an empty key.
QString CTheDocumentSQL::RenewSubjectKey(const QString&)
{
  ThrowNotAvailable("RenewSubjectKey");
}

QString CTheDocumentSQL::GetSubjectKey(const QString&)
{
  return {};
}

QString CTheDocumentSQL::FindSubjectByKey(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetSubjectLabel(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::FindSubjectsByRelationship(const QString&, const QString&)
{
  return {};
}

IdList CTheDocumentSQL::FindSubjectsByLabel(const QString&)
{
  return {};
}

DetailsValues CTheDocumentSQL::GetSubjectDetails(const QString&)
{
  return {};
}

// The VARIANT comes back as VT_EMPTY, the same mark for no value that the family details use.
VARIANT CTheDocumentSQL::GetSubjectDetail(const QString&, const QString&)
{
  return {};
}

void CTheDocumentSQL::SetSubjectLabel(const QString&, const QString&)
{
  ThrowNotAvailable("SetSubjectLabel");
}

void CTheDocumentSQL::SetSubjectDetails(const QString&, const DetailsValues&)
{
  ThrowNotAvailable("SetSubjectDetails");
}

void CTheDocumentSQL::SetSubjectDetail(const QString&, const QString&, const VARIANT&)
{
  ThrowNotAvailable("SetSubjectDetail");
}

QString CTheDocumentSQL::GetSubjectLastName(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetSubjectFirstName(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetSubjectMiddleName(const QString&)
{
  return {};
}

// The sort key is empty for every subject, as are the three name parts above, so sorting by it
// gives no order.
QString CTheDocumentSQL::GetSubjectSortKey(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetSubjectFolders(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetSubjectRelationshipFolders(const QString&)
{
  return {};
}

void CTheDocumentSQL::SetSubjectHomeFolder(const QString&, const QString&)
{
  ThrowNotAvailable("SetSubjectHomeFolder");
}

QString CTheDocumentSQL::GetSubjectHomeFolder(const QString&)
{
  return {};
}

// Kept in step with GetSubjectHomeFolder: false here goes with an empty folder id there.
bool CTheDocumentSQL::HasSubjectHomeFolder(const QString&)
{
  return {};
}

bool CTheDocumentSQL::HasSubjectMatchedImage(const QString&)
{
  return {};
}

// The status is value-initialised and says the same for every subject, whatever the id.
SubjectImageStatus CTheDocumentSQL::GetSubjectImageStatus(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetSubjectPrimaryImage(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetSubjectImages(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::FindSubjectsById(const QString&)
{
  return {};
}

// The four id lists are ignored and an empty selection is returned, so ids passed in do not come
// back out.
SubjectSelection CTheDocumentSQL::ResolveSubjectSelection(const IdList&, const IdList&, const IdList&, const IdList&)
{
  return {};
}

PoseSet CTheDocumentSQL::GetSubjectPoses(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetSubjectImageForPose(const QString&, const QString&)
{
  return {};
}

// Returns value-initialised indicators. They cannot be changed through SetHeightIndicators, which
// throws.
HeightIndicators CTheDocumentSQL::GetHeightIndicators()
{
  return {};
}

void CTheDocumentSQL::SetHeightIndicators(const HeightIndicators&)
{
  ThrowNotAvailable("SetHeightIndicators");
}

// Despite the bool result, failure is reported by the exception and not by false, so checking the
// return value is not enough.
bool CTheDocumentSQL::SetSubjectHeight(const QString&, const QString&)
{
  ThrowNotAvailable("SetSubjectHeight");
}

QString CTheDocumentSQL::GetSubjectHeight(const QString&)
{
  return {};
}

// The empty initialiser gives a null shared_ptr, not a query without results. Callers must test
// the pointer before using it.
std::shared_ptr<LookupSubjectQuery> CTheDocumentSQL::LookupSubjects(const QString&)
{
  return {};
}

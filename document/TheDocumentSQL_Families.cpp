// The family sets and families store.
//
// Not built yet: queries answer empty and changes throw CMyException
// E_NOTIMPL, so nothing is ever lost silently.
#include "document/TheDocumentSQL.h"

IdList CTheDocumentSQL::GetFamilySets()
{
  return {};
}

QString CTheDocumentSQL::AddFamilySet(const QString&)
{
  ThrowNotAvailable("AddFamilySet");
}

QString CTheDocumentSQL::AddFamilySet(const FamilySetInfo&)
{
  ThrowNotAvailable("AddFamilySet");
}

void CTheDocumentSQL::RemoveFamilySet(const QString&)
{
  ThrowNotAvailable("RemoveFamilySet");
}

void CTheDocumentSQL::RenameFamilySet(const QString&, const QString&)
{
  ThrowNotAvailable("RenameFamilySet");
}

QString CTheDocumentSQL::GetFamilySetName(const QString&)
{
  return {};
}

FamilySetInfo CTheDocumentSQL::GetFamilySetInfo(const QString&)
{
  return {};
}

QString CTheDocumentSQL::NewFamilySetKey(const QString&)
{
  ThrowNotAvailable("NewFamilySetKey");
}

QString CTheDocumentSQL::GetFamilySetKey(const QString&)
{
  return {};
}

void CTheDocumentSQL::MoveFamilyToSet(const QString&, const QString&)
{
  ThrowNotAvailable("MoveFamilyToSet");
}

IdList CTheDocumentSQL::GetFamiliesOfSet(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetFamilySet(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetSubjectFamiliesInSet(const QString&, const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetSubjectFamilyWithoutSet(const QString&)
{
  return {};
}

bool CTheDocumentSQL::HasSubjectFamilyWithoutSet(const QString&)
{
  return {};
}

QString CTheDocumentSQL::QueryFamilyByKey(const QString&)
{
  return {};
}

QString CTheDocumentSQL::AddFamily(const QString&, const QString&, const QString&, const DetailsValues&)
{
  ThrowNotAvailable("AddFamily");
}

QString CTheDocumentSQL::AddFamily(const FamilyInfo&, const QString&, const QString&)
{
  ThrowNotAvailable("AddFamily");
}

void CTheDocumentSQL::RemoveFamily(const QString&)
{
  ThrowNotAvailable("RemoveFamily");
}

IdList CTheDocumentSQL::GetFamilies()
{
  return {};
}

bool CTheDocumentSQL::IsFamily(const QString&)
{
  return {};
}

FamilyInfo CTheDocumentSQL::GetFamilyInfo(const QString&)
{
  return {};
}

QByteArray CTheDocumentSQL::GetFamilyGID(const QString&)
{
  return {};
}

QString CTheDocumentSQL::FindFamilyByGID(const QByteArray&)
{
  return {};
}

QString CTheDocumentSQL::QueryFamilyKey(const QString&)
{
  return {};
}

QString CTheDocumentSQL::NewFamilyKey(const QString&)
{
  ThrowNotAvailable("NewFamilyKey");
}

QString CTheDocumentSQL::GetFamilyKey(const QString&)
{
  return {};
}

QString CTheDocumentSQL::FindFamilyByKey(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetFamilyLabel(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::FindFamiliesByLabelInFolder(const QString&, const QString&)
{
  return {};
}

IdList CTheDocumentSQL::FindFamiliesByLabel(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetFamilyName(const QString&)
{
  return {};
}

DetailsValues CTheDocumentSQL::GetFamilyDetails(const QString&)
{
  return {};
}

VARIANT CTheDocumentSQL::GetFamilyDetail(const QString&, const QString&)
{
  return {};
}

void CTheDocumentSQL::RenameFamily(const QString&, const QString&)
{
  ThrowNotAvailable("RenameFamily");
}

void CTheDocumentSQL::NotifyFamilyChanged(const QString&)
{
  ThrowNotAvailable("NotifyFamilyChanged");
}

void CTheDocumentSQL::SetFamilyLabel(const QString&, const QString&)
{
  ThrowNotAvailable("SetFamilyLabel");
}

void CTheDocumentSQL::SetFamilyDetails(const QString&, const DetailsValues&)
{
  ThrowNotAvailable("SetFamilyDetails");
}

void CTheDocumentSQL::SetFamilyDetail(const QString&, const QString&, const VARIANT&)
{
  ThrowNotAvailable("SetFamilyDetail");
}

TagSet CTheDocumentSQL::GetFamilyTags(const QString&)
{
  return {};
}

void CTheDocumentSQL::SetFamilyTags(const QString&, const TagSet&)
{
  ThrowNotAvailable("SetFamilyTags");
}

IdList CTheDocumentSQL::FindFamiliesByUniqueId(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetFamilyMembers(const QString&)
{
  return {};
}

void CTheDocumentSQL::AddFamilyMember(const QString&, const QString&)
{
  ThrowNotAvailable("AddFamilyMember");
}

void CTheDocumentSQL::RemoveFamilyMember(const QString&, const QString&)
{
  ThrowNotAvailable("RemoveFamilyMember");
}

FamilyMember CTheDocumentSQL::GetFamilyMember(const QString&, const QString&)
{
  return {};
}

void CTheDocumentSQL::SetFamilyMember(const QString&, const QString&, const FamilyMember&)
{
  ThrowNotAvailable("SetFamilyMember");
}

IdList CTheDocumentSQL::GetSubjectFamilies(const QString&)
{
  return {};
}

void CTheDocumentSQL::AddFamilyFolder(const QString&, const QString&)
{
  ThrowNotAvailable("AddFamilyFolder");
}

bool CTheDocumentSQL::IsFamilyFolder(const QString&, const QString&)
{
  return {};
}

void CTheDocumentSQL::RemoveFamilyFolder(const QString&, const QString&)
{
  ThrowNotAvailable("RemoveFamilyFolder");
}

IdList CTheDocumentSQL::GetFamilyFolders(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetFamiliesOfFolder(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetFamiliesWithoutFolder()
{
  return {};
}

void CTheDocumentSQL::SetFamilyHomeFolder(const QString&, const QString&)
{
  ThrowNotAvailable("SetFamilyHomeFolder");
}

QString CTheDocumentSQL::GetFamilyHomeFolder(const QString&)
{
  return {};
}

bool CTheDocumentSQL::HasFamilyHomeFolder(const QString&)
{
  return {};
}

bool CTheDocumentSQL::HasFamilyMatchedImage(const QString&)
{
  return {};
}

FamilyImageStatus CTheDocumentSQL::GetFamilyImageStatus(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetFamilyPrimaryImage(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetFamilyImages(const QString&)
{
  return {};
}

PoseSet CTheDocumentSQL::GetFamilyPoses(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetFamilyImageForPose(const QString&, const QString&)
{
  return {};
}

// The folders store.
//
// Not built yet: queries answer empty and changes throw CMyException
// E_NOTIMPL, so nothing is ever lost silently.
#include "document/TheDocumentSQL.h"

// No return statement is needed in the functions that call ThrowNotAvailable, because the
// exception leaves them first. Both AddFolder overloads pass the same name.
QString CTheDocumentSQL::AddFolder(const QString&, const QString&, const DetailsValues&)
{
  ThrowNotAvailable("AddFolder");
}

QString CTheDocumentSQL::AddFolder(const FolderInfo&, const QString&)
{
  ThrowNotAvailable("AddFolder");
}

void CTheDocumentSQL::RemoveFolder(const QString&)
{
  ThrowNotAvailable("RemoveFolder");
}

void CTheDocumentSQL::MoveFolder(const QString&, const QString&)
{
  ThrowNotAvailable("MoveFolder");
}

// Answers false for every pair of folders, which agrees with MoveFolder: a caller that asks first
// will not run into its exception.
bool CTheDocumentSQL::CanMoveFolder(const QString&, const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetFolders()
{
  return {};
}

// False for every id, in line with the empty list from GetFolders.
bool CTheDocumentSQL::IsFolder(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetChildFolders(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetFolderParent(const QString&)
{
  return {};
}

// With no roots and no child folders, a walk down the folder tree ends at once.
IdList CTheDocumentSQL::GetRootFolders()
{
  return {};
}

// Returns a value-initialised FolderInfo, so a caller cannot tell from an error that the id is
// unknown.
FolderInfo CTheDocumentSQL::GetFolderInfo(const QString&)
{
  return {};
}

QByteArray CTheDocumentSQL::GetFolderGID(const QString&)
{
  return {};
}

// An empty id is the answer for no match, so callers must check for it before using the result.
QString CTheDocumentSQL::FindFolderByGID(const QByteArray&)
{
  return {};
}

QString CTheDocumentSQL::QueryFolderKey(const QString&)
{
  return {};
}

// Unlike the key queries around it, this one would change the stored key, so it throws.
QString CTheDocumentSQL::NewFolderKey(const QString&)
{
  ThrowNotAvailable("NewFolderKey");
}

QString CTheDocumentSQL::GetFolderKey(const QString&)
{
  return {};
}

QString CTheDocumentSQL::FindFolderByKey(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetFolderName(const QString&)
{
  return {};
}

DetailsValues CTheDocumentSQL::GetFolderDetails(const QString&)
{
  return {};
}

// An empty initialiser gives a VARIANT of type VT_EMPTY, which the families store also treats as
// no value.
VARIANT CTheDocumentSQL::GetFolderDetail(const QString&, const QString&)
{
  return {};
}

void CTheDocumentSQL::RenameFolder(const QString&, const QString&)
{
  ThrowNotAvailable("RenameFolder");
}

// Even a plain change notice throws here, so it must not be called as if it were harmless.
void CTheDocumentSQL::NotifyFolderChanged(const QString&)
{
  ThrowNotAvailable("NotifyFolderChanged");
}

void CTheDocumentSQL::SetFolderDetails(const QString&, const DetailsValues&)
{
  ThrowNotAvailable("SetFolderDetails");
}

void CTheDocumentSQL::SetFolderDetail(const QString&, const QString&, const VARIANT&)
{
  ThrowNotAvailable("SetFolderDetail");
}

TagSet CTheDocumentSQL::GetFolderTags(const QString&)
{
  return {};
}

void CTheDocumentSQL::SetFolderTags(const QString&, const TagSet&)
{
  ThrowNotAvailable("SetFolderTags");
}

void CTheDocumentSQL::SetFolderExcludeOnline(const QString&, int)
{
  ThrowNotAvailable("SetFolderExcludeOnline");
}

// The result is 0 for every folder, whatever was passed to the setter, which throws.
int CTheDocumentSQL::GetFolderExcludeOnline(const QString&)
{
  return {};
}

void CTheDocumentSQL::SetFolderPresentOnline(const QString&, int)
{
  ThrowNotAvailable("SetFolderPresentOnline");
}

int CTheDocumentSQL::GetFolderPresentOnline(const QString&)
{
  return {};
}

bool CTheDocumentSQL::HasFolderMatchedImage(const QString&)
{
  return {};
}

FolderImageStatus CTheDocumentSQL::GetFolderImageStatus(const QString&)
{
  return {};
}

QString CTheDocumentSQL::GetFolderPrimaryImage(const QString&)
{
  return {};
}

IdList CTheDocumentSQL::GetFolderImages(const QString&)
{
  return {};
}

PoseSet CTheDocumentSQL::GetFolderPoses(const QString&)
{
  return {};
}

// An empty id means no image for the pose, matching the empty set from GetFolderPoses.
QString CTheDocumentSQL::GetFolderImageForPose(const QString&, const QString&)
{
  return {};
}

// Job lifecycle, job keys and the selection of objects of any job.
//
// Not built yet: opening and creating jobs and the selections throw
// CMyException E_NOTIMPL; the look-ups find nothing.
#include "document/TheDocumentSQL.h"

bool CTheDocumentSQL::CreateJob(const QString&, int, const JobProperties&, bool)
{
  ThrowNotAvailable("CreateJob");
}

bool CTheDocumentSQL::OpenJobReference(const QString&, int)
{
  ThrowNotAvailable("OpenJobReference");
}

bool CTheDocumentSQL::ReopenJob(int)
{
  ThrowNotAvailable("ReopenJob");
}

bool CTheDocumentSQL::CloseJob()
{
  // Queued image edits belong to this job: write them before it goes.
  FlushDeferredWrites();
  const bool wasOpen = m_isOpen;
  m_isOpen = false;
  return wasOpen;
}

QString CTheDocumentSQL::NewJobKey()
{
  ThrowNotAvailable("NewJobKey");
}

QByteArray CTheDocumentSQL::GetJobGID()
{
  return {};
}

bool CTheDocumentSQL::EditJobProperties(QWidget*)
{
  ThrowNotAvailable("EditJobProperties");
}

void CTheDocumentSQL::ClearImagePaths()
{
  ThrowNotAvailable("ClearImagePaths");
}

const AspectRatioSettings& CTheDocumentSQL::GetAspectRatioSettings(int)
{
  ThrowNotAvailable("GetAspectRatioSettings");
}

QString CTheDocumentSQL::FindSubjectIdAnyJob(const QString&)
{
  return {};
}

QString CTheDocumentSQL::FindImageIdAnyJob(const QString&)
{
  return {};
}

bool CTheDocumentSQL::OrderExists(const QString&)
{
  return false;
}

void CTheDocumentSQL::SelectSubject(const QString&)
{
  ThrowNotAvailable("SelectSubject");
}

void CTheDocumentSQL::SelectImage(const QString&)
{
  ThrowNotAvailable("SelectImage");
}

void CTheDocumentSQL::SelectOrder(const QString&)
{
  ThrowNotAvailable("SelectOrder");
}

// Job lifecycle.
//
// Not built yet: opening and creating jobs throw CMyException E_NOTIMPL.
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

void CTheDocumentSQL::ClearImagePaths()
{
  ThrowNotAvailable("ClearImagePaths");
}

const AspectRatioSettings& CTheDocumentSQL::GetAspectRatioSettings(int)
{
  ThrowNotAvailable("GetAspectRatioSettings");
}

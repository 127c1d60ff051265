#pragma once
// Close and compact: a template file written anew, so the space of removed
// and replaced streams is given back. The file is complete or unchanged:
// the new copy is written beside it and renamed over it only when whole.
#include "templates/file/CompoundFile.h"

#include <QString>

// Throws pmvImage::Error when the file cannot be read as a compound file,
// when it or its folder cannot be written (STG_E_ACCESSDENIED), or when
// writing fails; the file is then as it was. `hook` is the compound file's
// save hook (tests plant failures with it).
void CompactTemplateFile(const QString& path, cfile::CompoundFile::SaveHook hook = {});

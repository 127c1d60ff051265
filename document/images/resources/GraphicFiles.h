#pragma once
// Graphic files: finding a graphic's file in a list of folders and reading
// a file as a graphic record (a bitmap, else a vector drawing).
#include "document/images/ObjectCaches.h"

#include <QString>
#include <QStringList>

#include <functional>

// The file a graphic name or path names: an existing full path itself, else
// in each folder in order its file-name part, then the whole name; empty when
// none exists. Names that climb out of a folder ("..") are not tried there.
QString FindGraphicFileIn(const QString& name, const QStringList& folders);

// The finder's file for the name, else for the name with ".JPG", ".JPEG",
// ".PNG" and ".TIF" appended, the first hit.
QString FindGraphicFileAnyExtension(const QString& name, const std::function<QString(const QString&)>& find);

// The file as a graphic record (object key from "graphic/" and the path):
// a bitmap, else a vector drawing, else the empty record.
GraphicInfo ReadGraphicFile(const QString& path, const QString& source, const char* keyPrefix);

// The graphic of a name through the finder: the empty record when no file is
// found or it cannot be read.
GraphicInfo ReadNamedGraphic(const QString& name, const std::function<QString(const QString&)>& find);

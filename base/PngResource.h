#pragma once
// The program's PNG pictures, compiled in as Qt resources under ":/png/"
// (":/png/ARROWUP"; a numbered one as ":/png/101"), as icons.
#include <QIcon>
#include <QString>

// The picture as an icon (normal mode, off state); a null icon when no such
// resource exists, it is empty or it is not a picture Qt can read.
QIcon LoadPngResource(const QString& name);
QIcon LoadPngResource(int id);

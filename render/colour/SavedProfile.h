#pragma once
// The bytes of a profile LittleCMS made in memory.
#include <QByteArray>

#include <lcms2.h>

// Empty when the profile cannot be saved.
QByteArray SavedProfileBytes(cmsHPROFILE profile);

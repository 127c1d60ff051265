#pragma once
// New GUIDs as the image store writes them into ImageGID for a duplicate.
#include <QString>

// A new (random, version 4) GUID as 22 characters: Base64 of its 16 bytes
// without padding, "/" written as "-" (KeyToText).
QString NewGuidText();

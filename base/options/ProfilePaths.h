#pragma once
// The profile's section "Paths": the four folder lists of the search lists
// (subsections "Images", "Graphics", "Backgrounds" and "Designs", each a
// "Count" and "Path1".."PathN") and three single folders. Read once at
// start-up and written once at exit; the values live in memory between.
#include <QString>

enum class SingleFolder { DesignFiles = 0, DesignGraphics = 1, ImageMasks = 2 };

QString SingleFolderPath(SingleFolder folder);
void SetSingleFolderPath(SingleFolder folder, const QString& path);

// Fills the workstation's search lists and the single folders; a missing
// count is an empty list, a missing path an empty entry.
void LoadPaths();
// Writes them back, deleting the path keys beyond each list's new end.
void SavePaths();

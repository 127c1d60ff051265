#pragma once
// "Browse for Color Profile": a file chooser for *.icm and *.icc files,
// opening in the colour folder when the name given is relative. The chooser
// is replaceable (tests answer it themselves).
#include "base/ReplaceableRunner.h"

#include <QString>

#include <functional>

class QWidget;

// Stores the chosen path into name; false when nothing was chosen.
using ColorProfileBrowser = std::function<bool(QString& name, QWidget* parent)>;
ReplaceableRunner<ColorProfileBrowser>& ColorProfileBrowsers();

bool BrowseForColorProfile(QString& name, QWidget* parent);

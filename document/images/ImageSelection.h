#pragma once
// The images the operator has selected in the image views, for the image
// commands that act on a selection (Edit image). The views install the hook;
// without one those commands are disabled.
#include "base/ReplaceableRunner.h"

#include <QStringList>

#include <functional>

// "&Edit image ...\tCtrl+E": the selected images in the operator's editor.
enum ImageSelectionCommand : int { ID_EDIT_IMAGE = 33003 };

// Image references of the selection, in the views' order.
using ImageSelectionHook = std::function<QStringList()>;
ReplaceableRunner<ImageSelectionHook>& ImageSelectionHooks();

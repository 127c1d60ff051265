#pragma once
// The Tools menu of the main window: the template report, the aspect ratios
// and the multi-layout files of the open job, until the shell and the
// designer give these commands their places.
#include "designer/ui/DesignCommands.h" // ID_EDIT_MULTI_LAYOUTS, also on the designer's menu

class CTheDocument;
class QWidget;

enum ToolsCommandId : int {
    ID_JOB_TEMPLATE_REPORT = 35424,
    // The program's own id, until a screen of the shell takes the command.
    ID_EDIT_ASPECT_RATIOS = 35423,
};

// The ids of the Tools commands, in menu order.
constexpr int kToolsCommandIds[] = {ID_JOB_TEMPLATE_REPORT, ID_EDIT_ASPECT_RATIOS, ID_EDIT_MULTI_LAYOUTS};

// Adds the commands to the document's command table, enabled while a job
// is open; their dialogs open over parent.
void RegisterToolsCommands(CTheDocument& document, QWidget* parent);

// The commands themselves; each does nothing without an open job.
void ShowTemplateReport(CTheDocument& document, QWidget* parent);
void ShowAspectRatios(CTheDocument& document, QWidget* parent);
void ShowMultiLayouts(CTheDocument& document, QWidget* parent);

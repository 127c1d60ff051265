#pragma once
// The Tools menu of the main window: the template report, the aspect ratios
// and the multi-layout files of the open job, until the shell and the
// designer give these commands their places.
class CTheDocument;
class QMenu;
class QWidget;

// Adds the menu's entries; they are enabled while a job is open.
void FillToolsMenu(QMenu& menu, CTheDocument& document, QWidget* parent);

// The commands themselves; each does nothing without an open job.
void ShowTemplateReport(CTheDocument& document, QWidget* parent);
void ShowAspectRatios(CTheDocument& document, QWidget* parent);
void ShowMultiLayouts(CTheDocument& document, QWidget* parent);

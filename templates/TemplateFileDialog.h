#pragma once
// Choosing a template file: the file filters of each kind and the
// program-wide starting folder live here; the dialog itself is a
// replaceable runner that the program's widget library installs
// (templates/ui), so the model shows no widget.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
struct DesignSource;

extern const QString kOpenTemplateTitle; // "Open job"
extern const QString kSaveTemplateTitle; // "Save job"

// What the dialog is asked to show.
struct TemplateFileRequest {
    QWidget* parent = nullptr;
    QString title;
    bool save = false;
    QStringList filters;   // Qt name filters, in order
    QString defaultSuffix; // without the dot; empty for none
    QString folder;        // where the dialog starts; empty for the current one
    int filterIndex = 0;   // the filter selected at start
};

// Shows the dialog; on a choice sets path (and filterIndex to the filter in
// use) and returns true.
using TemplateFileDialogRunner =
        std::function<bool(const TemplateFileRequest& request, QString& path, int& filterIndex)>;
TemplateFileDialogRunner SetTemplateFileDialog(TemplateFileDialogRunner runner);
void SetDefaultTemplateFileDialog(TemplateFileDialogRunner runner);

// The filters and default extension for a kind (-1: every template kind).
TemplateFileRequest TemplateFileRequestFor(int kind, bool save);

// Shows the file dialog; on a choice source becomes a file source of the
// chosen path, the starting folder becomes its folder, and true is returned.
// A file chosen for saving that does not exist yet is made only after the
// operator agreed (CreateTemplateFilePrompt); a no shows the dialog again.
// False on cancel or when no dialog is installed.
bool ChooseTemplateFile(QWidget* parent, const QString& title, int kind, bool save, DesignSource& source);

// "<path>\nThis file does not exist.\nCreate the file?"
QString CreateTemplateFilePrompt(const QString& path);

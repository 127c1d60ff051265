#pragma once
// The template file dialog: a QFileDialog set up from a request of the
// template model, installed as the model's file-dialog runner.
#include "templates/TemplateFileDialog.h"

#include <QFileDialog>

#include <memory>

// A QFileDialog that gives a file name typed without an extension the
// default suffix also when the name is typed as a full path through a folder
// whose name has a dot (QFileDialog looks for a dot in the whole path).
class SuffixedFileDialog : public QFileDialog {
    Q_OBJECT
public:
    using QFileDialog::QFileDialog;

public slots:
    void accept() override;
};

// A dialog for the request, not yet shown.
std::unique_ptr<QFileDialog> MakeTemplateFileDialog(const TemplateFileRequest& request);
// The chosen file and the index of the filter in use of an accepted dialog;
// false when nothing was chosen.
bool ReadTemplateFileChoice(const QFileDialog& dialog, const TemplateFileRequest& request, QString& path,
                            int& filterIndex);

// Installs the dialog as the default template file dialog; the program
// calls it once at start-up.
void RegisterTemplateDialogs();

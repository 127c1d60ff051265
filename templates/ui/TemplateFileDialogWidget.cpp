/*
 * Runs a template file request through Qt's own file dialog. RegisterTemplateDialogs installs a
 * runner that builds the dialog from the request, waits for the operator and, once accepted, reads
 * the path and filter back. The request's filter list serves both ways: an index picks the
 * starting filter, and the chosen filter's text is looked up in it again.
 */
#include "templates/ui/TemplateFileDialogWidget.h"

#include <QFileInfo>
#include <QLineEdit>

void SuffixedFileDialog::accept() {
    // The name edit of Qt's own dialog; a quoted list of names is left alone.
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = edit ? edit->text() : QString();
    if (!defaultSuffix().isEmpty() && !text.isEmpty() && !text.contains(QLatin1Char('"'))) {
        const QFileInfo typed(directory(), text);
        // Only the last part of the path is tested for a dot: with suffix pmt, /v1.2/Made becomes
        // /v1.2/Made.pmt, while Made.txt and the name of an existing folder stay as typed.
        if (!typed.fileName().contains(QLatin1Char('.')) && !typed.isDir())
            edit->setText(text + QLatin1Char('.') + defaultSuffix());
    }
    QFileDialog::accept();
}

std::unique_ptr<QFileDialog> MakeTemplateFileDialog(const TemplateFileRequest& request) {
    auto dialog = std::make_unique<SuffixedFileDialog>(request.parent, request.title, request.folder);
    // SuffixedFileDialog::accept finds its fileNameEdit child only in Qt's widget dialog, so a
    // native one would skip the suffix step.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilters(request.filters);
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog->selectNameFilter(request.filters.at(request.filterIndex));
    dialog->setDefaultSuffix(request.defaultSuffix);
    if (request.save) {
        // Overwriting asks first; a missing folder cannot be chosen.
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    return dialog;
}

bool ReadTemplateFileChoice(const QFileDialog& dialog, const TemplateFileRequest& request, QString& path,
                            int& filterIndex) {
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return false;
    path = files.first();
    const int index = request.filters.indexOf(dialog.selectedNameFilter());
    // A filter text that is not in the request gives -1, and the caller's index then stays as it
    // was.
    if (index >= 0)
        filterIndex = index;
    return true;
}

void RegisterTemplateDialogs() {
    SetDefaultTemplateFileDialog([](const TemplateFileRequest& request, QString& path, int& filterIndex) {
        std::unique_ptr<QFileDialog> dialog = MakeTemplateFileDialog(request);
        if (dialog->exec() != QDialog::Accepted)
            return false;
        return ReadTemplateFileChoice(*dialog, request, path, filterIndex);
    });
}

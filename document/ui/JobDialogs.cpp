#include "document/ui/JobDialogs.h"

#include "base/ui/ModalDialog.h"
#include "document/job/shell/FrameTitle.h"
#include "document/images/OnError.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/ui/ImagePreviewDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace {

bool ShowDraftSizeDialog(QWidget* parent, const QList<int>& sizes, int currentSize, int& chosenSize) {
    CImagePreviewDlg dialog(sizes, currentSize, parent);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    chosenSize = dialog.GetChosenSize();
    return true;
}

// A picture that cannot be read: the warning box with Abort, Retry and
// Ignore. A box that cannot be shown counts as Ignore.
ErrorChoice ShowErrorPrompt(const QString& message) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), message,
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QApplication::activeWindow());
    RunModalDialog(box);
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Abort:
        return ErrorChoice::Abort;
    case QMessageBox::Retry:
        return ErrorChoice::Retry;
    default:
        return ErrorChoice::Ignore;
    }
}

} // namespace

void RegisterJobDialogs() {
    SetDefaultDraftSizeDialog(ShowDraftSizeDialog);
    ErrorPromptRunner().SetDefault(ShowErrorPrompt);
    SetFrameTitleSetter([](QObject* frame, const QString& title) {
        if (auto* widget = qobject_cast<QWidget*>(frame))
            widget->setWindowTitle(title);
    });
}

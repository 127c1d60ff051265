#include "document/ui/JobDialogs.h"

#include "base/ui/ModalDialog.h"
#include "document/job/FrameTitle.h"
#include "document/job/JobSelectDialog.h"
#include "document/schema/JobDatabase.h"
#include "document/ui/ConnectForm.h"
#include "document/ui/ImagePreviewDlg.h"
#include "document/ui/JobSelectForms.h"

#include <QWidget>

namespace {

bool ShowDraftSizeDialog(QWidget* parent, const QList<int>& sizes, int currentSize, int& chosenSize) {
    CImagePreviewDlg dialog(sizes, currentSize, parent);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    chosenSize = dialog.GetChosenSize();
    return true;
}

} // namespace

void RegisterJobDialogs() {
    sql::SetDefaultConnectDialog(sql::ShowConnectForm);
    SetDefaultJobSelectDialog(BuiltInJobSelectDialog);
    SetDefaultFindDialogs(BuiltInFindImage, BuiltInFindSubject);
    SetDefaultDraftSizeDialog(ShowDraftSizeDialog);
    SetFrameTitleSetter([](QObject* frame, const QString& title) {
        if (auto* widget = qobject_cast<QWidget*>(frame))
            widget->setWindowTitle(title);
    });
}

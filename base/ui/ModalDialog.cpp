#include "base/ui/ModalDialog.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/ModalBoxes.h"

#include <QCoreApplication>

namespace {

int& AnsweredScopes() {
    static int depth = 0;
    return depth;
}

} // namespace

int RunModalDialog(QDialog& dialog) {
    if (AnsweredScopes() == 0 && !CanShowModalBoxes()) {
        ShowMessage(QCoreApplication::translate("ModalDialog",
                                                "The dialog \"%1\" was not opened: no one can answer it here.")
                            .arg(dialog.windowTitle()),
                    ReportIcon::Warning);
        return QDialog::Rejected;
    }
    return dialog.exec();
}

ScopedAnsweredModalDialogs::ScopedAnsweredModalDialogs() {
    ++AnsweredScopes();
}

ScopedAnsweredModalDialogs::~ScopedAnsweredModalDialogs() {
    --AnsweredScopes();
}

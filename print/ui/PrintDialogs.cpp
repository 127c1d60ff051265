/*
 * Registers a runner that shows the modal print dialog over the active window and hands over the
 * chosen pages only on confirmation; after a cancel the caller's pages are left untouched.
 */
#include "print/ui/PrintDialogs.h"

#include "base/ui/ModalDialog.h"
#include "print/PrintEngine.h"
#include "print/PrintWindow.h"
#include "print/ui/PrintQuenvarDlg.h"

#include <QApplication>

void InstallPrintDialogs() {
    SetPrintDialogRunner([](CTheDocument& document, PrintDialogMode mode, SelectedPages& pages, bool running) {
        CPrintQuenvarDlg dialog(&document, CurrentPrintEngine(), {mode == PrintDialogMode::Print, running},
                                QApplication::activeWindow());
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return false;
        pages = dialog.Selected();
        return true;
    });
}

#include "document/ui/EditWaitDialog.h"

#include "base/ui/WindowDisabler.h"
#include "document/images/EditExternal.h"
#include "document/job/shell/FrameTitle.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void RunEditWaitDialog() {
    QWidget* mainWindow = MainFrame();
    WindowDisabler disabled(mainWindow);

    // No caption: a window of its own over the (disabled) main window.
    QDialog dialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint);
    dialog.setObjectName(QLatin1String(kEditWaitDialogName));
    dialog.setEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QDialog::tr("Editing image(s) ... when finished click on Continue"), &dialog);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* proceed = new QPushButton(QDialog::tr("Continue"), &dialog);
    proceed->setDefault(true);
    layout->addWidget(proceed, 0, Qt::AlignHCenter);
    QObject::connect(proceed, &QPushButton::clicked, &dialog, &QDialog::accept);

    QEventLoop waiting;
    QObject::connect(&dialog, &QDialog::finished, &waiting, &QEventLoop::quit);
    dialog.show();
    if (mainWindow)
        dialog.move(mainWindow->geometry().center() - dialog.rect().center());
    waiting.exec();
    dialog.hide();

    disabled.Restore();
    if (mainWindow) {
        mainWindow->raise();
        mainWindow->activateWindow();
        mainWindow->update();
    }
}

void RegisterEditWaitDialog() {
    EditWaitRunners().SetDefault(RunEditWaitDialog);
}

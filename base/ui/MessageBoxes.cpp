#include "base/ui/MessageBoxes.h"

#include "base/errors/ModalBoxes.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon BoxIcon(ReportIcon icon) {
    switch (icon) {
    case ReportIcon::Information:
        return QMessageBox::Information;
    case ReportIcon::Warning:
        return QMessageBox::Warning;
    case ReportIcon::Error:
        return QMessageBox::Critical;
    case ReportIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void ShowErrorBox(const ErrorReport& report) {
    if (!CanShowModalBoxes()) {
        ErrorReporter::FallbackHandler(report);
        return;
    }
    QMessageBox box(BoxIcon(report.icon), report.caption, report.text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool AskWithBox(const OperatorQuestion& question) {
    if (!CanShowModalBoxes())
        return FallbackQuestion(question);
    QMessageBox box(QMessageBox::Question, ErrorReporter::ApplicationTitle(), question.text,
                    QMessageBox::Yes | QMessageBox::No, question.parent);
    box.setDefaultButton(question.defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

OperatorAnswer AskThreeWayWithBox(const OperatorQuestion& question) {
    if (!CanShowModalBoxes())
        return FallbackThreeWayQuestion(question);
    QMessageBox box(QMessageBox::Question, ErrorReporter::ApplicationTitle(), question.text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, question.parent);
    box.setDefaultButton(question.defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    default:
        return AnswerCancel;
    }
}

void InstallMessageBoxes() {
    ErrorReporter::SetDefaultHandler(&ShowErrorBox);
    SetDefaultQuestionHandler(&AskWithBox);
    SetDefaultThreeWayQuestionHandler(&AskThreeWayWithBox);
}

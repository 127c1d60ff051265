/*
 * Puts a yes/no question to the installed handler or, when none is set, to a message box. The
 * handler sits in one process-wide slot, and replacing it hands back the previous one.
 * ScopedQuestionAnswer uses that to give a fixed answer and restore the old handler, so nested
 * scopes must end in reverse order.
 */
#include "base/OperatorQuestion.h"

#include "base/ErrorReport.h"
#include "base/ModalBoxes.h"

#include <QMessageBox>
#include <QStringList>

#include <cstdio>

namespace {

QuestionHandler& CurrentHandler() {
    static QuestionHandler handler;
    return handler;
}

bool DefaultQuestion(const OperatorQuestion& question) {
    if (!CanShowModalBoxes()) {
        std::fprintf(stderr, "%s: %s (answered no: no one can answer here)\n",
                     ErrorReporter::ApplicationTitle().toLocal8Bit().constData(),
                     question.text.toLocal8Bit().constData());
        return false;
    }
    QMessageBox box(QMessageBox::Question, ErrorReporter::ApplicationTitle(), question.text,
                    QMessageBox::Yes | QMessageBox::No, question.parent);
    box.setDefaultButton(question.defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    // Any result other than Yes counts as no.
    return box.exec() == QMessageBox::Yes;
}

} // namespace

bool AskOperator(const OperatorQuestion& question) {
    const QuestionHandler& handler = CurrentHandler();
    return handler ? handler(question) : DefaultQuestion(question);
}

QuestionHandler SetQuestionHandler(QuestionHandler handler) {
    QuestionHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

ScopedQuestionAnswer::ScopedQuestionAnswer(bool answer) {
    // The handler captures this to record each question's text, so the object must stay at its
    // address while installed.
    m_previous = SetQuestionHandler([this, answer](const OperatorQuestion& question) {
        m_questions << question.text;
        return answer;
    });
}

ScopedQuestionAnswer::~ScopedQuestionAnswer() {
    SetQuestionHandler(std::move(m_previous));
}

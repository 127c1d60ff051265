#include "base/errors/OperatorQuestion.h"

#include "base/errors/ErrorReport.h"

#include <QStringList>

#include <cstdio>

namespace {

QuestionHandler& CurrentHandler() {
    static QuestionHandler handler;
    return handler;
}

QuestionHandler& DefaultHandler() {
    static QuestionHandler handler;
    return handler;
}

ThreeWayQuestionHandler& CurrentThreeWayHandler() {
    static ThreeWayQuestionHandler handler;
    return handler;
}

ThreeWayQuestionHandler& DefaultThreeWayHandler() {
    static ThreeWayQuestionHandler handler;
    return handler;
}

} // namespace

bool AskOperator(const OperatorQuestion& question) {
    const QuestionHandler& handler = CurrentHandler();
    if (handler)
        return handler(question);
    const QuestionHandler& installed = DefaultHandler();
    return installed ? installed(question) : FallbackQuestion(question);
}

QuestionHandler SetDefaultQuestionHandler(QuestionHandler handler) {
    QuestionHandler previous = std::move(DefaultHandler());
    DefaultHandler() = std::move(handler);
    return previous;
}

bool FallbackQuestion(const OperatorQuestion& question) {
    std::fprintf(stderr, "%s: %s (answered no: no one can answer here)\n",
                 ErrorReporter::ApplicationTitle().toLocal8Bit().constData(), question.text.toLocal8Bit().constData());
    return false;
}

QuestionHandler SetQuestionHandler(QuestionHandler handler) {
    QuestionHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

ScopedQuestionAnswer::ScopedQuestionAnswer(bool answer) {
    m_previous = SetQuestionHandler([this, answer](const OperatorQuestion& question) {
        m_questions << question.text;
        return answer;
    });
}

ScopedQuestionAnswer::~ScopedQuestionAnswer() {
    SetQuestionHandler(std::move(m_previous));
}

OperatorAnswer AskOperatorThreeWay(const OperatorQuestion& question) {
    if (const ThreeWayQuestionHandler& handler = CurrentThreeWayHandler())
        return handler(question);
    const ThreeWayQuestionHandler& installed = DefaultThreeWayHandler();
    return installed ? installed(question) : FallbackThreeWayQuestion(question);
}

ThreeWayQuestionHandler SetThreeWayQuestionHandler(ThreeWayQuestionHandler handler) {
    ThreeWayQuestionHandler previous = std::move(CurrentThreeWayHandler());
    CurrentThreeWayHandler() = std::move(handler);
    return previous;
}

ThreeWayQuestionHandler SetDefaultThreeWayQuestionHandler(ThreeWayQuestionHandler handler) {
    ThreeWayQuestionHandler previous = std::move(DefaultThreeWayHandler());
    DefaultThreeWayHandler() = std::move(handler);
    return previous;
}

OperatorAnswer FallbackThreeWayQuestion(const OperatorQuestion& question) {
    std::fprintf(stderr, "%s: %s (answered cancel: no one can answer here)\n",
                 ErrorReporter::ApplicationTitle().toLocal8Bit().constData(), question.text.toLocal8Bit().constData());
    return AnswerCancel;
}

ScopedThreeWayAnswer::ScopedThreeWayAnswer(OperatorAnswer answer) {
    m_previous = SetThreeWayQuestionHandler([this, answer](const OperatorQuestion& question) {
        m_questions << question.text;
        return answer;
    });
}

ScopedThreeWayAnswer::~ScopedThreeWayAnswer() {
    SetThreeWayQuestionHandler(std::move(m_previous));
}

/*
 * Sends a question to the first handler found in two replaceable slots, and to a fallback when
 * both are empty. The yes/no and three-way forms are two instantiations of one template, so each
 * has its own pair of slots and a handler set for one form never answers the other. Setting a
 * handler swaps it with what the slot held, which the scoped classes keep and put back when they
 * end. The slots have no lock.
 */
#include "base/errors/OperatorQuestion.h"

#include "base/errors/ErrorReport.h"

#include <QStringList>

#include <cstdio>

namespace {

// One form of question: the handler a test or caller put in place, over the
// installed default, over the fallback that answers without a window.
template <class Answer>
struct QuestionRoute {
    using Handler = std::function<Answer(const OperatorQuestion&)>;

    // Built on first use, so a handler can be set even while other static objects are being
    // constructed.
    static Handler& Current() {
        static Handler handler;
        return handler;
    }
    static Handler& Installed() {
        static Handler handler;
        return handler;
    }
    static Handler Replace(Handler& slot, Handler handler) {
        Handler previous = std::move(slot);
        slot = std::move(handler);
        return previous;
    }
    static Answer Ask(const OperatorQuestion& question, Answer (*fallback)(const OperatorQuestion&)) {
        // The handler runs in place, not as a copy, so it must not replace its own slot while it
        // runs.
        if (const Handler& handler = Current())
            return handler(question);
        const Handler& installed = Installed();
        return installed ? installed(question) : fallback(question);
    }
};

using YesNoRoute = QuestionRoute<bool>;
using ThreeWayRoute = QuestionRoute<OperatorAnswer>;

void WriteUnanswered(const OperatorQuestion& question, const char* answer) {
    std::fprintf(stderr, "%s: %s (answered %s: no one can answer here)\n",
                 ErrorReporter::ApplicationTitle().toLocal8Bit().constData(), question.text.toLocal8Bit().constData(),
                 answer);
}

} // namespace

bool AskOperator(const OperatorQuestion& question) {
    return YesNoRoute::Ask(question, &FallbackQuestion);
}

QuestionHandler SetDefaultQuestionHandler(QuestionHandler handler) {
    return YesNoRoute::Replace(YesNoRoute::Installed(), std::move(handler));
}

bool FallbackQuestion(const OperatorQuestion& question) {
    WriteUnanswered(question, "no");
    return false;
}

QuestionHandler SetQuestionHandler(QuestionHandler handler) {
    return YesNoRoute::Replace(YesNoRoute::Current(), std::move(handler));
}

ScopedQuestionAnswer::ScopedQuestionAnswer(bool answer) {
    // The handler holds this, so nested objects must end in reverse order: with true outside and
    // false inside, the inner end brings back true.
    m_previous = SetQuestionHandler([this, answer](const OperatorQuestion& question) {
        m_questions << question.text;
        return answer;
    });
}

ScopedQuestionAnswer::~ScopedQuestionAnswer() {
    SetQuestionHandler(std::move(m_previous));
}

OperatorAnswer AskOperatorThreeWay(const OperatorQuestion& question) {
    return ThreeWayRoute::Ask(question, &FallbackThreeWayQuestion);
}

ThreeWayQuestionHandler SetThreeWayQuestionHandler(ThreeWayQuestionHandler handler) {
    return ThreeWayRoute::Replace(ThreeWayRoute::Current(), std::move(handler));
}

ThreeWayQuestionHandler SetDefaultThreeWayQuestionHandler(ThreeWayQuestionHandler handler) {
    return ThreeWayRoute::Replace(ThreeWayRoute::Installed(), std::move(handler));
}

OperatorAnswer FallbackThreeWayQuestion(const OperatorQuestion& question) {
    WriteUnanswered(question, "cancel");
    return AnswerCancel;
}

ScopedThreeWayAnswer::ScopedThreeWayAnswer(OperatorAnswer answer) {
    m_previous = SetThreeWayQuestionHandler([this, answer](const OperatorQuestion& question) {
        m_questions << question.text;
        return answer;
    });
}

// An empty m_previous is put back too, and then the installed default answers again.
ScopedThreeWayAnswer::~ScopedThreeWayAnswer() {
    SetThreeWayQuestionHandler(std::move(m_previous));
}

#pragma once
// Yes/no and yes/no/cancel questions to the operator. Every question goes through one
// replaceable handler, so tests answer it without a window.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct OperatorQuestion {
    QWidget* parent = nullptr;
    QString text;
    bool defaultYes = false; // the button that Enter presses
};

// True when the operator answered yes. UI thread only.
bool AskOperator(const OperatorQuestion& question);

using QuestionHandler = std::function<bool(const OperatorQuestion&)>;
// Replaces the handler and returns the previous one; an empty handler
// restores the default.
QuestionHandler SetQuestionHandler(QuestionHandler handler);
// Installs the default (the program's Yes/No box, base/ui) and returns the
// previous one; an empty one puts the fallback back: a line on stderr and
// the answer no.
QuestionHandler SetDefaultQuestionHandler(QuestionHandler handler);
// The fallback itself.
bool FallbackQuestion(const OperatorQuestion& question);

// Answers every question asked while it lives and records them; puts the
// previous handler back when it ends. Meant for tests.
class ScopedQuestionAnswer {
public:
    explicit ScopedQuestionAnswer(bool answer);
    ~ScopedQuestionAnswer();
    ScopedQuestionAnswer(const ScopedQuestionAnswer&) = delete;
    ScopedQuestionAnswer& operator=(const ScopedQuestionAnswer&) = delete;

    const QStringList& Questions() const { return m_questions; }

private:
    QStringList m_questions;
    QuestionHandler m_previous;
};

// The three-way form (Yes, No, Cancel), e.g. "save the changes first?".
enum OperatorAnswer : int { AnswerYes = 0, AnswerNo = 1, AnswerCancel = 2 };

// The operator's answer. UI thread only.
OperatorAnswer AskOperatorThreeWay(const OperatorQuestion& question);

using ThreeWayQuestionHandler = std::function<OperatorAnswer(const OperatorQuestion&)>;
// As for the yes/no form: a replaceable handler over an installed default
// (the program's Yes/No/Cancel box); without either the fallback writes a
// line on stderr and answers Cancel, which changes nothing.
ThreeWayQuestionHandler SetThreeWayQuestionHandler(ThreeWayQuestionHandler handler);
ThreeWayQuestionHandler SetDefaultThreeWayQuestionHandler(ThreeWayQuestionHandler handler);
OperatorAnswer FallbackThreeWayQuestion(const OperatorQuestion& question);

// Answers every three-way question asked while it lives and records them.
// Meant for tests.
class ScopedThreeWayAnswer {
public:
    explicit ScopedThreeWayAnswer(OperatorAnswer answer);
    ~ScopedThreeWayAnswer();
    ScopedThreeWayAnswer(const ScopedThreeWayAnswer&) = delete;
    ScopedThreeWayAnswer& operator=(const ScopedThreeWayAnswer&) = delete;

    const QStringList& Questions() const { return m_questions; }

private:
    QStringList m_questions;
    ThreeWayQuestionHandler m_previous;
};

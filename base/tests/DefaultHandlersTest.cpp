#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"

#include <gtest/gtest.h>

// The installed defaults (the widget layer's boxes in the program) answer
// when no handler is set, an empty handler brings them back, and without one
// the stderr fallback answers (a question with no).
TEST(DefaultHandlersTest, InstalledDefaultsAnswerUntilRemoved) {
    QStringList seen;
    const ErrorReporter::Handler previousReporter =
            ErrorReporter::SetDefaultHandler([&seen](const ErrorReport& report) { seen << report.text; });
    const QuestionHandler previousQuestion = SetDefaultQuestionHandler([&seen](const OperatorQuestion& question) {
        seen << question.text;
        return true;
    });
    const ErrorReporter::Handler previousHandler = ErrorReporter::SetHandler({});
    const QuestionHandler previousAsked = SetQuestionHandler({});

    ShowMessage(QStringLiteral("first"));
    EXPECT_TRUE(AskOperator({nullptr, QStringLiteral("sure?")}));
    {
        ScopedReportCapture capture;
        ShowMessage(QStringLiteral("captured"));
        EXPECT_EQ(capture.Count(), 1);
    }
    ShowMessage(QStringLiteral("after the capture"));
    EXPECT_EQ(seen, (QStringList{"first", "sure?", "after the capture"}));

    ErrorReporter::SetDefaultHandler({});
    SetDefaultQuestionHandler({});
    ShowMessage(QStringLiteral("to stderr"));
    EXPECT_FALSE(AskOperator({nullptr, QStringLiteral("nobody answers")}));
    EXPECT_EQ(seen.size(), 3);

    ErrorReporter::SetHandler(previousHandler);
    SetQuestionHandler(previousAsked);
    ErrorReporter::SetDefaultHandler(previousReporter);
    SetDefaultQuestionHandler(previousQuestion);
}

// The three-way form: a scoped answer, the installed default, and Cancel
// from the fallback, so that nothing is given up when no one can answer.
TEST(DefaultHandlersTest, ThreeWayQuestions) {
    const ThreeWayQuestionHandler previousAsked = SetThreeWayQuestionHandler({});
    const ThreeWayQuestionHandler previousDefault =
            SetDefaultThreeWayQuestionHandler([](const OperatorQuestion&) { return AnswerNo; });
    EXPECT_EQ(AskOperatorThreeWay({nullptr, QStringLiteral("save?")}), AnswerNo);
    {
        ScopedThreeWayAnswer answer(AnswerYes);
        EXPECT_EQ(AskOperatorThreeWay({nullptr, QStringLiteral("save now?")}), AnswerYes);
        EXPECT_EQ(answer.Questions(), QStringList{"save now?"});
    }
    SetDefaultThreeWayQuestionHandler({});
    EXPECT_EQ(AskOperatorThreeWay({nullptr, QStringLiteral("nobody answers")}), AnswerCancel);

    SetThreeWayQuestionHandler(previousAsked);
    SetDefaultThreeWayQuestionHandler(previousDefault);
}

// The designer screen offscreen: New through the new-template runner, the
// save prompt's three answers, and the exit veto.
#include "base/OperatorQuestion.h"
#include "base/ProgramEvents.h"
#include "designer/DesignDialogs.h"
#include "designer/ui/DesignCommands.h"
#include "designer/ui/DesignFrame.h"
#include "designer/ui/DesignImageView.h"
#include "templates/DesignHeader.h"
#include "templates/DesignTemplate.h"

#include <gtest/gtest.h>

namespace {

class DesignFrameTest : public testing::Test {
protected:
    void SetUp() override {
        DesignDialogs::Instance().SetNewTemplateDialog([](QWidget*) { return DesignKindOrderHeader; });
    }
    void TearDown() override { DesignDialogs::Instance().SetNewTemplateDialog({}); }
    CDesignFrame frame;
};

TEST_F(DesignFrameTest, NewMakesATemplateOfTheChosenKind) {
    CommandTable& commands = *frame.GetScreenCommands();
    EXPECT_FALSE(commands.Query(ID_DESIGN_SAVE).enabled);
    EXPECT_FALSE(commands.Query(ID_DESIGN_PRINTABLE).enabled);
    EXPECT_TRUE(commands.Execute(ID_DESIGN_NEW));
    ASSERT_TRUE(frame.EditedTemplate());
    EXPECT_EQ(frame.EditedTemplate()->GetKind(), DesignKindOrderHeader);
    EXPECT_TRUE(frame.View()->Canvas().Image()) << "the view shows the new page";
    EXPECT_TRUE(commands.Query(ID_DESIGN_PRINTABLE).checked);
    EXPECT_FALSE(commands.Query(ID_DESIGN_CLOSE_COMPACT).enabled) << "made by New";
}

TEST_F(DesignFrameTest, CancelInTheSavePromptKeepsTheTemplateAndVetoesExit) {
    frame.GetScreenCommands()->Execute(ID_DESIGN_NEW);
    CDesignTemplate* first = frame.EditedTemplate();
    first->SetModified();
    {
        ScopedThreeWayAnswer cancel(AnswerCancel);
        frame.GetScreenCommands()->Execute(ID_DESIGN_NEW);
        EXPECT_EQ(frame.EditedTemplate(), first);
        ExitingEvent exiting;
        ProgramEventSource().Fire(exiting);
        EXPECT_TRUE(exiting.veto);
        EXPECT_EQ(cancel.Questions().size(), 2);
    }
    {
        ScopedThreeWayAnswer no(AnswerNo);
        ExitingEvent exiting;
        ProgramEventSource().Fire(exiting);
        EXPECT_FALSE(exiting.veto);
        frame.GetScreenCommands()->Execute(ID_DESIGN_NEW);
        EXPECT_NE(frame.EditedTemplate(), first) << "No drops the changes";
    }
}

} // namespace

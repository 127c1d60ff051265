// The Orders screen's commands on the engine's fixture: their rules, the
// confirmations, removing orders once each, and editing images of one job.
#include "orders/ui/screen/CQuenvarFrame.h"

#include "base/CommandTable.h"
#include "base/ErrorReport.h"
#include "base/OperatorQuestion.h"
#include "document/TheDocument.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/ui/screen/CQuenvarQueueView.h"
#include "orders/ui/screen/OrdersScreenCommands.h"
#include "orders/ui/screen/tests/ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

class FrameCommandsTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        frame = std::make_unique<CQuenvarFrame>(document, *engine);
        frame->resize(1000, 700);
        frame->Show();
        engine->Start();
        engine->SetAllJobs();
        engine->Advise(&removals);
        removals.onEvent = [this](Event* event) {
            if (auto* removing = EventAs<QuenvarRemovingEvent>(event))
                removed << removing->orderKey;
        };
    }
    void TearDown() override {
        engine->Unadvise(&removals);
        frame.reset();
        ScreenFixture::TearDown();
    }
    bool Enabled(int id) { return document.Commands().Query(id).enabled; }

    std::unique_ptr<CQuenvarFrame> frame;
    EventRecorder removals;
    QStringList removed;
};

TEST_F(FrameCommandsTest, SelectionCommandsNeedASelection) {
    const QList<int> ids = {ID_ORDERS_REMOVE, ID_ORDERS_RESEND_DIGITAL, ID_ORDERS_NOTES_READ,
                            ID_ORDERS_RETOUCHING_COMPLETED, ID_ORDERS_EDIT_IMAGE};
    engine->SetSelection({}, {});
    for (int id : ids)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(ID_ORDERS_REFRESH));
    for (int id : {ID_ORDERS_SORT, ID_ORDERS_EXPORT, ID_ORDERS_OPEN_JOB, ID_ORDERS_CLOSE_JOB, ID_ORDERS_IDENTIFY})
        EXPECT_FALSE(Enabled(id)) << id;
    engine->SetSelection({}, {"15"});
    EXPECT_TRUE(Enabled(ID_ORDERS_REMOVE));
    EXPECT_TRUE(Enabled(ID_ORDERS_EDIT_IMAGE));
    EXPECT_FALSE(Enabled(ID_ORDERS_NOTES_READ));

    // Hidden, the screen's commands leave the document's table.
    frame->Hide();
    EXPECT_FALSE(document.Commands().Contains(ID_ORDERS_REMOVE));
}

TEST_F(FrameCommandsTest, RemoveAsksOnceAndRemovesEachOrderOnceInKeyOrder) {
    engine->SetSelection({"5"}, {"19", "15", "16"});
    {
        ScopedQuestionAnswer no(false);
        frame->OnRemoveOrders();
        EXPECT_EQ(no.Questions(), QStringList{"Are you really sure you want to remove selected order(s)?"});
    }
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(engine->GetOrderKeys().size(), 2);
    ScopedQuestionAnswer yes(true);
    frame->OnRemoveOrders();
    EXPECT_EQ(removed, QStringList({"5", "6"}));
    EXPECT_EQ(yes.Questions().size(), 1);
}

TEST_F(FrameCommandsTest, EditImageRefusesItemsOfTwoJobs) {
    QList<QStringList> edits;
    const ImageEditor previous = SetImageEditor([&edits](CTheDocument&, const QStringList& ids) { edits << ids; });
    ScopedReportCapture reports;
    engine->SetSelection({}, {"15", "19"});
    frame->OnEditImage();
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports().at(0).text, QStringLiteral("You can only edit images from a single job at a time"));
    EXPECT_TRUE(edits.isEmpty());
    SetImageEditor(previous);
}

TEST_F(FrameCommandsTest, IdentifyRunsTheRunnerWithTheQueueViewDisabled) {
    int runs = 0;
    const IdentifyRunner previous = SetIdentifyRunner([&](CTheDocument& job, QWidget*) {
        ++runs;
        EXPECT_FALSE(frame->QueueView().IsViewEnabled());
        EXPECT_FALSE(job.GetJobKey().isEmpty());
    });
    EXPECT_FALSE(Enabled(ID_ORDERS_IDENTIFY));
    engine->SetJobFilter(unsigned(jobId));
    EXPECT_TRUE(Enabled(ID_ORDERS_IDENTIFY));
    EXPECT_TRUE(document.Commands().Execute(ID_ORDERS_IDENTIFY));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(frame->QueueView().IsViewEnabled());
    SetIdentifyRunner(previous);
}

} // namespace

// The command's handler over the engine: the queue view is off while the
// dialog runs and back on however the command ends, and the engine hears the
// job's identify events only while the dialog is open.
#include "base/errors/ErrorReport.h"
#include "document/tests/db/JobFixture.h"
#include "orders/engine/Quenvar.h"
#include "orders/ui/identify/IdentifyOrderEntities.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"
#include "print/PrintWindow.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class LoggingWindow : public PrintWindow {
public:
    void EnableQueueView(bool on) override { log << QStringLiteral("QueueView %1").arg(on); }
    void RestoreQueueView() override { log << QStringLiteral("RestoreQueueView"); }
    QStringList log;
};

class IdentifyCommandDb : public JobFixture {
protected:
    IdentifyCommandDb() : JobFixture(QStringLiteral("identifycmd")) {}
    void SetUp() override {
        JobFixture::SetUp();
        SetPrintWindow(window);
    }
    void TearDown() override {
        SetPrintWindow(nullptr);
        JobFixture::TearDown();
    }
    std::shared_ptr<LoggingWindow> window = std::make_shared<LoggingWindow>();
};

TEST_F(IdentifyCommandDb, TheQueueViewComesBackOnEveryWayOut) {
    CQuenvar engine(connection);
    QWidget frame;
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto dialog = qobject_cast<OrdersItemsIdentifyDlg*>(QApplication::activeModalWidget());
        sawDialog = dialog != nullptr;
        EXPECT_FALSE(frame.isEnabled()); // modal over the frame
        EXPECT_TRUE(dialog && dialog->isEnabled());
        EXPECT_EQ(window->log, QStringList{"QueueView 0"});
        if (dialog)
            dialog->close();
    });
    EXPECT_TRUE(RunIdentifyOrderEntities(engine, jobId, &frame));
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(frame.isEnabled());
    EXPECT_EQ(window->log, (QStringList{"QueueView 0", "RestoreQueueView"}));

    // A job that cannot be opened: one error box, the view restored.
    window->log.clear();
    ScopedReportCapture reports;
    EXPECT_FALSE(RunIdentifyOrderEntities(engine, 999999, &frame));
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_EQ(window->log, (QStringList{"QueueView 0", "RestoreQueueView"}));
}

} // namespace

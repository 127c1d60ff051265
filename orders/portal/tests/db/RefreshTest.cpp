// The engine's refresh with the import in front of its query: the runs per
// quenvarer, which failure reaches the warning window, and the window itself
// over a main window (offscreen).
#include "base/Globals.h"
#include "base/sql/ServerUnreachable.h"
#include "document/job/shell/FrameTitle.h"
#include "base/options/Options.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/RefreshErrorReporter.h"
#include "orders/portal/RefreshWarning.h"
#include "orders/portal/tests/db/ImportFixture.h"
#include "orders/ui/RefreshErrorDialog.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using portaltest::Route;

// Runs the engine's refresh against a served portal and the test database and records what the
// operator would see. The hook set in SetUp turns each warning into two entries of one list,
// message then details, and each hide into the single entry "hidden", so the list's length tells
// which calls came. A test serves an order list, lets the engine refresh, then reads that list,
// the portal's requests or the tables. The last test swaps the recorder for the real window.
class RefreshTest : public ImportFixture {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        engine = std::make_unique<CQuenvar>(connection);
        m_previous = SetRefreshWarningHook(
                {[this](const QString& message, const QString& details) { shown << message << details; },
                 [this] { shown << "hidden"; }});
    }
    // The hook goes back first because its lambdas hold this fixture. The engine goes before the
    // base fixture, whose connection it was built on.
    void TearDown() override {
        SetRefreshWarningHook(m_previous);
        engine.reset();
        ImportFixture::TearDown();
    }

    // Keeps the order of the requests and their full query strings, so a test can check both which
    // run came first and what it asked for.
    QStringList ListTargets() const {
        QStringList targets;
        for (const portaltest::RecordedRequest& request : portal.Requests())
            if (request.target.startsWith("/yxo/orders?processing"))
                targets << QString::fromUtf8(request.target);
        return targets;
    }

    std::unique_ptr<CQuenvar> engine;
    QStringList shown;

private:
    RefreshWarningHook m_previous;
};

TEST_F(RefreshTest, ANamedQuenvarerIsImportedAfterTheLab) {
    Serve(FixtureDocument());
    engine->Start();
    EXPECT_EQ(ListTargets().size(), 1);
    EXPECT_EQ(shown, QStringList({"hidden"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders"), 3);

    GetOptions().YxoPortalQuenvarer = QStringLiteral("North");
    // Drops the request made by Start, so the two counted below belong to this refresh alone.
    portal.ClearRequests();
    EXPECT_TRUE(engine->Refresh());
    const QStringList targets = ListTargets();
    ASSERT_EQ(targets.size(), 2);
    EXPECT_FALSE(targets[0].contains("quenvarer"));
    EXPECT_TRUE(targets[1].endsWith("&quenvarer=North"));
}

TEST_F(RefreshTest, TheFirstFailureOfARefreshIsShownAndACleanOneHidesIt) {
    const QString download = "A problem has occurred while downloading online orders from the web site.";
    const QString fetch = "A problem has occurred while trying to fetch new online orders.";
    const QString query = "A problem has occurred retrieving orders from the database.";
    const struct {
        QByteArray body; // of the order list; empty: status 500
        bool queryFails;
        QString message;
        QString details;
    } cases[] = {
            {"<YXOOrders><Orders>", true, download, ""},
            {"", true, fetch, "Unable to get orders from"},
            {"<YXOOrders/>", true, query, "Status"},
            {"<YXOOrders><Orders>", false, download, ""},
    };
    // No clean refresh lies between the cases, and a repeated failure is not shown again.
    // Neighbouring cases therefore need different messages: download, fetch, query, download.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        if (c.body.isEmpty())
            Serve("", {Route(QStringLiteral("/yxo/orders?processing"), {{"status", 500}})});
        else
            Serve(c.body);
        // With the column renamed the engine's query fails, while the order list is still fetched
        // and parsed before it. In the first two cases both steps fail and the earlier one must
        // win.
        if (c.queryFails)
            Exec("ALTER TABLE OrderNoteReads CHANGE Status NoteStatus INT");
        shown.clear();
        // The call returns true even though a step failed; the failure is told only through the
        // hook.
        EXPECT_TRUE(engine->ShowUnprinted());
        if (c.queryFails)
            Exec("ALTER TABLE OrderNoteReads CHANGE NoteStatus Status INT");
        // The column has its name back before this line, since a failed ASSERT leaves the test at
        // once and would leave the table altered.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[0].startsWith(c.message)) << shown[0].toStdString();
        EXPECT_TRUE(shown[1].contains(c.details)) << shown[1].toStdString();
    }
    Serve("<YXOOrders/>");
    shown.clear();
    engine->Refresh();
    EXPECT_EQ(shown, QStringList({"hidden"}));

    // The query's message in full.
    Exec("ALTER TABLE OrderNoteReads CHANGE Status NoteStatus INT");
    shown.clear();
    engine->Refresh();
    Exec("ALTER TABLE OrderNoteReads CHANGE NoteStatus Status INT");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "A problem has occurred retrieving orders from the database. The list may be incomplete.\n\n"
                        "This error will disappear automatically once the list of orders has been successfully "
                        "refreshed.");
}

// The portal away: every refresh fails the same way, at every view change.
// The warning shows once; once the operator closed it, it comes back only
// for another failure or after a clean refresh.
TEST_F(RefreshTest, AWarningShowsOncePerFailureTillACleanRefresh) {
    Serve("", {Route(QStringLiteral("/yxo/orders?processing"), {{"status", 500}})});
    for (int view = 0; view < 3; ++view)
        EXPECT_TRUE(engine->ShowUnprinted());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("A problem has occurred while trying to fetch new online orders."));

    Serve("<YXOOrders/>");
    engine->Refresh();
    Serve("", {Route(QStringLiteral("/yxo/orders?processing"), {{"status", 500}})});
    engine->Refresh();
    // Two entries from the first three views, one "hidden" from the clean refresh, two from the
    // failure after it: 2 + 1 + 2 = 5. The value() calls below stay within bounds even if the
    // count is wrong, as EXPECT does not stop the test.
    EXPECT_EQ(shown.size(), 5);
    EXPECT_EQ(shown.value(2), "hidden");
    EXPECT_EQ(shown.value(3), shown[0]);
}

TEST_F(RefreshTest, AnUnreachableServerIsNamedAsTheDatabasesNotTheWebSites) {
    // The server gone (the client library's 2002) in the download step or
    // the query: the database's own words, not the web site's.
    for (const QString& callers : {QStringLiteral("download message"), QStringLiteral("query message")}) {
        // Both passes give the same text whatever the caller's message, so without this the second
        // would count as a repeat and show nothing. The list is cleared afterwards to drop the
        // entry of the hide itself.
        HideRefreshWarning(); // as a clean refresh between the two
        shown.clear();
        RefreshErrorReporter reporter;
        try {
            throw sql::ServerUnreachable(2002, "Can't connect to local server through socket", "");
        } catch (...) {
            // Report gets only the caller's message, so it has to run inside the handler, while
            // the exception is still the current one.
            reporter.Report(callers);
        }
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[0].startsWith("The database server cannot be reached: ")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains("the program connects again by itself"));
        EXPECT_TRUE(shown[1].contains("2002")) << shown[1].toStdString();
    }
}

TEST_F(RefreshTest, AFailedOrderShowsInTheWarningWindowTillTheNextCleanRefresh) {
    RegisterRefreshErrorDialog();
    SetRefreshWarningHook(RefreshWarningHook()); // the window, not the recorder
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Quenvar"));
    SetMainFrame(&frame);

    QByteArray document = FixtureDocument();
    // Order W-1 now names a background the document does not hold. That order alone fails; W-3 and
    // W-4 are still imported and reported.
    document.replace("background=\"B2\"", "background=\"B7\"");
    Serve(document);
    engine->Start();
    const auto windows = frame.findChildren<CQuenvarRefreshErrorDlg*>();
    ASSERT_EQ(windows.size(), 1);
    // The pointer is used again after the next refresh: the window is then hidden and emptied, not
    // destroyed.
    CQuenvarRefreshErrorDlg* window = windows.first();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Message().startsWith("A problem has occurred while downloading online orders"));
    EXPECT_EQ(window->Details(), "Order W-1: Background [B7] missing from downloaded XML");
    EXPECT_EQ(Reports(), QList<QStringList>({{"W-3", "W-4", "W-4"}}));

    Serve(FixtureDocument());
    engine->Refresh();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Message(), "");
    EXPECT_EQ(window->Details(), "");
    EXPECT_EQ(Reports(), QList<QStringList>({{"W-1", "W-3", "W-4", "W-4"}}));
    // The frame is a local, so the global pointer to it is cleared before it goes out of scope.
    SetMainFrame(nullptr);
    // Deleted while its parent frame still lives; Qt takes it out of the frame's children, so it
    // is not deleted twice.
    delete window;
}

} // namespace

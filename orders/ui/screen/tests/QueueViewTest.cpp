// The order queue over the engine's fixture: its rows, held orders, refills
// that keep rows and selection, removed orders and the timed refresh.
#include "orders/ui/screen/QuenvarQueueView.h"

#include "base/options/Options.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/engine/tests/TreeBuilder.h"
#include "orders/ui/screen/OrderDetailsDlg.h"
#include "orders/ui/screen/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace {

class QueueViewTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        view = std::make_unique<CQuenvarQueueView>(*engine);
        view->resize(900, 500);
    }
    void TearDown() override {
        view.reset();
        ScreenFixture::TearDown();
    }
    QStringList Rows() const {
        QStringList rows;
        for (int row = 1; row < view->Grid().GetRowCount(); ++row)
            rows << view->DescribeRow(row);
        return rows;
    }
    int OrderRow(const QString& order) const { return view->FindRow(QueueRowKey::Make(kQueueOrderRow, order, "")); }

    std::unique_ptr<CQuenvarQueueView> view;
};

// Grouped by job and folder, the walk gives job and folder rows too.
TEST_F(QueueViewTest, RowsShowTheTreeAsTheGoldenDump) {
    QuenvarSortKeys keys;
    keys.keys[0] = {QuenvarSortJob, "{name}", true};
    keys.keys[1] = {QuenvarSortFolder, "{name}", true};
    keys.keys[2] = {QuenvarSortOrder, "{key}", true};
    engine->SetSort(keys);
    engine->Start();
    const QString actual = Rows().join('\n') + '\n';
    engine->SetSort(QuenvarSortKeys());
    QFile golden(QStringLiteral(QUENVAR_SCREEN_GOLDEN "/queue-rows.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QString expected = QString::fromUtf8(golden.readAll());
    if (actual != expected) {
        QFile out(QDir::temp().filePath(QStringLiteral("queue-rows.actual.txt")));
        if (out.open(QIODevice::WriteOnly))
            out.write(actual.toUtf8());
    }
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

// A folder row of a job that cannot be opened gets no name; the walk goes
// on to the rows after it. (The job the database does not know sorts first.)
TEST_F(QueueViewTest, FolderRowsOfAJobThatCannotBeOpenedStayEmpty) {
    QuenvarSortKeys keys;
    keys.keys[0] = {QuenvarSortJob, "{name}", true};
    keys.keys[1] = {QuenvarSortFolder, "{name}", true};
    engine->SetSort(keys);
    TreeBuilder tree;
    tree.Order("1", jobId, "2026-05-04T10:00:00").tree.orders.at("1").Order.JobName = "Fixture job";
    tree.Item("10", "1", QString(), "300");
    tree.Order("2", 999999, "2026-05-04T11:00:00").tree.orders.at("2").Order.JobName = "Gone";
    tree.Item("20", "2", QString(), "300");
    engine->ReplaceTree(tree.tree);
    view->Refill();
    QStringList kindsAndNames;
    for (int row = 1; row < view->Grid().GetRowCount(); ++row)
        kindsAndNames << view->DescribeRow(row).section(" | ", 0, 1);
    engine->SetSort(QuenvarSortKeys());
    EXPECT_EQ(kindsAndNames.join('\n').toStdString(),
              QStringList({"8 999999 | Gone", "1 300 | ", "0 20 | " + engine->GetItemTitle("20"),
                           "8 " + QString::number(jobId) + " | Fixture job", "1 300 | 3A",
                           "0 10 | " + engine->GetItemTitle("10")})
                      .join('\n')
                      .toStdString());
}

TEST_F(QueueViewTest, UnreadNotesHoldTheOrderUntilTheyAreRead) {
    engine->Start();
    int row = OrderRow("5");
    ASSERT_GT(row, 0);
    EXPECT_EQ(view->Grid().GetItemText(row, 3), QStringLiteral("Held:  Read Notes"));
    EXPECT_TRUE(view->DescribeRow(row).endsWith("#ffdc00/#000000"));
    engine->MarkNotesRead("5");
    EXPECT_EQ(view->Grid().GetItemText(row, 3), QStringLiteral("Notes"));
    EXPECT_TRUE(view->DescribeRow(row).endsWith("#dcdcdc/#000000"));
}

TEST_F(QueueViewTest, ARefreshKeepsRowsAndSelectionAndRemovedOrdersLeave) {
    engine->Start();
    const int row = OrderRow("5");
    ASSERT_GT(row, 0);
    view->Grid().SelectRow(row);
    ASSERT_EQ(engine->SelectedOrderKeys(), ObjectIdSet({"5"}));
    EXPECT_EQ(view->Details().Text(kDetailsTotal), QStringLiteral("EUR 21.75"));
    const QStringList before = Rows();
    engine->Refresh();
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(OrderRow("5"), row);
    EXPECT_TRUE(view->Grid().IsRowSelected(row));
    EXPECT_EQ(engine->SelectedOrderKeys(), ObjectIdSet({"5"}));

    const QStringList items = engine->GetOrderItemKeys("5");
    engine->RemoveOrders("5");
    EXPECT_EQ(OrderRow("5"), -1);
    for (const QString& item : items)
        EXPECT_EQ(view->FindRow(QueueRowKey::Make(kQueueItemRow, item, "")), -1);
    EXPECT_EQ(view->Grid().GetRowCount(), before.size() + 1 - 1 - items.size());
}

// A refill of a grid that holds rows (rows gone, new, reordered, an order's
// state changed) shows what a new queue filled afresh shows.
TEST_F(QueueViewTest, ARefillOverKeptRowsShowsWhatAFreshFillShows) {
    QuenvarSortKeys byOrder;
    byOrder.keys[0] = {QuenvarSortOrder, "{key}", true};
    engine->SetSort(byOrder);
    engine->Start();
    const QStringList before = Rows();
    TreeBuilder tree;
    tree.tree = engine->Tree();
    ASSERT_GE(tree.tree.orders.size(), 2u);
    const auto first = tree.tree.orders.begin();
    for (const QString& item : first->second.ItemKeys)
        tree.tree.items.erase(item);
    const QString gone = first->first;
    tree.tree.orders.erase(first);
    QuenvarOrderEntry& changed = tree.tree.orders.begin()->second;
    changed.NeedsRetouching = true;
    tree.Order("900", jobId, "2026-05-04T09:00:00", "A900").tree.orders.at("900").Order.JobName = "Fixture job";
    tree.Item("9001", "900");
    engine->ReplaceTree(tree.tree);
    byOrder.keys[0].ascending = false;
    engine->SetSort(byOrder); // refills the view over its rows
    const QStringList kept = Rows();
    CQuenvarQueueView fresh(*engine);
    fresh.Refill();
    QStringList freshRows;
    for (int row = 1; row < fresh.Grid().GetRowCount(); ++row)
        freshRows << fresh.DescribeRow(row);
    engine->SetSort(QuenvarSortKeys());
    EXPECT_NE(kept, before);
    EXPECT_EQ(kept.join('\n').toStdString(), freshRows.join('\n').toStdString());
    EXPECT_EQ(OrderRow(gone), -1);
    EXPECT_GT(OrderRow("900"), 0);
    EXPECT_TRUE(kept.join('\n').contains(QStringLiteral("Requires Retouching")));
}

// Among the unprinted components, a package printed whole leaves the queue
// as soon as it is marked, its order and group rows with it when it was
// their last; a package printed in part stays, with its printed mark. A
// search shows printed packages too: there they stay.
TEST_F(QueueViewTest, APackagePrintedWholeLeavesTheUnprintedView) {
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES (39,19,20,1,1)");
    QuenvarSortKeys grouped;
    grouped.keys[0] = {QuenvarSortJob, "{name}", true};
    grouped.keys[1] = {QuenvarSortFolder, "{name}", true};
    grouped.keys[2] = {QuenvarSortOrder, "{key}", true};
    engine->SetSort(grouped);
    engine->Start();
    // The rows of a kind and key ("9 5" the order 5, "8 2" the job 2).
    const auto shown = [this](const char* kindAndKey) {
        return Rows().filter(QRegularExpression(QStringLiteral("^%1 \\|").arg(kindAndKey))).size();
    };
    const auto marked = [this](const char* component) {
        engine->SetComponentPrinted(QString::fromLatin1(component), true);
        QCoreApplication::processEvents();
        return Rows();
    };
    const QStringList before = Rows();
    ASSERT_EQ(shown("0 19"), 1);
    ASSERT_EQ(shown("8 2"), 1);
    view->Grid().SelectRow(view->FindRow(QueueRowKey::Make(kQueueItemRow, "19", "")), true);
    ASSERT_EQ(engine->SelectedItemKeys(), QStringList{"19"});

    EXPECT_EQ(marked("38"), before); // 39 is still to print
    EXPECT_EQ(view->ItemComponents("19").first().status, ComponentPrinted);
    EXPECT_EQ(marked("39").size(), before.size() - 4); // job, folder, order and item rows
    EXPECT_EQ(shown("0 19") + shown("9 6") + shown("8 2"), 0);
    EXPECT_EQ(engine->FindOrder("6"), nullptr);
    EXPECT_TRUE(engine->SelectedItemKeys().isEmpty());

    marked("34");
    EXPECT_EQ(shown("0 15"), 0);
    EXPECT_EQ(shown("9 5") + shown("0 16") + shown("0 17"), 3);
    EXPECT_EQ(engine->GetOrderItemKeys("5"), QStringList({"16", "17"}));

    engine->SetSearch(QStringLiteral("O5"));
    ASSERT_EQ(shown("0 15"), 1);
    marked("36");
    EXPECT_EQ(shown("0 16"), 1);
    engine->SetSort(QuenvarSortKeys());
}

// A print run marks its pages while it walks the engine's tree, and lets
// the interface run between them: the packages it prints whole keep their
// rows, and the tree its items, which the run still asks about for their
// strips and headers, until it releases the engine; then they leave.
TEST_F(QueueViewTest, PackagesPrintedWholeInARunLeaveWhenItReleasesTheEngine) {
    engine->Start();
    const auto shown = [this](const char* kindAndKey) {
        return Rows().filter(QRegularExpression(QStringLiteral("^%1 \\|").arg(kindAndKey))).size();
    };
    const QStringList before = Rows();
    ASSERT_EQ(shown("0 19") + shown("9 6") + shown("0 15"), 3);
    ASSERT_TRUE(engine->SetBusy(2));
    for (const char* component : {"38", "34"}) {
        engine->SetComponentPrinted(QString::fromLatin1(component), true);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(view->ItemComponents("19").first().status, ComponentPrinted);
    EXPECT_NE(engine->FindOrder("6"), nullptr);

    engine->SetBusy(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown("0 19") + shown("9 6") + shown("0 15"), 0);
    EXPECT_EQ(shown("9 5") + shown("0 16") + shown("0 17"), 3);
    EXPECT_EQ(engine->FindOrder("6"), nullptr);
}

TEST_F(QueueViewTest, TheTimerRefreshesOnlyWhenAllowedAndAlwaysReleasesTheEngine) {
    engine->Start();
    EXPECT_TRUE(view->IsStarted());
    EXPECT_TRUE(view->IsTimerRunning());
    const auto refreshes = [this] { return engineEvents.Count("QuenvarRefreshBeginEvent"); };
    struct Case {
        const char* what;
        bool option;
        bool enabled;
        bool busy;
        int refreshes;
    };
    for (const Case& c : {Case{"option off", false, true, false, 0}, Case{"view disabled", true, false, false, 0},
                          Case{"engine busy", true, true, true, 0}, Case{"free", true, true, false, 1}}) {
        GetOptions().YxoPortalEnableRefresh = c.option;
        view->SetEnabled(c.enabled);
        engine->SetBusy(c.busy);
        engineEvents.Clear();
        view->OnRefreshTimer();
        EXPECT_EQ(refreshes(), c.refreshes) << c.what;
        EXPECT_EQ(engine->GetBusy(), c.busy ? 1 : 0) << c.what;
        EXPECT_TRUE(view->IsTimerRunning()) << c.what;
        engine->SetBusy(0);
    }
    GetOptions().YxoPortalEnableRefresh = true;
    view->SetEnabled(true);

    EventRecorder thrower;
    thrower.onEvent = [](Event* event) {
        if (EventIs<QuenvarRefreshBeginEvent>(event))
            throw std::runtime_error("lost");
    };
    engine->Advise(&thrower);
    view->OnRefreshTimer();
    engine->Unadvise(&thrower);
    EXPECT_EQ(engine->GetBusy(), 0);
    EXPECT_TRUE(view->IsTimerRunning());

    engine->Stop();
    EXPECT_FALSE(view->IsTimerRunning());
    EXPECT_EQ(view->Grid().GetRowCount(), 1);
}

TEST_F(QueueViewTest, DetailsShowOneOrderAndClearForTwo) {
    engine->Start();
    OrderRecord order;
    order.Currency = "EUR";
    order.ProductsCost = 12.5;
    order.Address = "1 Road\nFlat 2";
    order.City = "Town";
    order.Email = "ann@example.org";
    order.Notes = "Call\nme";
    COrderDetailsDlg& details = view->Details();
    details.ShowOrder(order, "555");
    EXPECT_EQ(details.Text(kDetailsTotal), QStringLiteral("EUR 12.50"));
    EXPECT_EQ(details.Text(kDetailsDelivery), QStringLiteral("1 Road, Flat 2, Town, ann@example.org, 555"));
    EXPECT_EQ(details.Text(kDetailsNotes), QStringLiteral("Call, me"));
    engine->SetSelection({"4", "5"}, {});
    EXPECT_TRUE(details.Text(kDetailsTotal).isEmpty());
    EXPECT_TRUE(details.Text(kDetailsDelivery).isEmpty());
}

} // namespace

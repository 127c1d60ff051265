// The engine's sort with names read from the jobs, and the operator's
// commands, on the private server.
#include "base/SystemUtils.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/engine/tests/TreeBuilder.h"
#include "orders/engine/tests/db/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

// Keeps the item keys in the order the engine hands them out, so two walks can be compared as
// lists.
class ItemStream : public PrintItemStream {
public:
    QStringList items;
    bool Item(const QString& key) override {
        items << key;
        return true;
    }
};

// SetSort changes the settings shared by the whole process, so SetUp keeps a copy and TearDown
// puts it back for the tests that follow.
class SortCommandsDb : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        saved = TheQuenvarSettings();
        engine = std::make_unique<CQuenvar>(connection);
        engine->Advise(&engineEvents);
    }
    void TearDown() override {
        // The engine goes first, while the recorder it was given still exists: engineEvents is
        // declared after engine and would otherwise be destroyed before it.
        engine.reset();
        TheQuenvarSettings() = saved;
    }

    // Fills the places from the front and resets the rest to default keys, so no key of an earlier
    // call stays in effect. The list may hold at most kKeyCount keys, as the first loop does not
    // check the bound.
    void Keys(std::initializer_list<QuenvarSortKey> keys) {
        QuenvarSortKeys sort;
        int n = 0;
        for (const QuenvarSortKey& key : keys)
            sort.keys[n++] = key;
        for (; n < QuenvarSortKeys::kKeyCount; ++n)
            sort.keys[n] = QuenvarSortKey();
        engine->SetSort(sort);
    }
    // Sorts again at each call, so it follows the latest tree and the latest keys.
    QStringList Sorted() {
        engine->SortItems();
        return engine->SortedItemKeys();
    }
    // The fixture job's orders as the engine reads them.
    void LoadFixtureOrders() {
        // Reads straight through LoadOrders with closed retouching included, so order 4 is in the
        // tree too. A test that changes rows by SQL calls this again to bring them into the
        // engine.
        QuenvarOrderTree tree;
        QuenvarDetailColumns(connection).LoadOrders(JobOrders(), true, QuenvarNotesFilter(), tree);
        engine->ReplaceTree(tree);
    }

    QuenvarSettings saved;
    std::unique_ptr<CQuenvar> engine;
    EventRecorder engineEvents;
};

TEST_F(SortCommandsDb, TiesAndDirections) {
    // The jobs are crossed with the orders: order 20 belongs to the second job and order 21 to the
    // first. A tie broken by order id gives 201 before 211, one broken by job id gives 211 before
    // 201, so the cases below can tell the two rules apart.
    const int same1 = InsertJob("Same", "SAME0001");
    const int same2 = InsertJob("Same", "SAME0002");
    TreeBuilder b;
    b.Order("20", same2, "2026-05-01T10:00:00").Order("21", same1, "2026-05-01T10:00:00");
    b.Order("22", jobId, "2026-05-02T10:00:00");
    b.Item("201", "20");
    b.Item("211", "21");
    // The higher key is added first, so the place in the order and the item key disagree. Every
    // case expects 229 before 221, also the descending ones: the direction never turns the items
    // within an order.
    b.Item("229", "22"); // index 0
    b.Item("221", "22"); // index 1
    engine->ReplaceTree(b.tree);

    const struct {
        QuenvarSortKey key;
        QStringList order;
    } cases[] = {
            // one order: the key is skipped, the place in the order decides
            {{QuenvarSortOrder, "{date}", true}, {"201", "211", "229", "221"}},
            // same moment, descending: the lower order id still first
            {{QuenvarSortOrder, "{date}", false}, {"229", "221", "201", "211"}},
            // "Fixture job" before "Same"; of the same name the padded job id
            // decides, turned by the direction
            {{QuenvarSortJob, "{name}", true}, {"229", "221", "211", "201"}},
            {{QuenvarSortJob, "{name}", false}, {"201", "211", "229", "221"}},
            // no effect: the end rule
            {{QuenvarSortPackage, "{index}", false}, {"201", "211", "229", "221"}},
    };
    for (const auto& c : cases) {
        Keys({c.key});
        EXPECT_EQ(Sorted().join(','), c.order.join(',')) << c.key.type << c.key.by.toStdString() << c.key.ascending;
    }
    // A job that cannot be opened gives empty names; the sort goes on.
    b.Order("23", 999, "2026-05-03T10:00:00");
    b.Item("231", "23");
    engine->ReplaceTree(b.tree);
    Keys({{QuenvarSortJob, "{name}", true}});
    // The empty name sorts before "Fixture job" and "Same", so the item of job 999 comes first.
    EXPECT_EQ(Sorted().first(), "231");
}

TEST_F(SortCommandsDb, EntityNamesKeepTheirKindsDescending) {
    TreeBuilder b;
    b.Order("30", jobId, "2026-05-01T10:00:00");
    b.Item("301", "30", "500");
    // The family has the same id as the subject of item 301, so the kind must come from the field
    // that is filled, not from the id.
    b.Item("302", "30").FamilyID = "500";
    b.Item("303", "30").FolderID = "300";
    b.Item("304", "30").TicketID = "700";
    b.Item("305", "30", "501");
    b.Item("306", "30"); // no entity
    engine->ReplaceTree(b.tree);
    Keys({{QuenvarSortPackage, "{name}", true}});
    const QStringList ascending = Sorted();
    EXPECT_EQ(ascending.first(), "306");
    Keys({{QuenvarSortPackage, "{name}", false}});
    const QStringList descending = Sorted();
    EXPECT_EQ(descending.first(), "306");
    // From the fourth place on come family, folder and ticket. With the item without an entity
    // first and the two subjects after it, the kinds stand in a fixed order, and the direction
    // turns only names of the same kind.
    EXPECT_EQ(descending.mid(3), QStringList({"302", "303", "304"})) << descending.join(',').toStdString();
    // The subjects' order turns; the kinds' does not.
    EXPECT_EQ(descending.mid(1, 2), QStringList({ascending[2], ascending[1]}));
}

// The sort gives the order of the plain shell sort over CompareItems.
TEST_F(SortCommandsDb, SameOrderAsTheShellSort) {
    // Order keys A and a differ only in case, and orders 41 and 42 have the same customer texts,
    // so the key sets below meet ties that later rules must settle.
    const int other = InsertJob("Other", "OTHER001");
    TreeBuilder b;
    b.Order("40", other, "2026-05-01T10:00:00", "b", "C2", "Zed")
            .Order("41", jobId, "2026-05-01T09:00:00", "A", "C1", "Abe");
    b.Order("42", jobId, "2026-05-02T10:00:00", "a", "C1", "Abe");
    const char* subjects[] = {"500", "501", "", "500", ""};
    int n = 0;
    for (const char* order : {"40", "41", "42"})
        for (int i = 0; i < 4; ++i, ++n) {
            // The twelve keys are all different, since 7 and 23 have no common factor, and they do
            // not rise with n: n = 3 gives 421 and n = 4 gives 405. The cycles of five and two mix
            // the targets: n = 3 has subject and folder, n = 7 only the folder, n = 2 neither.
            QuenvarItemEntry& item =
                    b.Item(QString::number(400 + n * 7 % 23), order, subjects[n % 5], n % 2 ? "300" : "");
            item.Item.PackageCode = n % 3 ? "P1" : "p0";
        }
    engine->ReplaceTree(b.tree);
    const std::initializer_list<QuenvarSortKey> keySets[] = {
            {{QuenvarSortCustomer, "{name}", false}, {QuenvarSortPackage, "{package}", true}},
            {{QuenvarSortFolder, "{name}", true}, {QuenvarSortPackage, "{name}", false}},
            {{QuenvarSortJob, "{key}", false}, {QuenvarSortOrder, "{key}", true}},
    };
    for (const auto& keys : keySets) {
        Keys(keys);
        QStringList shell;
        for (const auto& entry : engine->Tree().items)
            shell << entry.first;
        // One set of lookups serves all comparisons of a key set, and a new one is made for the
        // next.
        QuenvarSortLookups lookups;
        // Keys has just stored the sort in these settings, so both sorts work with the same keys.
        const QuenvarSortKeys& sortKeys = TheQuenvarSettings().SortKeys;
        // Twelve items give the gaps 6, 3 and 1. The last pass is a plain insertion sort, so the
        // list ends in the order of CompareItems whatever the wider gaps did. Only a result above
        // zero swaps, so items that compare equal stay as they are.
        for (int gap = shell.size() / 2; gap > 0; gap /= 2)
            for (int i = gap; i < shell.size(); ++i)
                for (int j = i - gap; j >= 0 && engine->CompareItems(shell[j], shell[j + gap], sortKeys, lookups) > 0;
                     j -= gap)
                    shell.swapItemsAt(j, j + gap);
        EXPECT_EQ(Sorted(), shell);
    }
}

TEST_F(SortCommandsDb, OrderListsByTheFirstKey) {
    TreeBuilder b;
    b.Order("50", jobId, "2026-05-01T10:00:00", "b").Order("51", jobId, "2026-05-02T10:00:00", "C");
    b.Order("52", jobId, "2026-05-03T10:00:00", "a");
    engine->ReplaceTree(b.tree);
    Keys({{QuenvarSortJob, "{name}", false}});
    // All three orders are of one job, so its name cannot separate them. The expected list is that
    // of the order keys C, b, a: descending and without regard to case, as a case-sensitive
    // comparison would put C last.
    EXPECT_EQ(engine->GetOrderKeys(), QStringList({"51", "50", "52"}));
    Keys({{QuenvarSortOrder, "{date}", false}});
    EXPECT_EQ(engine->GetOrderKeys(), QStringList({"52", "51", "50"}));
    // A selected order the tree no longer holds goes last.
    engine->SetSelection(ToObjectIdSet({"9", "50", "52"}), {});
    EXPECT_EQ(engine->GetSelectedOrderKeys(), QStringList({"52", "50", "9"}));
}

TEST_F(SortCommandsDb, RemovingOrders) {
    LoadFixtureOrders();
    engine->SetSelection(ToObjectIdSet({"5", "4"}), {"15", "18"});
    Keys({{QuenvarSortOrder, "{date}", true}});
    ItemStream before;
    ASSERT_TRUE(engine->EnumItems(before, QString()));
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID) VALUES (5)");
    // Inserted after the load, so order 30 is in the database but not in the engine's tree.
    // Removing it must still delete the row and send both events.
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid) VALUES (30,'O30',2,{J},1)");
    engineEvents.Clear();

    engine->RemoveOrders("5");
    engine->RemoveOrders("30"); // not in the tree
    EXPECT_EQ(engineEvents.Names(), QStringList({"QuenvarRemovingEvent", "QuenvarRemovedEvent", "QuenvarRemovingEvent",
                                                 "QuenvarRemovedEvent"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE OrderID IN (5,30)"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue"), 0);
    EXPECT_EQ(engine->Tree().orders.count("5"), 0u);
    EXPECT_EQ(engine->Tree().components.count("34"), 0u);
    EXPECT_EQ(engine->FindOrder("5"), nullptr);
    EXPECT_EQ(engine->FindItem("15"), nullptr);
    EXPECT_EQ(engine->GetSelectedOrderKeys(), QStringList({"4"}));
    // Only the order selection is trimmed: item 15 is gone with order 5, yet its key stays among
    // the selected items.
    EXPECT_EQ(engine->SelectedItemKeys(), QStringList({"15", "18"}));
    // The walk right after the removal meets only what is left.
    ItemStream after;
    EXPECT_NO_THROW(EXPECT_TRUE(engine->EnumItems(after, QString())));
    QStringList left = before.items;
    // removeOne is false for a key that is not there, so this also checks that the first walk met
    // all three items of order 5. The others must keep their sequence.
    for (const char* gone : {"15", "16", "17"})
        EXPECT_TRUE(left.removeOne(gone));
    EXPECT_EQ(after.items, left);
}

TEST_F(SortCommandsDb, NotesRetouchingAndResending) {
    LoadFixtureOrders();
    engineEvents.Clear();
    // The second pass finds the notes already marked as read; it must succeed again and send its
    // event again.
    for (int pass = 0; pass < 2; ++pass) {
        engine->MarkNotesRead("5");
        EXPECT_TRUE(engine->Tree().orders.at("5").NotesRead);
    }
    EXPECT_EQ(engineEvents.Count("QuenvarReadNotesEvent"), 2);
    EXPECT_EQ(Text("SELECT CONCAT(Status,' ',IsPending,' ',ReadBy) FROM OrderNoteReads WHERE OrderID=5"),
              "-1 0 " + GetUserAtComputer() + "/Quenvar");

    // Open retouching holds every component of the order; once it is done
    // they show their stored status again, printed or not.
    Exec("INSERT INTO Retouches (RetouchID,OrderID,ProductID,Status) VALUES (53,5,21,1)");
    // Makes the stored statuses differ (1, -1, 1), so that giving all three components the same
    // status after the retouching would be noticed.
    Exec("UPDATE OrderComponents SET Status=-1 WHERE OrderComponentID=36");
    LoadFixtureOrders();
    // Reads the tree when called, not when defined, so the same lambda serves before and after
    // MarkRetouched.
    const auto statuses = [this] {
        QStringList texts;
        for (const char* key : {"34", "36", "37"})
            texts << QString::number(engine->Tree().components.at(key).Status);
        return texts;
    };
    EXPECT_EQ(statuses(), QStringList({"3", "3", "3"}));
    engine->MarkRetouched("5");
    EXPECT_EQ(Text("SELECT Status FROM Retouches WHERE RetouchID=53"), "-1");
    EXPECT_FALSE(engine->Tree().orders.at("5").NeedsRetouching);
    // There is no reload in between: MarkRetouched itself has to bring the stored statuses back
    // into the tree.
    EXPECT_EQ(statuses(), QStringList({"1", "-1", "1"}));
    EXPECT_EQ(engineEvents.Count("QuenvarRetouchedEvent"), 1);

    EXPECT_NO_THROW(engine->ResendDigital("5")); // nothing to forget
    Exec("INSERT INTO DigitalDelivery (OrderID) VALUES (5),(4)");
    Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Status) VALUES (34,1),(35,1)");
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID) VALUES (5)");
    engine->ResendDigital("5");
    // Order 4 and its component 35 are the control rows: only what belongs to order 5 may be
    // forgotten.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(OrderID) FROM DigitalDelivery"), "4");
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(OrderComponentID) FROM DigitalDeliveryComponents"), "35");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue"), 0);
}

TEST_F(SortCommandsDb, PrintedStatus) {
    LoadFixtureOrders();
    // Changed only in the database, so the tree still says 1. The call must write the row all the
    // same and not skip it because the tree already shows the wanted status.
    Exec("UPDATE OrderComponents SET Status=-1 WHERE OrderComponentID=34");
    engine->SetComponentPrinted("34", false);
    EXPECT_EQ(Text("SELECT Status FROM OrderComponents WHERE OrderComponentID=34"), "1");
    EXPECT_EQ(engine->Tree().components.at("34").Status, 1);
    engineEvents.Clear();
    engine->SetComponentPrinted("99", true); // not in the tree: nothing
    EXPECT_TRUE(engineEvents.Names().isEmpty());

    // The second update fails: the first and third are marked, the second
    // stays remembered and is handed back.
    Exec("CREATE TRIGGER RefuseOne BEFORE UPDATE ON OrderComponents FOR EACH ROW BEGIN IF "
         "NEW.OrderComponentID=36 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END");
    for (const char* key : {"34", "36", "37"})
        engine->AddPrintedComponent(key);
    // Component 37 comes after the refused 36 and is still marked, so one failure neither stops
    // the run nor takes back the updates before it.
    EXPECT_EQ(engine->MarkPrinted(true), QStringList({"36"}));
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Status ORDER BY OrderComponentID) FROM OrderComponents WHERE "
                   "OrderComponentID IN (34,36,37)"),
              "-1,1,-1");
    EXPECT_EQ(engine->PrintedComponents(), ToObjectIdSet({"36"}));
    // One event for each component that was marked, none for the refused one.
    EXPECT_EQ(engineEvents.Count("QuenvarPrintedEvent"), 2);
}

} // namespace

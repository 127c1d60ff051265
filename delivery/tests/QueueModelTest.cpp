// The delivery queue model: merges keep the model consistent and in
// (sequence, order id) order, and the rows say what the screen shows.
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/tests/ManualDeliveryClock.h"

#include <QAbstractItemModelTester>
#include <QColor>

#include <gtest/gtest.h>

namespace {

// The key is made from the id, so order 10 is shown as K10. Job key and name are the same for
// every order here.
DeliveryOrderEntry Order(int sequence, int orderId, int status = DeliveryNotProcessed) {
    DeliveryOrderEntry entry;
    entry.sequence = sequence;
    entry.orderId = orderId;
    entry.orderKey = QStringLiteral("K%1").arg(orderId);
    entry.jobKey = QStringLiteral("J1");
    entry.jobName = QStringLiteral("Spring");
    entry.status = status;
    return entry;
}

// Without a description the row's name falls back to the id, as in "Component 1".
DeliveryComponentEntry Component(int id, int status = DeliveryNotProcessed, const QString& description = {}) {
    DeliveryComponentEntry entry;
    entry.componentId = id;
    entry.status = status;
    entry.description = description;
    return entry;
}

// Reads the model's own rows instead of going through its indexes, so the order of the stored data
// is what gets compared.
QList<int> OrderIds(const DigitalDeliveryQueueModel& model) {
    QList<int> ids;
    for (const auto& order : model.Root().orders)
        ids << order->orderId;
    return ids;
}

QList<int> ComponentIds(const delivery::QueuedOrderRow& order) {
    QList<int> ids;
    for (const auto& component : order.components)
        ids << component->componentId;
    return ids;
}

// The members are built in the order they are declared: the model takes the clock and the tester
// watches the model, so neither may move above what it uses. The tester checks the model at each
// signal in every test of this fixture and aborts on an inconsistency, so a merge is tested for
// its signals as well as its result.
class QueueModelTest : public testing::Test {
protected:
    QString Text(int row, int column, int role = Qt::DisplayRole) const {
        return model.data(model.index(row, column), role).toString();
    }
    // The components lie below column 0 of their order's row, so that index is the parent whatever
    // column is asked for.
    QString ComponentText(int row, int componentRow, int column) const {
        return model.data(model.index(componentRow, column, model.index(row, 0))).toString();
    }
    // Loads the order's details, as the order's reload does.
    void Load(int row, std::vector<DeliveryComponentEntry> components) {
        // Sequence, id and status are copied from the row that is there, so the update changes the
        // details only.
        DeliveryOrderEntry entry =
                Order(model.Root().orders[std::size_t(row)]->sequence, model.Root().orders[std::size_t(row)]->orderId,
                      model.Root().orders[std::size_t(row)]->status);
        entry.components = std::move(components);
        model.Root().orders[std::size_t(row)]->Update(model, row, entry);
    }

    ManualDeliveryClock clock;
    DigitalDeliveryQueueModel model{clock};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// The merges run one after another on the same model, each starting from the rows the last one
// left. In the third, 10 is gone, 12 moves from sequence 3 to 5 and 13 is new. In the fourth, 9
// goes to the front and 14 shares sequence 2 with 11, so the lower id comes first. The empty list
// clears the queue.
TEST_F(QueueModelTest, MergesKeepTheRowsInSequenceAndOrderIdOrder) {
    const struct {
        std::vector<DeliveryOrderEntry> entries;
        QList<int> ids;
    } merges[] = {
            {{Order(1, 10), Order(2, 11), Order(3, 12)}, {10, 11, 12}},
            {{Order(1, 10), Order(2, 11), Order(3, 12)}, {10, 11, 12}}, // nothing changes
            {{Order(2, 11), Order(5, 12), Order(6, 13)}, {11, 12, 13}}, // a changed sequence moves the row
            {{Order(0, 9), Order(2, 11), Order(2, 14), Order(6, 13)}, {9, 11, 14, 13}}, // same sequence: by id
            {{}, {}},
    };
    for (const auto& merge : merges) {
        model.MergeOrders(merge.entries);
        EXPECT_EQ(OrderIds(model), merge.ids);
    }
}

// A moved order is a new row: its loaded components go with the old one and have to be loaded
// again. The single removal signal covers the order's row, with none for the component below it,
// and order 10, which is unchanged, causes none.
TEST_F(QueueModelTest, AChangedSequenceRemovesAndInsertsTheRow) {
    model.MergeOrders({Order(1, 10), Order(2, 11)});
    Load(1, {Component(5)});
    int removed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&removed] { ++removed; });
    model.MergeOrders({Order(1, 10), Order(3, 11)});
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(model.Root().orders[1]->detailsLoaded);
    EXPECT_TRUE(model.Root().orders[1]->components.empty());
}

// The second load drops 3, adds 1 at the front and 9 at the end, and keeps 5 and 7 with their new
// statuses. The error text set in between isn't part of the loaded entry, so it survives only if
// the row of component 5 is updated in place and not replaced.
TEST_F(QueueModelTest, AnOrdersReloadMergesItsComponents) {
    model.MergeOrders({Order(1, 10)});
    Load(0, {Component(3, DeliveryNotProcessed, "Digital 8x10"), Component(5), Component(7)});
    EXPECT_EQ(ComponentIds(*model.Root().orders[0]), QList<int>({3, 5, 7}));
    model.SetResult(10, 5, false, QStringLiteral("upload failed"));
    Load(0, {Component(1), Component(5, DeliveryFailed), Component(7, DeliveryFinished), Component(9)});
    const delivery::QueuedOrderRow& order = *model.Root().orders[0];
    EXPECT_EQ(ComponentIds(order), QList<int>({1, 5, 7, 9}));
    EXPECT_EQ(order.components[1]->errorText, "upload failed"); // a kept row keeps its error text
    EXPECT_EQ(ComponentText(0, 2, ColumnStatus), "Finished OK");
    EXPECT_EQ(ComponentText(0, 0, ColumnName), "Component 1");
    EXPECT_TRUE(order.detailsLoaded);
}

// Progress on a component shows in the component's row and, while the task runs, in its order's
// row. Component id 0 means the order itself, both for progress and for results.
TEST_F(QueueModelTest, RowsSayWhatTheScreenShows) {
    model.MergeOrders({Order(1, 10), Order(2, 11, DeliveryHeld), Order(3, 12)});
    EXPECT_EQ(Text(0, ColumnName), "Order #K10");
    EXPECT_EQ(Text(0, ColumnName, Qt::ToolTipRole), "Job #J1: Spring");
    EXPECT_EQ(Text(0, ColumnStatus), "Waiting in queue");
    EXPECT_EQ(Text(1, ColumnStatus), "Held: Requires Retouching");
    EXPECT_EQ(model.data(model.index(1, ColumnStatus), Qt::BackgroundRole).value<QColor>(), QColor(255, 220, 0));
    EXPECT_FALSE(model.data(model.index(0, ColumnStatus), Qt::BackgroundRole).isValid());

    // A failed component and none unprocessed: "Error", no percentage.
    Load(2, {Component(4, DeliveryFailed), Component(6, DeliveryFinished)});
    delivery::QueuedOrderRow& failed = *model.Root().orders[2];
    model.ShowProgress(&failed, 2, 6, QStringLiteral("Uploading"), 57.0f);
    // Id 0 with an empty word ends the order's own progress. The order falls back to the status
    // drawn from its components, while component 6 keeps its last word and percentage.
    model.ShowProgress(&failed, 2, 0, QString(), 0.0f);
    EXPECT_EQ(Text(2, ColumnStatus), "Error");
    EXPECT_EQ(Text(2, ColumnProgress), "");
    EXPECT_EQ(ComponentText(2, 1, ColumnStatus), "Uploading"); // the last word stays
    EXPECT_EQ(ComponentText(2, 1, ColumnProgress), "57%");
    EXPECT_EQ(model.data(model.index(0, 0, model.index(2, 0)), Qt::BackgroundRole).value<QColor>(),
              QColor(255, 128, 128));

    // A running task's word and percentage on the order row.
    Load(0, {Component(8)});
    model.ShowProgress(model.Root().orders[0].get(), 0, 8, QStringLiteral("Uploading"), 57.0f);
    EXPECT_EQ(Text(0, ColumnProgress), "57%");
    // A failed order task's error text replaces the percentage.
    model.SetResult(10, 0, false, QStringLiteral("portal down"));
    EXPECT_EQ(Text(0, ColumnProgress), "portal down");
    EXPECT_EQ(model.headerData(ColumnName, Qt::Horizontal).toString(), "Order/Product");
    EXPECT_FALSE(model.headerData(ColumnSpare, Qt::Horizontal).isValid());
}

// The database still says "not processed" after a failure that only the model knows, so a merge
// must not overwrite the failed status, or the wait before the retry would be lost. Held is a
// different matter: it replaces the failure, because a held order must not be tried again.
TEST_F(QueueModelTest, AReloadKeepsAFailedOrderButNotAgainstHeld) {
    model.MergeOrders({Order(1, 10)});
    model.SetResult(10, 0, false, QStringLiteral("portal down"));
    model.MergeOrders({Order(1, 10)});
    EXPECT_EQ(model.Root().orders[0]->status, DeliveryFailed);
    model.MergeOrders({Order(1, 10, DeliveryHeld)});
    EXPECT_EQ(model.Root().orders[0]->status, DeliveryHeld);
}

} // namespace

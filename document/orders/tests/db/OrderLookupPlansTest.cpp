// Storing orders reads a bounded number of rows per item however stale the
// server's statistics are: a job's subjects and images imported just before
// its orders arrive are not yet counted, and a look-up that the server then
// plans as a walk over the job's rows costs thousands of reads per item.
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRows = 3000;
constexpr int kItems = 40;

class OrderLookupPlansDb : public OrderFixture {
protected:
    // Freezes the key tables' statistics at their few fixture rows, then
    // fills them as an import would.
    void FillBehindFrozenStatistics() {
        for (const char* table : {"Subjects", "Families", "Folders", "Tickets", "Images", "Backgrounds"}) {
            connection->Execute(QByteArray("ALTER TABLE ") + table + " STATS_AUTO_RECALC=0");
            connection->Execute(QByteArray("ANALYZE TABLE ") + table);
        }
        const QByteArray count = QByteArray::number(kRows);
        Exec("INSERT INTO Folders (JobID,FolderKey,Name) SELECT {J},CONCAT('BF',seq),CONCAT('Class ',seq) FROM "
             "seq_1_to_" +
             count);
        Exec("INSERT INTO Subjects (JobID,SubjectKey) SELECT {J},CONCAT('BS',seq) FROM seq_1_to_" + count);
        Exec("INSERT INTO Families (JobID,FamilyKey) SELECT {J},CONCAT('BA',seq) FROM seq_1_to_" + count);
        Exec("INSERT INTO Images (JobID,ImageKey) SELECT {J},CONCAT('BI',seq) FROM seq_1_to_" + count);
    }

    void Exec(const QByteArray& statement) { OrderFixture::Exec(statement.constData()); }

    // Rows the session's statements stepped through, by index or by scan.
    int RowsStepped() {
        return SessionCounter("Handler_read_next") + SessionCounter("Handler_read_rnd_next") +
               SessionCounter("Handler_read_prev");
    }

    static OrderRecord BigOrder() {
        OrderRecord order;
        order.OrderKey = "PLAN1";
        order.Source = 1;
        order.OrderCreated = QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
        order.OrderDate = QDate(2026, 6, 1);
        order.Lastname = "Holder";
        for (int i = 0; i < kItems; ++i) {
            OrderItemRecord item;
            item.OrderItemKey = QStringLiteral("PLAN1-%1").arg(i);
            // Subjects, families and folders in turn, all near the end of
            // the keys.
            item.TargetKind = i % 3 == 0 ? OrderTargetSubject : i % 3 == 1 ? OrderTargetFamily : OrderTargetFolder;
            const QString prefix = i % 3 == 0 ? "BS" : i % 3 == 1 ? "BA" : "BF";
            item.TargetKey = prefix + QString::number(kRows - i);
            item.PackageKey = "P10";
            item.Copies = 1;
            OrderComponentRecord component;
            component.ProductKey = "PR20";
            component.Copies = 1;
            component.Images = {{1, QStringLiteral("BI%1").arg(kRows - i), ""}};
            item.Components = {component};
            order.Items.append(item);
        }
        return order;
    }
};

TEST_F(OrderLookupPlansDb, StoringAnOrderStepsThroughFewRowsPerItemWhateverTheStatistics) {
    FillBehindFrozenStatistics();
    const int before = RowsStepped();
    backend->Orders().AddOrder(BigOrder());
    const int stepped = RowsStepped() - before;

    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems JOIN Orders USING (OrderID) WHERE OrderKey='PLAN1' AND "
                    "(SubjectID IS NOT NULL OR FamilyID IS NOT NULL OR FolderID IS NOT NULL)"),
              kItems);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderComponentImages JOIN OrderComponents USING (OrderComponentID) JOIN "
                    "OrderItems USING (OrderItemID) JOIN Orders USING (OrderID) WHERE OrderKey='PLAN1' AND "
                    "ImageID IS NOT NULL"),
              kItems);
    // A walk over the job's rows would step through kRows rows per item.
    EXPECT_LT(stepped, kItems * 50);
}

} // namespace

// The rows a digital delivery leaves: a delivered component, a failed one,
// and a delivered order with its queue row.
#include "document/orders/OrderTables.h"
#include "document/orders/tests/db/OrderFixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

class DeliveryResultsDb : public OrderFixture {
protected:
    QString Component(int id) {
        return Text("SELECT CONCAT_WS('|',IFNULL(Url,'-'),IFNULL(ContentSize,'-'),Status,IFNULL(ErrorLog,'-')) "
                    "FROM DigitalDeliveryComponents WHERE OrderComponentID=" +
                    QByteArray::number(id));
    }
    // Seconds between the stamp and now, both UTC.
    qint64 AgeOf(const QByteArray& query) {
        const QDateTime stamp = QDateTime::fromString(Text(query), Qt::ISODate);
        EXPECT_TRUE(stamp.isValid()) << query.constData();
        return qAbs(QDateTime(stamp.date(), stamp.time(), Qt::UTC).secsTo(QDateTime::currentDateTimeUtc()));
    }
};

TEST_F(DeliveryResultsDb, ADeliveryReplacesAFailureAndAFailureNeverADelivery) {
    ordertables::SaveComponentFailure(*connection, 31, "S3 upload failed. [403]");
    EXPECT_EQ(Component(31), "-|-|1|S3 upload failed. [403]");

    ordertables::SaveDeliveredComponent(*connection, 31, "https://b.example/12-31-x.jpg", 123456);
    EXPECT_EQ(Component(31), "https://b.example/12-31-x.jpg|123456|2|-");
    EXPECT_LT(AgeOf("SELECT DATE_FORMAT(StatusDate,'%Y-%m-%dT%H:%i:%s') FROM DigitalDeliveryComponents WHERE "
                    "OrderComponentID=31"),
              120);

    // A task that lost its claim reports afterwards: the delivery stands.
    Exec("UPDATE DigitalDeliveryComponents SET StatusDate='2026-01-02 03:04:05' WHERE OrderComponentID=31");
    ordertables::SaveComponentFailure(*connection, 31, "Another Quenvar is running.");
    EXPECT_EQ(Component(31), "https://b.example/12-31-x.jpg|123456|2|-");
    EXPECT_EQ(Text("SELECT DATE_FORMAT(StatusDate,'%Y-%m-%d %H:%i:%s') FROM DigitalDeliveryComponents WHERE "
                   "OrderComponentID=31"),
              "2026-01-02 03:04:05");

    // A failure after a failure keeps the earlier address and size.
    Exec("UPDATE DigitalDeliveryComponents SET Status=1 WHERE OrderComponentID=31");
    ordertables::SaveComponentFailure(*connection, 31, "Rendering error");
    EXPECT_EQ(Component(31), "https://b.example/12-31-x.jpg|123456|1|Rendering error");

    // A component removed meanwhile leaves no row and no error.
    EXPECT_NO_THROW(ordertables::SaveComponentFailure(*connection, 999, "gone"));
    EXPECT_NO_THROW(ordertables::SaveDeliveredComponent(*connection, 999, "u", 1));
    EXPECT_EQ(Text("SELECT COUNT(*) FROM DigitalDeliveryComponents WHERE OrderComponentID=999"), "0");
}

TEST_F(DeliveryResultsDb, AnOrderDeliveredLeavesTheQueueOnlyUnderItsOwnClaim) {
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence,ProcessID) VALUES (1,1,'ws-a'),(2,2,'ws-b')");

    ordertables::SaveOrderDelivered(*connection, 1, "ann@example.com", "ws-a");
    ordertables::SaveOrderDelivered(*connection, 2, QString::fromUtf8("jörg@example.com"), "ws-a");

    EXPECT_EQ(Text("SELECT GROUP_CONCAT(OrderID) FROM DigitalDeliveryQueue"), "2");
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Email ORDER BY OrderID) FROM DigitalDelivery"),
              QString::fromUtf8("ann@example.com,jörg@example.com"));
    EXPECT_LT(AgeOf("SELECT DATE_FORMAT(EmailDate,'%Y-%m-%dT%H:%i:%s') FROM DigitalDelivery WHERE OrderID=1"), 120);

    // Sent again: the row is brought up to date, not doubled.
    ordertables::SaveOrderDelivered(*connection, 1, "new@example.com", "ws-a");
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Email) FROM DigitalDelivery WHERE OrderID=1"), "new@example.com");
}

} // namespace

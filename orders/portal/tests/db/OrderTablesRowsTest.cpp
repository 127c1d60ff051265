// One order stored through the order store and through the online-order
// import, then replaced through each: whichever path stores and replaces
// it, the order tables hold the same rows, those of the new order alone.
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/orders/OrderCodes.h"
#include "orders/portal/OnlineOrderImport.h"
#include "orders/portal/tests/db/ImportFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

enum class Path { Store, Import };

struct Case {
    const char* name;
    Path first;
    Path replacing;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The two versions of order R1: the first in English with a surcharge, the
// tax included, names, notes and one item; the second in German without
// them, with two items. Each as the portal sends it and as the store's
// record; the retouching product PRR on a subject gives a retouch row.
QByteArray Document(bool second) {
    const QByteArray order =
            second ? "<Order job=\"FIXTURE2\" key=\"R1\" customer=\"C1\" date=\"2026-05-06T09:00:00\" "
                     "date-site=\"2026-05-06\" language=\"de\"><Charges currency=\"EUR\"><Charge type=\"products\" "
                     "value=\"12\"/><Charge type=\"cc-surcharge\" value=\"1\"/></Charges><Payment paid=\"1\"/>"
                     "<Delivery><Lastname>Jones</Lastname></Delivery>"
                     "<Item key=\"R1-B\" shoot-subject=\"S2\" offer=\"OFF1\" package=\"P1\" copies=\"1\" cost=\"7\">"
                     "<Components><Component product=\"PRR\" copies=\"1\"/></Components></Item>"
                     "<Item key=\"R1-C\" shoot-subject=\"S2\" offer=\"OFF1\" package=\"P1\" copies=\"3\" cost=\"5\">"
                     "<Components><Component product=\"PR1\" copies=\"2\"/></Components></Item></Order>"
                   : "<Order job=\"FIXTURE2\" key=\"R1\" customer=\"C1\" date=\"2026-05-04T13:20:00\" "
                     "date-site=\"2026-05-04\" language=\"en\"><Charges currency=\"EUR\"><Charge type=\"products\" "
                     "value=\"30\"/><Charge type=\"surcharge\" value=\"2\"/><Charge type=\"tax-included\" "
                     "value=\"1.5\"/><Charge type=\"cc-surcharge\" value=\"1\"/></Charges>"
                     "<Payment paid=\"1\" pmt-method=\"card\" pmt-amount=\"31.5\"/><Delivery><Lastname>Smith"
                     "</Lastname><Firstname>Ann</Firstname><DeliveryOptionCode>POST</DeliveryOptionCode><Address>"
                     "<Line>Main Street 1</Line><City>Bonn</City></Address></Delivery><Notes>Call first</Notes>"
                     "<Item key=\"R1-A\" shoot-subject=\"S1\" offer=\"OFF1\" package=\"P1\" copies=\"2\" cost=\"15\">"
                     "<Components><Component product=\"PR1\" copies=\"1\"><Images><Image sequence=\"1\" "
                     "image=\"IMG1\"/></Images></Component><Component product=\"PRR\" copies=\"1\"/></Components>"
                     "<Texts><Text name=\"Name\" value=\"Tom\"/></Texts></Item></Order>";
    return "<YXOOrders><Orders>" + order +
           "</Orders><Customers><Customer key=\"C1\" username=\"ann\"/></Customers></YXOOrders>";
}

OrderItemRecord Item(const QString& key, int copies, double cost, QList<OrderComponentRecord> components) {
    OrderItemRecord item;
    item.OrderItemKey = key;
    item.TargetKind = OrderTargetSubject;
    item.PackageKey = "P1";
    item.Copies = copies;
    item.Cost = cost;
    item.Components = components;
    return item;
}

OrderComponentRecord Component(const QString& product, int copies, const OrderComponentImages& images = {}) {
    OrderComponentRecord component;
    component.ProductKey = product;
    component.Copies = copies;
    component.Images = images;
    return component;
}

OrderRecord Record(bool second) {
    OrderRecord order;
    order.OrderKey = "R1";
    order.Source = OrderSourceOnlineSecondKind; // as downloaded
    order.CustomerKey = "C1";
    order.Currency = "EUR";
    order.Paid = 1;
    order.CcSurcharge = 1;
    if (second) {
        order.OrderCreated = QDateTime(QDate(2026, 5, 6), QTime(9, 0));
        order.OrderDate = QDate(2026, 5, 6);
        order.Language = "de";
        order.ProductsCost = 12;
        order.Lastname = "Jones";
        order.Items = {Item("R1-B", 1, 7, {Component("PRR", 1)}), Item("R1-C", 3, 5, {Component("PR1", 2)})};
        order.Items[0].TargetKey = order.Items[1].TargetKey = "S2";
        return order;
    }
    order.OrderCreated = QDateTime(QDate(2026, 5, 4), QTime(13, 20));
    order.OrderDate = QDate(2026, 5, 4);
    order.Language = "en";
    order.ProductsCost = 30;
    order.Surcharge = 2;
    order.TaxIncluded = 1.5;
    order.Lastname = "Smith";
    order.Firstname = "Ann";
    order.Address = "Main Street 1";
    order.City = "Bonn";
    order.DeliveryOptionCode = "POST";
    order.Notes = "Call first";
    order.PmtMethod = "card";
    order.PmtAmount = 31.5;
    order.Items = {Item("R1-A", 2, 15, {Component("PR1", 1, {{1, "IMG1", ""}}), Component("PRR", 1)})};
    order.Items[0].TargetKey = "S1";
    order.Items[0].Texts["Name"] = "Tom";
    return order;
}

// The order's columns and the rows hanging on it, and what is left of any
// order in the tables.
const char* const kRows =
        "SELECT CONCAT_WS('|',Source,OrderDate,(SELECT CustomerKey FROM Customers c WHERE "
        "c.CustomerID=o.CustomerID),Language,ProductsCost,Surcharge,TaxIncluded,CcSurcharge,IFNULL(Email,'-'),"
        "IFNULL(Existence,'-'),Lastname,IFNULL(Firstname,'-'),IFNULL(Address,'-'),IFNULL(DeliveryOptionCode,'-'),"
        "IFNULL(Notes,'-'),Paid,IFNULL(PmtMethod,'-'),IFNULL(PmtAmount,'-'),"
        "(SELECT GROUP_CONCAT(CONCAT_WS(':',OrderItemKey,Copies,Cost,(SELECT SubjectKey FROM Subjects s WHERE "
        "s.SubjectID=i.SubjectID)) ORDER BY OrderItemKey) FROM OrderItems i WHERE i.OrderID=o.OrderID),"
        "(SELECT GROUP_CONCAT(CONCAT_WS(':',OrderItemKey,ProductKey,c.Copies,c.Status) ORDER BY OrderItemKey,"
        "ProductKey) FROM OrderComponents c JOIN OrderItems USING (OrderItemID) JOIN Products USING (ProductID) "
        "WHERE OrderID=o.OrderID),"
        "(SELECT COUNT(*) FROM OrderNoteReads n WHERE n.OrderID=o.OrderID),"
        "(SELECT COUNT(*) FROM Retouches r WHERE r.OrderID=o.OrderID),"
        "(SELECT COUNT(*) FROM OrderItems),(SELECT COUNT(*) FROM OrderComponents),"
        "(SELECT COUNT(*) FROM OrderComponentImages),(SELECT COUNT(*) FROM OrderItemText),"
        "(SELECT COUNT(*) FROM Retouches),(SELECT COUNT(*) FROM DigitalDeliveryQueue)) FROM Orders o "
        "WHERE OrderKey='R1'";

class OrderTablesRows : public ImportFixture, public ::testing::WithParamInterface<Case> {
protected:
    void Store(Path path, bool second) {
        if (path == Path::Store) {
            backend->Orders().AddOrder(Record(second));
            return;
        }
        Serve(Document(second));
        DownloadOnlineOrders(*connection, QString());
    }

    std::string Rows() {
        auto result = connection->Execute(kRows);
        sql::Value value;
        return result->Next() && result->Get(0, &value) ? value.ToQString().toStdString() : std::string();
    }
};

// The order first stored through the one path and replaced through the
// other. The store lists the job's orders before the first one is stored,
// so an order the import stored meanwhile is one its list does not hold.
TEST_P(OrderTablesRows, AReplacedOrderHoldsTheNewOrdersRowsAlone) {
    const Case& c = GetParam();
    backend->Orders().GetAllOrderKeys();
    Store(c.first, false);
    EXPECT_EQ(Rows(), "2|2026-05-04|C1|en|30|2|1.5|1|-|-|Smith|Ann|Main Street 1|POST|Call first|1|card|31.5|"
                      "R1-A:2:15:S1|R1-A:PR1:1:1,R1-A:PRR:1:1|1|1|1|2|1|1|1|0");
    // Queued for digital delivery: the queue row goes with the order.
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) SELECT OrderID,1 FROM Orders WHERE OrderKey='R1'");

    Store(c.replacing, true);
    EXPECT_EQ(Rows(), "2|2026-05-06|C1|de|12|0|0|1|-|-|Jones|-|-|-|-|1|-|-|"
                      "R1-B:1:7:S2,R1-C:3:5:S2|R1-B:PRR:1:1,R1-C:PR1:2:1|0|1|2|2|0|0|1|0");
    EXPECT_EQ(backend->Orders().GetOrder("R1").Items.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(EachPath, OrderTablesRows,
                         ::testing::Values(Case{"StoreThenStore", Path::Store, Path::Store},
                                           Case{"StoreThenImport", Path::Store, Path::Import},
                                           Case{"ImportThenStore", Path::Import, Path::Store},
                                           Case{"ImportThenImport", Path::Import, Path::Import}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

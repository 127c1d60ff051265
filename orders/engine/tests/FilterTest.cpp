// The WHERE text the Orders screen's filters give, without a server (each
// setter's refresh finds no server and leaves the tree empty).
#include "base/sql/MySql.h"
#include "orders/engine/Quenvar.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QByteArray kUnprinted = "(OrderComponents.Status = 1 && IFNULL(OrderComponents.Copies,0) != 0 && "
                              "Products.Type != 4)";
const QByteArray kUnprintedOfJobs = "(OrderComponents.Status != -1 && IFNULL(OrderComponents.Copies,0) != 0 && "
                                    "Products.Type != 4)";

QByteArray Search() {
    QByteArray text;
    for (const char* column : {"Orders.OrderKey", "Customers.CustomerKey",
                               "(SELECT SubjectKey FROM Subjects WHERE SubjectID=OrderItems.SubjectID)",
                               "(SELECT FamilyKey FROM Families WHERE FamilyID=OrderItems.FamilyID)",
                               "(SELECT FolderKey FROM Folders WHERE FolderID=OrderItems.FolderID)",
                               "(SELECT TicketKey FROM Tickets WHERE TicketID=OrderItems.TicketID)"})
        text += QByteArray(text.isEmpty() ? "" : " || ") + column + " LIKE CONCAT(?,'%') ESCAPE '!'";
    return text;
}

QStringList Six(const QString& text) {
    return QStringList({text, text, text, text, text, text});
}

TEST(FilterTest, TheWhereTextOfTheFilters) {
    const struct {
        const char* name;
        std::function<void(CQuenvar&)> set;
        QByteArray text;
        QStringList parameters;
    } cases[] = {
            {"before start", [](CQuenvar&) {}, "", {}},
            {"started", [](CQuenvar& e) { e.Start(); }, kUnprinted, {}},
            {"job 17",
             [](CQuenvar& e) { e.Start(), e.SetJobFilter(17); },
             "Orders.JobID = 17 AND " + kUnprintedOfJobs,
             {}},
            {"group and today",
             [](CQuenvar& e) { e.SetJobGroupFilter(3, 0, 5), e.ShowToday(); },
             "Jobs.SeasonID = 3 AND Jobs.AccountID = 5 AND Orders.OrderDate > FROM_DAYS(TO_DAYS(NOW())-1)",
             {}},
            {"group clears job",
             [](CQuenvar& e) { e.SetJobFilter(17), e.SetJobGroupFilter(0, 4, 0), e.ShowYesterday(); },
             "Jobs.WorkspaceID = 4 AND Orders.OrderDate > FROM_DAYS(TO_DAYS(NOW())-2) && Orders.OrderDate <= "
             "FROM_DAYS(TO_DAYS(NOW())-1)",
             {}},
            {"printer wins",
             [](CQuenvar& e) { e.Start(), e.SetPrinterFilter(2, 9); },
             kUnprinted + " AND Printers.PrinterID = 2",
             {}},
            {"printer family and offer",
             [](CQuenvar& e) { e.Start(), e.SetPrinterFilter(0, 9), e.SetOfferFilter(6); },
             kUnprinted + " AND PrinterFamilies.PrinterFamilyID = 9 AND Offers.OfferID = 6",
             {}},
            {"delivery code",
             [](CQuenvar& e) { e.Start(), e.SetDeliveryOptionFilter("O'X\\"); },
             kUnprinted + " AND Orders.DeliveryOptionCode = ?",
             {"O'X\\"}},
            {"no delivery code",
             [](CQuenvar& e) { e.Start(), e.SetDeliveryOptionFilter("\n"); },
             kUnprinted + " AND IFNULL(Orders.DeliveryOptionCode,'') = ''",
             {}},
            {"search", [](CQuenvar& e) { e.Start(), e.SetJobFilter(17), e.SetSearch("O'B!"); }, Search(), Six("O'B!!")},
            {"empty search", [](CQuenvar& e) { e.SetSearch(""); }, Search(), Six("")},
            {"a view clears the search",
             [](CQuenvar& e) { e.SetSearch("x"), e.ShowPreviousDays(7); },
             "Orders.OrderDate > FROM_DAYS(TO_DAYS(NOW())-7)",
             {}},
            {"a job clears the search",
             [](CQuenvar& e) { e.SetSearch("x"), e.ShowPreviousDays(7), e.SetSearch("y"), e.SetJobFilter(2); },
             "Orders.JobID = 2 AND Orders.OrderDate > FROM_DAYS(TO_DAYS(NOW())-7)",
             {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQuenvar engine(std::make_shared<sql::MySql>());
        c.set(engine);
        const QuenvarWhere where = engine.BuildWhere();
        EXPECT_EQ(where.text, c.text);
        EXPECT_EQ(where.parameters, c.parameters);
    }
}

TEST(FilterTest, EachSetterRefreshesAndTellsWhetherThereWasAnythingToLoad) {
    CQuenvar engine(std::make_shared<sql::MySql>());
    EXPECT_FALSE(engine.SetNotesFilter(0x0100));
    EXPECT_FALSE(engine.SetDeliveryOptionFilter(QString()));
    EXPECT_TRUE(engine.SetOfferFilter(3)); // a filter gives a WHERE text even before Start
    EXPECT_TRUE(engine.SetSearch("x"));
    EXPECT_TRUE(engine.ShowToday());
    EXPECT_TRUE(engine.SetAllJobs());
}

} // namespace

// The job database's text columns on the private test server: one character
// set for all of them, and tags and labels compared by the database as the
// back-end's caches compare them.
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/orders/tests/db/OrderFixture.h"
#include "document/tests/db/JobFixture.h"

#include <gtest/gtest.h>

namespace {

class TextColumnsDb : public JobFixture {
protected:
    TextColumnsDb() : JobFixture(QStringLiteral("textcols")) {}
};

TEST_F(TextColumnsDb, EveryTextColumnIsUtf8mb4) {
    auto result = connection->Execute(
            "SELECT CONCAT(TABLE_NAME,'.',COLUMN_NAME,' ',CHARACTER_SET_NAME) FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA=DATABASE() AND CHARACTER_SET_NAME IS NOT NULL AND CHARACTER_SET_NAME<>'utf8mb4'");
    QStringList others;
    sql::Value value;
    while (result->Next()) {
        if (result->Get(0, &value))
            others << value.ToQString();
    }
    EXPECT_TRUE(others.isEmpty()) << others.join(", ").toStdString();

    // A look-up by a global id that is not ASCII answers "none".
    EXPECT_TRUE(backend->Folders().FindFolderByGID(QStringLiteral("é-id").toUtf8()).isEmpty());
}

TEST_F(TextColumnsDb, TagsAndLabelsCompareInTheDatabaseAsInTheCaches) {
    struct Case {
        const char* first;
        const char* second;
        bool sameLabel; // tags are always two: they compare exactly
    } const cases[] = {
            {"a", "a ", false},
            {"é", "e", false},
            {"A", "a", true},
    };
    for (const Case& c : cases) {
        const QString first = QString::fromUtf8(c.first), second = QString::fromUtf8(c.second);
        SCOPED_TRACE(QStringLiteral("\"%1\" / \"%2\"").arg(first, second).toStdString());

        const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class"), DetailsValues());
        const TagSet tags{first, second};
        backend->Folders().SetFolderTags(folder, tags);
        const QString family =
                backend->Families().AddFamily(QString(), QString(), QStringLiteral("Family"), DetailsValues());
        backend->Families().SetFamilyTags(family, tags);

        const QString one = backend->Subjects().AddSubjectWithDetails(QString(), first, DetailsValues());
        backend->Subjects().FindSubjectsByLabel(first); // the label is loaded: the cache files the next one itself
        const QString other = backend->Subjects().AddSubjectWithDetails(QString(), QString(), DetailsValues());
        backend->Subjects().SetSubjectLabel(other, second);
        const IdList cachedLabel = backend->Subjects().FindSubjectsByLabel(first);

        backend->Jobs().ResetJobState();
        EXPECT_EQ(backend->Folders().GetFolderTags(folder), tags);
        EXPECT_EQ(backend->Families().GetFamilyTags(family), tags);
        const IdList storedLabel = backend->Subjects().FindSubjectsByLabel(first);
        EXPECT_EQ(cachedLabel, storedLabel);
        EXPECT_EQ(storedLabel, c.sameLabel ? IdList({one, other}) : IdList({one}));

        backend->Jobs().ResetJobState();
        connection->Execute("DELETE FROM Subjects");
    }
}

class OrderTextColumnsDb : public OrderFixture {};

// An item's texts are named case-insensitively, and only so: names that
// differ by a trailing blank, an accent or a sharp s are two texts.
TEST_F(OrderTextColumnsDb, ItemTextNamesCompareInTheDatabaseAsInTheRecord) {
    OrderRecord order;
    order.OrderKey = QStringLiteral("T1");
    order.Source = 1;
    order.OrderDate = QDate(2026, 6, 1);
    order.CustomerKey = QStringLiteral("C900");
    OrderItemRecord item;
    item.OrderItemKey = QStringLiteral("T1-1");
    item.TargetKind = OrderTargetSubject;
    item.TargetKey = QStringLiteral("S500");
    item.Copies = 1;
    const char* const names[] = {"Message", "Message ", "Prenom", "Pr\u00e9nom", "Strasse", "Stra\u00dfe"};
    for (const char* name : names)
        item.Texts[QString::fromUtf8(name)] = QStringLiteral("for ") + QString::fromUtf8(name);
    ASSERT_EQ(item.Texts.size(), 6u);
    order.Items = {item};
    backend->Orders().AddOrder(order);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItemText JOIN OrderItems USING (OrderItemID) WHERE OrderItemKey='T1-1'"),
              6);
    EXPECT_EQ(FreshBackend()->Orders().GetOrder(QStringLiteral("T1")).Items.value(0).Texts, item.Texts);

    // Letter case alone still names one text.
    backend->Orders().SetOrderItemText(QStringLiteral("T1"), QStringLiteral("T1-1"), QStringLiteral("MESSAGE"),
                                       QStringLiteral("again"));
    const OrderItemTexts texts = FreshBackend()->Orders().GetOrder(QStringLiteral("T1")).Items.value(0).Texts;
    EXPECT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts.at(QStringLiteral("message")), QStringLiteral("again"));
    EXPECT_EQ(texts.at(QStringLiteral("Message ")), QStringLiteral("for Message "));
}

} // namespace

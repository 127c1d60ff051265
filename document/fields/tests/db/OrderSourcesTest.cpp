// The order and order item sources over the seeded job's orders: the order's
// own fields, lists and customer, dates under two locales, the channel words
// of every source value, the walk over an order's items, the item fields and
// the shoot chain.
#include "document/fields/FieldExpander.h"
#include "document/fields/OrderInfoSource.h"
#include "document/fields/OrderItemInfoSource.h"
#include "document/fields/tests/db/FieldAsk.h"
#include "document/fields/tests/db/FieldsFixture.h"

#include <memory>
#include <stdexcept>

namespace {

class OrderSourcesDb : public FieldsFixture {};

TEST_F(OrderSourcesDb, TheOrdersFieldsListsAndCustomer) {
    COrderInfoSource order(&document, QStringLiteral("1"));
    COrderInfoSource empty(&document, QStringLiteral("2"));
    const struct {
        COrderInfoSource& source;
        const char* object;
        const char* field;
        const char* answer;
    } cases[] = {
            {order, nullptr, "key", "O1"},
            {order, "order", "cost", "12.50"},
            {empty, nullptr, "cost", "-3.00"},
            {order, nullptr, "name", " Holder"}, // no first name: one leading blank
            {order, nullptr, "address", "Line 1\rLine 2"},
            {order, nullptr, "addressline", "Line 1, Line 2"},
            {order, nullptr, "commentsline", "a, b"},
            // Sorted with case, joined by "; ": the item for nothing comes first.
            {order, nullptr, "shootkeys", "; F3B; FAM600; FIXTURE2; S100; T700"},
            {order, nullptr, "homefolders", "3B"},
            {order, nullptr, "images", "IMG_0001; IMG_0002; IMG_0003"}, // a background alone names no image
            {order, nullptr, "backgrounds", "Sky"},
            {empty, nullptr, "shootkeys", ""},
            {order, "items", "copies", "1; 2"},
            {order, "items", "shootname", "Anna Miller; Miller (Anna, Tom)"},
            {order, "items", "shootkey", "F3B; FAM600; S100"},
            {empty, "items", "copies", ""},
            {order, "customer", "name", "Tina Holder"},
            {order, "customer", "address", "Road 1\rTown"},
            {order, "customer", "phone", "555"},
            // Never answered: the customer's password, user name and notes.
            {order, "customer", "password", "<none>"},
            {order, "customer", "username", "<none>"},
            {order, "customer", "notes", "<none>"},
            // A field the order does not know goes to the document only
            // without an object.
            {order, nullptr, "jobname", "Fixture job"},
            {order, "order", "jobname", "<none>"},
            {order, "item", "packagename", "<none>"}, // no walk, no current item
            {order, "nosuch", "key", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.source, c.object, c.field), QString::fromUtf8(c.answer)) << c.object << ":" << c.field;
    // A "?" token is never answered, not even by the document.
    EXPECT_EQ(Ask(order, nullptr, "key", FieldFlagOptional), QStringLiteral("<none>"));
    EXPECT_EQ(ExpandFields(order, QStringLiteral("[@?jobname]")), QStringLiteral("[]"));
}

TEST_F(OrderSourcesDb, AnOrderOrItemTheStoreDoesNotKnowIsAnError) {
    EXPECT_THROW(COrderInfoSource(&document, QStringLiteral("999")), std::invalid_argument);
    EXPECT_THROW(COrderItemInfoSource(&document, QStringLiteral("999"), QString()), std::invalid_argument);
    COrderInfoSource none(&document, QString()); // no order: nothing is answered
    EXPECT_EQ(Ask(none, nullptr, "jobname"), QStringLiteral("<none>"));
}

TEST_F(OrderSourcesDb, TheIsoDateIsTheSameInEveryLocale) {
    COrderInfoSource order(&document, QStringLiteral("1"));
    COrderInfoSource undated(&document, QStringLiteral("2"));
    const struct {
        const char* locale;
        const char* date;
    } cases[] = {{"de_DE", "05.03.2024"}, {"en_US", "3/5/2024"}};
    for (const auto& c : cases) {
        ScopedLocale locale(c.locale);
        EXPECT_EQ(Ask(order, nullptr, "datetimez"), QStringLiteral("2024-03-05")) << c.locale;
        EXPECT_EQ(Ask(order, nullptr, "date"), QString::fromUtf8(c.date)) << c.locale;
        EXPECT_EQ(Ask(undated, nullptr, "datetimez"), QString()) << c.locale;
    }
}

TEST_F(OrderSourcesDb, TheChannelAndKindOfEachSourceValue) {
    const struct {
        int source;
        const char* channel;
        const char* kind;
    } cases[] = {{0, "paper", "preorder"},    {1, "online", "preorder"},  {2, "online", "quenvar"},
                 {3, "frontend", "preorder"}, {4, "frontend", "quenvar"}, {5, "<none>", "preorder"},
                 {6, "<none>", "quenvar"}};
    for (const auto& c : cases) {
        COrderInfoSource order(&document, QString::number(10 + c.source));
        EXPECT_EQ(Ask(order, nullptr, "source"), QString::fromUtf8(c.channel)) << c.source;
        EXPECT_EQ(Ask(order, nullptr, "destination"), QString::fromUtf8(c.kind)) << c.source;
    }
}

TEST_F(OrderSourcesDb, TheWalkAnswersEachItemInTurnAndReadsNothingAgain) {
    COrderInfoSource order(&document, QStringLiteral("3"));
    ASSERT_TRUE(order.IsMultiple());
    auto walk = [&] {
        QStringList texts;
        order.ResetIteration();
        while (order.NextItem())
            texts << ExpandFields(order, QStringLiteral("@item:packagename x@item:copies"));
        order.EndIteration();
        return texts;
    };
    const int counted = Selects();
    const int reading = Selects() - counted; // what reading the counter itself adds
    const int selects = Selects();
    EXPECT_EQ(walk(), QStringList({"Alpha x1", "Beta x2", "Gamma x3"}));
    EXPECT_EQ(Selects() - selects, reading); // the items share the order's data: nothing is read again
    EXPECT_EQ(walk(), QStringList({"Alpha x1", "Beta x2", "Gamma x3"}));
    EXPECT_EQ(Ask(order, "item", "packagename"), QStringLiteral("<none>")); // the walk has ended

    order.ResetIteration();
    ASSERT_TRUE(order.NextItem());
    ASSERT_TRUE(order.NextItem());
    order.ResetIteration(); // starts again at the first item
    ASSERT_TRUE(order.NextItem());
    EXPECT_EQ(Ask(order, "item", "packagename"), QStringLiteral("Alpha"));

    // A source over an order the store holds reads its key alone: the item
    // ids come with the order, and lists over the items read nothing new.
    COrderInfoSource warm(&document, QStringLiteral("1"));
    const QString lists = QStringLiteral("@items:shootname / @images");
    const QString expanded = ExpandFields(warm, lists);
    const int before = Selects();
    COrderInfoSource again(&document, QStringLiteral("1"));
    EXPECT_EQ(ExpandFields(again, lists), expanded);
    EXPECT_EQ(Selects() - before, reading + 1);

    COrderInfoSource empty(&document, QStringLiteral("2"));
    empty.ResetIteration();
    EXPECT_FALSE(empty.NextItem());
    empty.EndIteration();
}

TEST_F(OrderSourcesDb, AnItemsOwnFields) {
    COrderItemInfoSource first(&document, QStringLiteral("11"), QString());
    COrderItemInfoSource contact(&document, QStringLiteral("14"), QString());
    COrderItemInfoSource folder(&document, QStringLiteral("15"), QString());
    const struct {
        COrderItemInfoSource& source;
        const char* field;
        const char* answer;
    } cases[] = {
            {first, "description", "P10: Classic - Class 3B x2 - S100"},
            {first, "copies", "2"},
            {first, "productcodes", "A,B,A"}, // in component order, repeats kept
            {first, "productdescriptions", "Print A,Print B,Print A"},
            {first, "images", "IMG_0001; IMG_0002"},
            {first, "backgrounds", "Sky"},
            {first, "homefolder", "3B"},
            {contact, "description", "P10: Classic -  ()"}, // a contact without identify data
            {folder, "homefolder", "<none>"},               // no other source is asked
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.source, nullptr, c.field), QString::fromUtf8(c.answer)) << c.field;
    EXPECT_EQ(Ask(first, "orderitem", "packagecode"), QStringLiteral("P10"));
    EXPECT_EQ(Ask(first, "order", "key"), QStringLiteral("O1"));
    EXPECT_EQ(Ask(first, nullptr, "packagecode", FieldFlagOptional), QStringLiteral("<none>"));
}

// An item source reads where its item stands in one statement, or none
// when it is given the place; an item its order no longer lists (a place
// read after the store's orders) answers no order fields.
TEST_F(OrderSourcesDb, AnItemSourceReadsItsPlaceOnce) {
    COrderItemInfoSource warm(&document, QStringLiteral("11"), QString());
    const OrderItemPlace place = document.Backend().Orders().GetOrderItemPlace(QStringLiteral("11"), ObjectRef());
    OrderItemPlace unlisted = place;
    unlisted.orderItemKey = QStringLiteral("NEW");
    const struct {
        const OrderItemPlace* place; // null: read by the source
        int selects;
        const char* packageCode;
        const char* orderKey;
    } cases[] = {{nullptr, 1, "P10", "O1"}, {&place, 0, "P10", "O1"}, {&unlisted, 0, "<none>", "<none>"}};
    for (const auto& c : cases) {
        const int before = Selects();
        auto source =
                c.place ? std::make_unique<COrderItemInfoSource>(&document, QStringLiteral("11"), *c.place, QString())
                        : std::make_unique<COrderItemInfoSource>(&document, QStringLiteral("11"), QString());
        EXPECT_EQ(Selects() - before, c.selects) << c.selects; // SHOW STATUS counts no SELECT
        EXPECT_EQ(Ask(*source, "order", "key"), QString::fromUtf8(c.orderKey));
        if (c.place == &unlisted)
            continue; // its item fields read the item as it is now
        EXPECT_EQ(Ask(*source, "orderitem", "packagecode"), QString::fromUtf8(c.packageCode));
    }
}

TEST_F(OrderSourcesDb, TheShootChain) {
    COrderItemInfoSource subject(&document, QStringLiteral("11"), QString());
    COrderItemInfoSource restricted(&document, QStringLiteral("11"), QStringLiteral("r"));
    COrderItemInfoSource family(&document, QStringLiteral("12"), QString());
    COrderItemInfoSource ticket(&document, QStringLiteral("13"), QString());
    COrderItemInfoSource job(&document, QStringLiteral("16"), QString());
    const struct {
        COrderItemInfoSource& source;
        const char* object;
        const char* field;
        const char* answer;
    } cases[] = {
            {family, "shoot", "name", "Miller (Anna, Tom)"},
            {subject, "shoot", "folder:Teacher", "Ms Folder"},     // object and field handed on
            {subject, "shoot", "\"folder\":Teacher", "Ms Folder"}, // either part may be quoted
            {ticket, "shoot", "name", "<none>"},                   // the order does not know "shoot"
            {subject, nullptr, "name", "Anna Miller"},
            {job, nullptr, "name", " Holder"}, // the order's name
            {restricted, nullptr, "name", " Holder"},
            {restricted, "shoot", "name", "Anna Miller"},
            {subject, "order", "key", "O1"},
            {subject, nullptr, "Teacher", "Ms Folder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.source, c.object, c.field), QString::fromUtf8(c.answer)) << c.object << ":" << c.field;
    EXPECT_EQ(ExpandFields(subject, QStringLiteral("@shoot:\"folder:Teacher\"")), QStringLiteral("Ms Folder"));
}

} // namespace

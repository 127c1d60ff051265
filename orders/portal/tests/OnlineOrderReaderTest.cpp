// The order list read into records: one small document per reading rule,
// and the documents that are refused whole.
#include "orders/portal/OnlineOrderReader.h"

#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The workstation's zone is pinned: two hours east of UTC in May.
class OnlineOrderReaderTest : public testing::Test {
protected:
    // The zone belongs to the whole process, so it is set once before the first test and put back
    // after the last. The expected local dates below hold only in this zone.
    static void SetUpTestSuite() {
        const char* zone = std::getenv("TZ");
        // A null array records that TZ was not set at all. A TZ that was set but empty gives an
        // empty array that is not null, so the two cases are restored differently.
        s_savedZone = zone ? QByteArray(zone) : QByteArray();
        qputenv("TZ", "Europe/Berlin");
        // The C library takes over a changed TZ for certain only when tzset runs, so it follows
        // the change here and in the teardown.
        tzset();
    }
    static void TearDownTestSuite() {
        // Writing an empty TZ back is not the same as having none, so a variable that was missing
        // before is removed again.
        if (s_savedZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", s_savedZone);
        tzset();
    }

    // A document with one order holding the given content.
    static online::Order OneOrder(const QByteArray& attributes, const QByteArray& content) {
        // The attributes go behind key and job inside the start tag, so a test must not pass
        // either of these two again: a repeated attribute makes the document malformed. The
        // content is pasted in as XML, so a test escapes its own special characters.
        const online::OrderList list = ReadOnlineOrderList(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><YXOOrders><Orders><Order key=\"O1\" job=\"J1\" " +
                attributes + ">" + content + "</Order></Orders></YXOOrders>");
        EXPECT_EQ(list.orders.size(), 1);
        // The size check above does not stop the test, so value(0) is used: on an empty list it
        // gives a default order where first() would be undefined.
        return list.orders.value(0);
    }
    static online::Item OneItem(const QByteArray& attributes, const QByteArray& content) {
        // The item travels inside the order of OneOrder, so its checks apply as well: a document
        // that loses the order fails there first, and then here for the missing item.
        const online::Order order =
                OneOrder(QByteArray(), "<Item key=\"I1\" " + attributes + ">" + content + "</Item>");
        EXPECT_EQ(order.items.size(), 1);
        return order.items.value(0);
    }
    static online::Customer OneCustomer(const QByteArray& content) {
        // Customers stand beside the orders in the document, not within them, so this one is built
        // without any order and without an XML declaration, which the reader accepts too.
        const online::OrderList list = ReadOnlineOrderList("<YXOOrders><Customers><Customer key=\"C1\">" + content +
                                                           "</Customer></Customers></YXOOrders>");
        EXPECT_EQ(list.customers.size(), 1);
        return list.customers.value(0);
    }

    static QByteArray s_savedZone;
};

QByteArray OnlineOrderReaderTest::s_savedZone;

// One document with nearly every record filled, to show that each value lands in its own field.
// The tests after this one take up single rules with documents of a few elements.
TEST_F(OnlineOrderReaderTest, AWholeOrderReadsIntoItsRecords) {
    const online::OrderList list = ReadOnlineOrderList(R"(<?xml version="1.0" encoding="UTF-8"?>
<YXOOrders>
  <Orders>
    <Order job="SPRING23" key="WEB-1001" customer="C7" date="2019-05-04T13:20:00" date-site="2019-05-03" language="en">
      <Charges currency="EUR" discount="2"><Charge type="products" value="30.5"/><Charge type="tax" value="1.25"/></Charges>
      <Payment paid="1" pmt-method="card" pmt-amount="31.75" pmt-currency="EUR"/>
      <Delivery><Lastname>Smith</Lastname><Firstname>Ann</Firstname><DeliveryOptionCode>POST</DeliveryOptionCode>
        <Address><Line>Main Street 1</Line><City>Bonn</City><Postal>53111</Postal><CountryCode>DE</CountryCode></Address>
      </Delivery>
      <Notes>Please hurry</Notes>
      <Backgrounds><Background key="B1" code="blue" source="studio" description="Blue sky"/></Backgrounds>
      <Costs><Cost code="frame" amount="4"/></Costs>
      <Surcharges><Surcharge code="express" amount="2.5"/></Surcharges>
      <Taxes><Tax type="VAT" tax-rate="19" ex-tax-amount="10" tax-amount="1.9"/></Taxes>
      <Item key="I1" shoot-subject="S9" offer="OF1" package="P2" copies="2" cost="15.25">
        <Components>
          <Component product="PR1" template-code="T4" copies="1" digital-dpi="300">
            <Images><Image sequence="1" image="IMG1" background="B1"/></Images>
          </Component>
        </Components>
        <Texts><Text name="Name" value="Ann"/></Texts>
      </Item>
    </Order>
  </Orders>
  <Customers>
    <Customer key="C7" username="ann"><Lastname>Smith</Lastname><Email>ann@example.com</Email><Phone>12 34</Phone></Customer>
  </Customers>
</YXOOrders>)");
    // The fatal form guards the first() calls that follow. The same pattern repeats before each
    // list whose first element is looked into.
    ASSERT_EQ(list.orders.size(), 1);
    const online::Order& order = list.orders.first();
    EXPECT_EQ(order.job, "SPRING23");
    EXPECT_EQ(order.key, "WEB-1001");
    EXPECT_EQ(order.customer, "C7");
    // The time carries no offset and is taken as UTC as it stands: 13:20 stays 13:20.
    EXPECT_EQ(order.created, QDateTime(QDate(2019, 5, 4), QTime(13, 20), Qt::UTC));
    // The day comes from date-site, the 3rd, and not from date, which would give the 4th.
    EXPECT_EQ(order.date, QDate(2019, 5, 3));
    EXPECT_EQ(order.language, "en");
    EXPECT_EQ(order.currency, "EUR");
    EXPECT_EQ(order.charges.products, 30.5);
    // The discount is an attribute of the Charges element itself, while products and tax come from
    // its Charge children.
    EXPECT_EQ(order.charges.discount, 2);
    EXPECT_EQ(order.charges.tax, 1.25);
    EXPECT_EQ(order.payment.paid, "1");
    EXPECT_EQ(order.payment.amount, 31.75);
    EXPECT_EQ(order.delivery.lastname, "Smith");
    EXPECT_EQ(order.delivery.deliveryOptionCode, "POST");
    EXPECT_EQ(order.delivery.address.lines, "Main Street 1");
    EXPECT_EQ(order.delivery.address.countryCode, "DE");
    EXPECT_EQ(order.notes, "Please hurry");
    ASSERT_EQ(order.backgrounds.size(), 1);
    EXPECT_EQ(order.backgrounds.first().description, "Blue sky");
    ASSERT_EQ(order.costs.size(), 1);
    EXPECT_EQ(order.costs.first().amount, 4);
    ASSERT_EQ(order.surcharges.size(), 1);
    ASSERT_EQ(order.taxes.size(), 1);
    EXPECT_EQ(order.taxes.first().taxAmount, 1.9);
    ASSERT_EQ(order.items.size(), 1);
    const online::Item& item = order.items.first();
    EXPECT_EQ(item.shootSubject, "S9");
    EXPECT_EQ(item.offer, "OF1");
    EXPECT_EQ(item.copies, 2u);
    EXPECT_EQ(item.cost, 15.25);
    // The item has no Identify element, so the optional record is missing altogether, which
    // differs from a record with nothing in it.
    EXPECT_FALSE(item.identify);
    ASSERT_EQ(item.components.size(), 1);
    EXPECT_EQ(item.components.first().digitalDpi, 300u);
    ASSERT_EQ(item.components.first().images.size(), 1);
    EXPECT_EQ(item.components.first().images.first().background, "B1");
    ASSERT_EQ(item.texts.size(), 1);
    EXPECT_EQ(item.texts.first().value, "Ann");
    ASSERT_EQ(list.customers.size(), 1);
    EXPECT_EQ(list.customers.first().email, "ann@example.com");
    EXPECT_EQ(list.customers.first().phone, "12 34");
}

// Empty lines before the first filled one are dropped, while one between filled lines is kept as
// an empty line. Of the four lines the first goes, and the third leaves the two line feeds in a
// row.
TEST_F(OnlineOrderReaderTest, AddressLinesJoinWithLineFeeds) {
    const online::Order order =
            OneOrder("", "<Delivery><Address><Line/><Line>Main Street 1</Line><Line></Line><Line>Apt 2</Line></Address>"
                         "</Delivery>");
    EXPECT_EQ(order.delivery.address.lines, "Main Street 1\n\nApt 2");
}

// A charge sets the field of its type, and a later one of the same type replaces it without
// adding: 10 and then 12.5 give 12.5, not 22.5. The type is compared with its case, so "Products"
// sets nothing. A discount charge of 1 replaces the attribute's 3.
TEST_F(OnlineOrderReaderTest, ChargesReplaceByTypeMatchedExactly) {
    const struct {
        QByteArray charges;
        double products;
        double discount;
    } cases[] = {
            {"<Charges><Charge type=\"products\" value=\"10\"/><Charge type=\"products\" value=\"12.5\"/></Charges>",
             12.5, 0},
            {"<Charges><Charge type=\"Products\" value=\"10\"/></Charges>", 0, 0},
            {"<Charges discount=\"3\"/>", 0, 3},
            {"<Charges discount=\"3\"><Charge type=\"discount\" value=\"1\"/></Charges>", 0, 1},
            // Only the first Charges element is read.
            {"<Charges discount=\"3\"/><Charges discount=\"5\"/>", 0, 3},
            {"<Charges><Charge type=\"products\" value=\" 1e1 \"/><Charge type=\"options\" value=\"1,5\"/></Charges>",
             10, 0},
    };
    // The last case covers the number format: blanks around a value and an exponent are accepted,
    // so " 1e1 " reads as 10, while a decimal comma makes "1,5" unreadable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charges.constData());
        const online::Order order = OneOrder("", c.charges);
        EXPECT_EQ(order.charges.products, c.products);
        EXPECT_EQ(order.charges.discount, c.discount);
        // No case holds a readable options charge, so zero is right for all of them. For "1,5" it
        // shows that the number is dropped whole and not cut to 1.
        EXPECT_EQ(order.charges.options, 0);
    }
}

// Text that is no number, or a number outside the range of its field, reads as zero and does not
// refuse the document. The expected values are compared exactly, because the decimal text and the
// literal give the same double.
TEST_F(OnlineOrderReaderTest, NumbersThatCannotBeReadAreZero) {
    EXPECT_EQ(OneOrder("", "<Payment pmt-amount=\"0.01\"/>").payment.amount, 0.01);
    EXPECT_EQ(OneOrder("", "<Payment pmt-amount=\"abc\"/>").payment.amount, 0);
    // Copies are counts, an item image's sequence a signed number.
    const struct {
        // One text is read both as an unsigned 32-bit count and as a signed number. "-2" is no
        // count but a valid sequence. 4294967295 is the largest count and already too large for
        // the signed field, so it gives 4294967295 and 0. 4294967296 is one too many for both.
        QByteArray copies;
        quint32 count;
        int number;
    } cases[] = {{"-2", 0, -2}, {"abc", 0, 0}, {"4294967296", 0, 0}, {"4294967295", 4294967295u, 0}, {"3", 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies.constData());
        // The same text is put in three places, the copies of the item, the copies of its
        // component and the sequence of the item's image, so that all three are read from one
        // document per case.
        const online::Item item =
                OneItem("copies=\"" + c.copies + "\"", "<Components><Component product=\"P\" copies=\"" + c.copies +
                                                               "\"/></Components>"
                                                               "<Images><Image sequence=\"" +
                                                               c.copies + "\"/></Images>");
        EXPECT_EQ(item.copies, c.count);
        // Fatal, since the next line takes the first component. A component whose count cannot be
        // read must still be in the list, with zero copies.
        ASSERT_EQ(item.components.size(), 1);
        EXPECT_EQ(item.components.first().copies, c.count);
        EXPECT_EQ(item.images.first().sequence, c.number);
    }
}

TEST_F(OnlineOrderReaderTest, AnOffsetDoesNotShiftTheClockAndTheDateIsLocal) {
    // The given offset is ignored for the clock: 23:30+02:00 is kept as 23:30 UTC, not turned into
    // 21:30. Seen from Berlin, which is at UTC+2 in May, that instant is 01:30 on the next day, so
    // the date becomes the 5th.
    const online::Order order = OneOrder("date=\"2019-05-04T23:30:00+02:00\"", "");
    EXPECT_EQ(order.created, QDateTime(QDate(2019, 5, 4), QTime(23, 30), Qt::UTC));
    EXPECT_EQ(order.date, QDate(2019, 5, 5)); // the local date of that instant, two hours east
    // A valid date-site wins over the day worked out from date: without it this order would be
    // dated the 5th as well.
    EXPECT_EQ(OneOrder("date=\"2019-05-04T23:30:00Z\" date-site=\"2019-05-01\"", "").date, QDate(2019, 5, 1));
    // Neither a word nor a thirteenth month is a date. The fields stay invalid, and the order
    // itself is still read, as the size check in OneOrder confirms.
    EXPECT_FALSE(OneOrder("date=\"yesterday\" date-site=\"2019-13-01\"", "").created.isValid());
    EXPECT_FALSE(OneOrder("date-site=\"2019-13-01\"", "").date.isValid());
}

// Mobile and contact number are joined with a slash, the mobile one first, and Phone is used only
// when neither of them counts. A number of one character does not count, blanks around it aside:
// "5 " is dropped although it is two characters long, while "44" is kept. With nothing usable the
// phone is empty.
TEST_F(OnlineOrderReaderTest, TheCustomersPhoneComesFromMobileAndContactElseFromPhone) {
    const struct {
        QByteArray phones;
        QString phone;
    } cases[] = {
            {"<ContactPhone>12 34</ContactPhone><MobilePhone>56 78</MobilePhone>", "56 78/12 34"},
            {"<Phone>99 88</Phone><ContactPhone>5</ContactPhone>", "99 88"},
            {"<Phone>12 34</Phone>", "12 34"},
            {"<Phone>99 88</Phone><MobilePhone>5 </MobilePhone><ContactPhone>44</ContactPhone>", "44"},
            {"<ContactPhone>5</ContactPhone>", ""},
    };
    // In the fourth case Phone holds a proper number and still loses: the contact number counts,
    // so Phone is not looked at, even though the mobile number was dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phones.constData());
        EXPECT_EQ(OneCustomer(c.phones).phone, c.phone);
    }
}

// An Identify element makes the record exist even when it is empty, and each of its four parts
// exists only when the document fills it. Code that reads a part has to test for the record first
// and then for the part.
TEST_F(OnlineOrderReaderTest, IdentifyDataAndTheItemsFolderCountOnlyWhereTheyBelong) {
    const online::Item bare = OneItem("", "<Identify/>");
    ASSERT_TRUE(bare.identify);
    EXPECT_FALSE(bare.identify->contact || bare.identify->subject || bare.identify->family || bare.identify->folder);

    // Two Folder elements compete here, one directly in the item and one inside Identify. The
    // item's own gives the folder of the record, so the name is "3b" and "inner" is ignored.
    const online::Item full =
            OneItem("", "<Folder><Name>3b</Name></Folder><Identify><Folder><Name>inner</Name></Folder>"
                        "<Contact><Name>Ann</Name><Phone>1</Phone></Contact><Subject><Lastname>Lee</Lastname></Subject>"
                        "</Identify>");
    ASSERT_TRUE(full.identify);
    // Has to be fatal, because the next line reads through the optional folder.
    ASSERT_TRUE(full.identify->folder);
    EXPECT_EQ(full.identify->folder->name, "3b");
    EXPECT_EQ(full.identify->contact->phone, "1");
    EXPECT_EQ(full.identify->subject->lastname, "Lee");
    EXPECT_FALSE(full.identify->family);

    // A folder alone does not create the record: without Identify the item's Folder is passed
    // over.
    EXPECT_FALSE(OneItem("", "<Folder><Name>3b</Name></Folder>").identify);
}

// Components and Products fill separate lists, and neither replaces the other when an item holds
// both. The images within a product are not read, whereas those directly in the item go into the
// item's own list.
TEST_F(OnlineOrderReaderTest, ComponentsAndProductsAreBothRead) {
    const online::Item item = OneItem(
            "", "<Products><Product product=\"OLD\" copies=\"1\"><Images><Image image=\"X\"/></Images></Product>"
                "</Products><Components><Component product=\"NEW\"/></Components>"
                "<Images><Image sequence=\"2\" image=\"IMG\" background=\"B\"/></Images>");
    ASSERT_EQ(item.components.size(), 1);
    EXPECT_EQ(item.components.first().product, "NEW");
    ASSERT_EQ(item.products.size(), 1);
    EXPECT_EQ(item.products.first().product, "OLD");
    // The document does give this product an image, "X", so an empty list shows that it was
    // skipped and did not end up in the item's images, which hold just the one entry.
    EXPECT_TRUE(item.products.first().images.isEmpty());
    ASSERT_EQ(item.images.size(), 1);
    EXPECT_EQ(item.images.first().sequence, 2);
}

// The text of all nodes below the element is joined, those of nested elements included. A node
// made up of blanks alone is dropped, but the blanks of a node with other text are kept: " a ",
// "bold" and " c " give " a bold c ", while the two blanks inside "x" and "y" vanish.
TEST_F(OnlineOrderReaderTest, TextsGatherEverythingBelowAndDropOnlyBlankNodes) {
    const struct {
        QByteArray notes;
        QString text;
    } cases[] = {
            {"<Notes>   </Notes>", ""},
            {"<Notes> a <b>bold</b> c </Notes>", " a bold c "},
            {"<Notes>x<i>  </i>y</Notes>", "xy"},
            {"<Notes> <![CDATA[<b> & ]]> </Notes>", "<b> & "},
            {"<Notes>fish &amp; chips</Notes>", "fish & chips"},
            {"<Notes>first</Notes><Notes>second</Notes>", "first"},
    };
    // The CDATA case has blank nodes on both sides, which go, while the markup and the trailing
    // blank inside the section stay as they are. Of two Notes elements the second is ignored, not
    // appended.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notes.constData());
        EXPECT_EQ(OneOrder("", c.notes).notes, c.text);
    }
}

// Keys are unique within the list. The third element finds B1 already there and overwrites its
// code in place, so the list keeps two entries in the order in which the keys first appeared.
TEST_F(OnlineOrderReaderTest, ALaterBackgroundOfTheSameKeyReplacesTheTexts) {
    const online::Order order =
            OneOrder("", "<Backgrounds><Background key=\"B1\" code=\"a\"/><Background key=\"B2\" code=\"b\"/>"
                         "<Background key=\"B1\" code=\"c\"/></Backgrounds>");
    ASSERT_EQ(order.backgrounds.size(), 2);
    EXPECT_EQ(order.backgrounds[0].code, "c");
    EXPECT_EQ(order.backgrounds[1].code, "b");
}

// An empty body and a well-formed document with another root are no errors: the reader returns
// empty lists and throws nothing. Orders as the root is not enough, even with a proper Order in
// it.
TEST_F(OnlineOrderReaderTest, AnotherRootOrAnEmptyBodyGivesNothing) {
    EXPECT_TRUE(ReadOnlineOrderList("").orders.isEmpty());
    const online::OrderList other = ReadOnlineOrderList("<Orders><Order key=\"O1\"/></Orders>");
    EXPECT_TRUE(other.orders.isEmpty());
    EXPECT_TRUE(other.customers.isEmpty());
}

TEST_F(OnlineOrderReaderTest, DocumentsBeyondTheLimitsAreRefusedWhole) {
    // Notes is already the fourth level, so the 200 elements in it end far beyond the 64 levels
    // allowed. The document is otherwise well-formed, which leaves the depth as the one reason to
    // refuse it.
    QByteArray deep = "<YXOOrders><Orders><Order key=\"O1\"><Notes>";
    for (int i = 0; i < 200; ++i)
        deep += "<n>";
    for (int i = 0; i < 200; ++i)
        deep += "</n>";
    deep += "</Notes></Order></Orders></YXOOrders>";

    // 57 bytes long. The later cases are this document with one thing changed, so the refusal can
    // be put down to that change.
    const QByteArray valid = "<YXOOrders><Orders><Order key=\"O1\"/></Orders></YXOOrders>";
    // A document type is refused as such, before its entities matter: expanded, c would be eight
    // times b and b eight times a, so 64 times "ha". The last case cuts the 57 bytes to 52, inside
    // the closing root tag, and the message names that column.
    const struct {
        const char* name;
        QByteArray body;
        qint64 maxBytes;
        QString reason;
    } cases[] = {
            {"billion laughs",
             "<?xml version=\"1.0\"?><!DOCTYPE YXOOrders [<!ENTITY a \"ha\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
             "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><YXOOrders><Orders><Order key=\"&c;\"/></Orders></YXOOrders>",
             OnlineOrderLimits::kDefaultMaxBytes, "declares a document type"},
            {"external entity",
             "<?xml version=\"1.0\"?><!DOCTYPE YXOOrders [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
             "<YXOOrders><Orders><Order key=\"&x;\"/></Orders></YXOOrders>",
             OnlineOrderLimits::kDefaultMaxBytes, "declares a document type"},
            {"undeclared entity",
             "<YXOOrders><Orders><Order key=\"O1\"><Notes>&x;</Notes></Order></Orders></YXOOrders>",
             OnlineOrderLimits::kDefaultMaxBytes, "Entity 'x' not declared"},
            {"depth 200", deep, OnlineOrderLimits::kDefaultMaxBytes, "nested deeper than 64 levels"},
            {"over the size limit", valid, valid.size() - 1, "more than the limit of"},
            {"not well-formed", valid + "<junk", OnlineOrderLimits::kDefaultMaxBytes, "Premature end of document"},
            {"cut short", valid.left(valid.size() - 5), OnlineOrderLimits::kDefaultMaxBytes,
             "(line 1, column 52): Premature end of document"},
    };
    // Each case must throw the list error and give its reason in the text. An exception of another
    // type is not caught here and fails the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineOrderLimits limits;
        limits.maxBytes = c.maxBytes;
        try {
            ReadOnlineOrderList(c.body, limits);
            // Reached only when the call above returned, which means that a document that should
            // be refused was read.
            ADD_FAILURE() << "read";
        } catch (const OnlineOrderListError& e) {
            EXPECT_TRUE(e.Text().contains(c.reason)) << e.Text().toStdString();
        }
    }
    // With the default limits the same document is read, so the size case above was refused for
    // its limit of one byte less and for nothing else.
    EXPECT_EQ(ReadOnlineOrderList(valid).orders.size(), 1);
}

// Elements that bring next to nothing each cost a whole record: a list of
// 31 MB of them is refused within a few times its size, while a list of
// as many megabytes of plain orders reads whole.
TEST_F(OnlineOrderReaderTest, ElementsBeyondWhatTheListsSizeAccountsForRefuseIt) {
    // Must stay within the default size limit, or the lists would be refused for their length and
    // the count of elements would not be tested. The plain orders at the end, which read whole at
    // this size, confirm that it does.
    constexpr int kListBytes = 31 * 1024 * 1024;
    const struct {
        const char* name;
        QByteArray head;
        QByteArray element;
        QByteArray tail;
    } cases[] = {
            {"empty orders", "<YXOOrders><Orders>", "<Order/>", "</Orders></YXOOrders>"},
            {"keyed orders", "<YXOOrders><Orders>", "<Order key=\"1\"/>", "</Orders></YXOOrders>"},
            {"empty items", "<YXOOrders><Orders><Order>", "<Item/>", "</Order></Orders></YXOOrders>"},
            {"empty images", "<YXOOrders><Orders><Order><Item><Images>", "<Image/>",
             "</Images></Item></Order></Orders></YXOOrders>"},
            {"empty customers", "<YXOOrders><Customers>", "<Customer/>", "</Customers></YXOOrders>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole elements only: the division rounds down, so the repeated part is never longer than
        // kListBytes. With the 8 bytes of an empty order that makes 4063232 elements.
        const QByteArray body = c.head + c.element.repeated(kListBytes / c.element.size()) + c.tail;
        // Created after the body is built, so that the tens of megabytes of the document itself
        // are already in use before the reading starts.
        const testsupport::PeakMemoryGrowth growth;
        ASSERT_TRUE(growth.IsValid());
        try {
            ReadOnlineOrderList(body);
            ADD_FAILURE() << "read";
        } catch (const OnlineOrderListError& e) {
            EXPECT_TRUE(e.Text().contains("It holds too many elements for its size")) << e.Text().toStdString();
        }
        // Reading has to stop early enough: a reader that first built all the records and refused
        // the list afterwards could throw the right error and still fail here. For some 31 MB the
        // bound is about 248 MB, which still fits into an int.
        EXPECT_LT(growth.Bytes(), 8 * body.size());
    }

    // An ordinary order with a payment, an item, a component and an image. It has several elements
    // as well, but enough text in its attributes to account for them, so the same number of bytes
    // passes.
    const QByteArray order =
            "<Order job=\"SPRING23\" key=\"WEB-1001\" customer=\"C7\" date=\"2019-05-04T13:20:00\" language=\"en\">"
            "<Payment paid=\"1\" pmt-method=\"card\" pmt-amount=\"31.75\"/><Item key=\"I1\" shoot-subject=\"S9\" "
            "offer=\"OF1\" package=\"P2\" copies=\"2\" cost=\"15.25\"><Components><Component product=\"PR1\" "
            "copies=\"1\"><Images><Image sequence=\"1\" image=\"IMG1\" background=\"B1\"/></Images></Component>"
            "</Components></Item></Order>";
    // Rounded down to whole orders. All of them carry the same key, and the count expected below
    // shows that orders, unlike backgrounds, are not merged by key.
    const int orders = kListBytes / order.size();
    EXPECT_EQ(
            ReadOnlineOrderList("<YXOOrders><Orders>" + order.repeated(orders) + "</Orders></YXOOrders>").orders.size(),
            orders);
}

} // namespace

// Digital pages: the address a page takes from its customer, subject or
// family, the placeholder customers of the open job, and the hand-off of
// orders to digital delivery, also from two workstations at once.
#include "document/queues/QueueEvents.h"
#include "document/queues/tests/db/QueueWriteFixture.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Field keys of the fixture's subject and family fields (job fields).
const QString kDigitalLast = "1", kDigitalFirst = "2", kDigitalEmail = "7";

// The job's subject and family fields: names and an e-mail address.
using EmailFieldsBackend = FieldSetBackend;

DetailField JobField(const QString& key, const char* name, int special) {
    DetailField field;
    field.Scope = 2;
    field.Key = key;
    field.Name = QString::fromLatin1(name);
    field.Special = special;
    return field;
}

class DigitalPagesDb : public QueueWriteFixture {
protected:
    // The extra rows go in before the job is opened. The backend with the detail fields then
    // replaces the one of the base fixture, in the document and in the backend pointer alike, so
    // that tests and document work on the same stores. Events raised by the setup are cleared
    // last, so a test counts its own.
    void SetUp() override {
        QueueWriteFixture::SetUp();
        // Order 2 (no customer, pre-order 62 of subject 501) gets a component;
        // order 3 an item and a component.
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES (34,14,20,1)");
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey) VALUES (15,3,'I5')");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES (35,15,20,1)");
        fields = std::make_shared<EmailFieldsBackend>(connection, &document);
        fields->sets.Items.Add(JobField(kDigitalLast, "Last", DetailSpecialLastName));
        fields->sets.Items.Add(JobField(kDigitalFirst, "First", DetailSpecialFirstName));
        fields->sets.Items.Add(JobField(kDigitalEmail, "Email", DetailSpecialEmail));
        // Families get an address field but no name fields, so a family's placeholder customer has
        // to take its name from the family itself.
        fields->sets.Families.Add(JobField(kDigitalEmail, "Email", DetailSpecialEmail));
        ASSERT_TRUE(document.SetBackend(fields));
        backend = fields;
        OpenJob(jobId);
        events.Clear();
    }

    // A digital page of the subject made for the component.
    QString AddDigitalPage(const QString& component, const QString& subjectId, const QString& email = QString()) {
        QueuePageRecord page = PackPage(subjectId);
        page.Digital.Kind = DigitalOutputByDpi;
        page.Digital.DPI = 300;
        page.Digital.Email = email;
        // Without a component the page belongs to no order, which the delivery test for missing
        // orders relies on.
        return component.isEmpty() ? backend->Queues().AddQueuePage(page)
                                   : backend->Queues().AddQueuePageForComponent(component, page);
    }

    // Goes through the subject store and not through SQL, because the edit itself passes the new
    // address on to the subject's digital pages. A plain UPDATE would skip that step.
    void SetSubjectEmail(const QString& subjectId, const char* email) {
        backend->Subjects().SetSubjectDetail(subjectId, kDigitalEmail, VARIANT::FromBstr(QString::fromLatin1(email)));
    }

    // Reads the stored row, so a stale record in the page cache cannot hide a missing write.
    QString PageEmail(const QString& pageId) {
        return Text("SELECT Email FROM DigitalPages WHERE PackPageID=" + pageId.toLatin1());
    }

    std::shared_ptr<EmailFieldsBackend> fields;
};

TEST_F(DigitalPagesDb, AnOrdinaryCustomerGivesItsAddressElseTheSubjectsElseNone) {
    const QString pageId = AddDigitalPage("31", "500", "old@example.com");
    // Customer 900 has no address and subject 500 none: nothing found.
    EXPECT_FALSE(backend->Queues().AssignDigitalPageCustomer(pageId));
    // A false answer leaves the address the page already had.
    EXPECT_EQ(PageEmail(pageId), "old@example.com");

    // The subject's new address reaches the page through the detail edit.
    events.Clear();
    SetSubjectEmail("500", "pat@example.com");
    EXPECT_EQ(PageEmail(pageId), "pat@example.com");
    EXPECT_EQ(events.Count("QueueChangeEvent"), 1);
    ExpectCachedEqualsFresh(pageId);

    // Written past the stores, so no page reacts until the explicit call below. That call then
    // replaces the subject's address on the page, which shows that the customer's address goes
    // first.
    Exec("UPDATE Customers SET Email='holder@example.com' WHERE CustomerID=900");
    events.Clear();
    EXPECT_TRUE(backend->Queues().AssignDigitalPageCustomer(pageId));
    EXPECT_EQ(PageEmail(pageId), "holder@example.com");
    // Settled already: true, nothing written, no event.
    events.Clear();
    EXPECT_TRUE(backend->Queues().AssignDigitalPageCustomer(pageId));
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(DigitalPagesDb, APlaceholderCustomerIsMadeThenUpdatedWithinTheOpenJob) {
    // A placeholder of the same user name in another job, on order 1.
    const int otherJob = InsertJob("Other job", "OTHER234");
    Exec(QByteArray("INSERT INTO Customers (CustomerID,CustomerKey,JobID,Username,Email) VALUES (901,'C901'," +
                    QByteArray::number(otherJob) + ",'Subject#S500','other@example.com')")
                 .constData());
    Exec("UPDATE Orders SET CustomerID=901 WHERE OrderID=1");
    const QString pageId = AddDigitalPage("31", "500");
    // Reads the order into the order store while its address is still empty. The later read of the
    // same order can then give the new address only if the store has dropped this record.
    EXPECT_EQ(backend->Orders().GetOrder("O1").Email, "");
    backend->Subjects().SetSubjectDetail("500", kDigitalLast, VARIANT::FromBstr("Doe"));
    backend->Subjects().SetSubjectDetail("500", kDigitalFirst, VARIANT::FromBstr("Pat"));
    SetSubjectEmail("500", "pat@example.com");

    EXPECT_TRUE(backend->Queues().AssignDigitalPageCustomer(pageId));
    // Limited to the open job, because the customer of the other job has the same user name and
    // would match as well.
    const QByteArray ours =
            "SELECT CustomerID FROM Customers WHERE Username='Subject#S500' AND JobID=" + QByteArray::number(jobId);
    const QString customerId = Text(ours);
    ASSERT_FALSE(customerId.isEmpty());
    // The order pointed to 901, but a placeholder of another job must not be taken over: a new
    // customer is made and 901 keeps its own address.
    EXPECT_NE(customerId, "901");
    EXPECT_EQ(Text("SELECT CONCAT(Email,'|',Lastname,'|',Firstname) FROM Customers WHERE CustomerID=" +
                   customerId.toLatin1()),
              "pat@example.com|Doe|Pat");
    EXPECT_EQ(Text("SELECT Email FROM Customers WHERE CustomerID=901"), "other@example.com");
    // The new customer has to reach the pre-order as well as the order, and the order also carries
    // its own copy of the address and names.
    EXPECT_EQ(Text("SELECT CustomerID FROM PreOrders WHERE PreOrderID=61"), customerId);
    EXPECT_EQ(Text("SELECT CONCAT(CustomerID,'|',Email,'|',Lastname,'|',Firstname) FROM Orders WHERE OrderID=1"),
              customerId + "|pat@example.com|Doe|Pat");
    EXPECT_EQ(PageEmail(pageId), "pat@example.com");
    // The order store reads the rewritten order and customer again.
    const OrderRecord order = backend->Orders().GetOrder("O1");
    EXPECT_EQ(order.Email, "pat@example.com");
    EXPECT_EQ(order.CustomerKey, backend->Orders().GetCustomer(customerId).CustomerKey);
    EXPECT_EQ(backend->Orders().GetCustomer(customerId).Email, "pat@example.com");

    // Through the detail edit: the same customer takes the new address.
    SetSubjectEmail("500", "pat.doe@example.com");
    // One is customer 901 of the other job, the other the placeholder made above. A count of 3
    // would mean that the second edit inserted a customer where it should update the existing one.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE Username='Subject#S500'"), 2);
    EXPECT_EQ(Text(ours), customerId);
    EXPECT_EQ(Text("SELECT Email FROM Customers WHERE CustomerID=" + customerId.toLatin1()), "pat.doe@example.com");
    EXPECT_EQ(PageEmail(pageId), "pat.doe@example.com");
    EXPECT_EQ(backend->Orders().GetOrder("O1").Email, "pat.doe@example.com");
    EXPECT_EQ(backend->Orders().GetCustomer(customerId).Email, "pat.doe@example.com");
}

TEST_F(DigitalPagesDb, ThePagesOfTheOrderShowItsPlaceholderAlsoWhenReadAhead) {
    const QString digital = AddDigitalPage("31", "500");
    const QString other = backend->Queues().AddQueuePageForComponent("33", PackPage("500"));
    SetSubjectEmail("500", "pat@example.com");
    // Order 1 of the pages takes a placeholder of another job.
    Exec(QByteArray("INSERT INTO Customers (CustomerID,CustomerKey,JobID,Username) VALUES (901,'C901'," +
                    QByteArray::number(InsertJob("Other job", "OTHER234")) + ",'Subject#S500')")
                 .constData());
    Exec("UPDATE Orders SET CustomerID=901 WHERE OrderID=1");
    // The order was changed by SQL, behind the page cache. Without this the cached records could
    // still show the customer from before and the check for 901 would fail.
    backend->Queues().ForgetQueuePages({digital, other});
    // The other page is read with the digital page, ahead of its request,
    // when it follows it among the pages found.
    backend->Queues().FindQueuePages(QString());
    EXPECT_EQ(backend->Queues().GetQueuePage(digital).OrderCustomerId, "901");

    EXPECT_TRUE(backend->Queues().AssignDigitalPageCustomer(digital));
    // The second page was never passed to the call, yet it shows the customer of the same order.
    // Its cached record must be dropped too, or it would still answer 901.
    EXPECT_NE(backend->Queues().GetQueuePage(other).OrderCustomerId, "901");
    ExpectCachedEqualsFresh(other);
    ExpectCachedEqualsFresh(digital);
}

TEST_F(DigitalPagesDb, AFamilyPlaceholderTakesTheFamilysNameAndAddress) {
    // Moves the pre-order from its subject to a family, so the placeholder is now looked up by the
    // family's user name. Customer 902 already has that name.
    Exec("UPDATE PreOrders SET SubjectID=NULL,FamilyID=500 WHERE PreOrderID=61");
    Exec("INSERT INTO Customers (CustomerID,JobID,Username) VALUES (902,{J},'Family#FAM500')");
    Exec("UPDATE Orders SET CustomerID=902 WHERE OrderID=1");
    const QString pageId = AddDigitalPage("31", "500");
    backend->Families().SetFamilyDetail("500", kDigitalEmail, VARIANT::FromBstr("does@example.com"));
    EXPECT_TRUE(backend->Queues().AssignDigitalPageCustomer(pageId));
    EXPECT_EQ(Text("SELECT CONCAT(Email,'|',Lastname) FROM Customers WHERE CustomerID=902"),
              "does@example.com|Doe family");
    // Customer 902 is reused: it takes the family's name as its last name along with the address,
    // no second placeholder appears and the order keeps pointing to it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE Username='Family#FAM500'"), 1);
    EXPECT_EQ(Text("SELECT CustomerID FROM Orders WHERE OrderID=1"), "902");
    EXPECT_EQ(PageEmail(pageId), "does@example.com");
}

// Component 34 belongs to order 2, which has no customer. Neither the detail edit nor the explicit
// call may then replace the page's address, although the subject has one, and the edit reports no
// queue change.
TEST_F(DigitalPagesDb, ADetailEditKeepsTheAddressOfAPageWhoseOrderHasNoCustomer) {
    const QString pageId = AddDigitalPage("34", "501", "kept@example.com");
    events.Clear();
    SetSubjectEmail("501", "new@example.com");
    EXPECT_EQ(PageEmail(pageId), "kept@example.com");
    EXPECT_EQ(events.Count("QueueChangeEvent"), 0);
    EXPECT_FALSE(backend->Queues().AssignDigitalPageCustomer(pageId));
    EXPECT_EQ(PageEmail(pageId), "kept@example.com");
}

// The two pages fail for different reasons: the first has an order but no digital row, the second
// a digital row but no order. Neither may leave an entry in the delivery queue.
TEST_F(DigitalPagesDb, PagesWithoutADigitalRowOrAnOrderAnswerFalse) {
    const QString printed = backend->Queues().AddQueuePageForComponent("31", PackPage("500"));
    EXPECT_FALSE(backend->Queues().AssignDigitalPageCustomer(printed));
    EXPECT_FALSE(backend->Queues().QueueDigitalDelivery(printed));
    const QString noOrder = AddDigitalPage(QString(), "500");
    EXPECT_FALSE(backend->Queues().QueueDigitalDelivery(noOrder));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue"), 0);
}

TEST_F(DigitalPagesDb, AnOrderIsQueuedOnceAndItsComponentDeliveredAnew) {
    const QString first = AddDigitalPage("31", "500");
    const QString second = AddDigitalPage("34", "501");
    // A status left from an earlier delivery. Queueing the page must delete it, so that the
    // component counts as not yet delivered.
    Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Status) VALUES (31,2)");
    events.Clear();
    EXPECT_TRUE(backend->Queues().QueueDigitalDelivery(first));
    EXPECT_TRUE(backend->Queues().QueueDigitalDelivery(second));
    EXPECT_TRUE(backend->Queues().QueueDigitalDelivery(first));
    // Each pair is an order and its place. The third call repeats order 1 and answers true, but
    // adds no row and leaves the order in place 1.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(OrderID,':',Sequence ORDER BY Sequence) FROM DigitalDeliveryQueue"), "1:1,2:2");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryComponents"), 0);
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(DigitalPagesDb, TwoConnectionsQueueingAtOnceGetPlacesOfTheirOwn) {
    // Components 31 and 35 belong to orders 1 and 3. With two different orders both calls have to
    // add a row, and so compete for the next place.
    const QString pages[] = {AddDigitalPage("31", "500"), AddDigitalPage("35", "501")};
    std::shared_ptr<JobTestBackend> workstations[] = {FreshBackend(), FreshBackend()};
    // A clash depends on timing, so one passing round proves little. Each round empties the queue
    // first, which makes the expected places 1 and 2 every time.
    for (int round = 0; round < 20; ++round) {
        Exec("DELETE FROM DigitalDeliveryQueue");
        std::atomic<int> ready{0};
        std::string errors[2];
        bool queued[2] = {false, false};
        auto work = [&](int i) {
            ++ready;
            // Spins until both threads have counted themselves in, so the two calls start as close
            // together as possible.
            while (ready < 2) {
            }
            try {
                queued[i] = workstations[i]->Queues().QueueDigitalDelivery(pages[i]);
            } catch (const std::exception& e) {
                // An exception leaving a thread function would end the whole test program, so its
                // text is kept and checked after the joins. Each thread writes its own array
                // element, which needs no lock.
                errors[i] = e.what();
            }
        };
        std::thread a(work, 0), b(work, 1);
        // Both joins come before the results are read, and before the locals that the lambda holds
        // by reference go out of scope.
        a.join();
        b.join();
        ASSERT_EQ(errors[0], "");
        ASSERT_EQ(errors[1], "");
        EXPECT_TRUE(queued[0] && queued[1]);
        // Had both connections taken the same place, this would read "1,1"; a lost row would leave
        // a single number.
        ASSERT_EQ(Text("SELECT GROUP_CONCAT(Sequence ORDER BY Sequence) FROM DigitalDeliveryQueue"), "1,2")
                << "round " << round;
    }
}

} // namespace

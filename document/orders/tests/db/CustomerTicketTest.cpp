// Customers and tickets on the real server: look-ups and their caches, the
// search, passwords, non-ASCII texts and the ticket interests.
#include "base/sql/Server.h"
#include "document/orders/CustomerPassword.h"
#include "document/orders/OrderEvents.h"
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The tests build on rows of the fixture: customer 900 with key C900, ticket 700 with key T700
// held by that customer, and subjects 500 and 501. Rows inserted here by number use other ids.
class CustomerTicketDb : public OrderFixture {};

// Leaves every other field empty. That matters when the key is already stored, because an empty
// text then keeps the stored value.
CustomerRecord Customer(const QString& key, const QString& last, const QString& first) {
    CustomerRecord customer;
    customer.CustomerKey = key;
    customer.Lastname = last;
    customer.Firstname = first;
    return customer;
}

TEST_F(CustomerTicketDb, SearchCustomers) {
    // {J} is not SQL but the place of the job's id, so the statement goes through Exec and not
    // straight to the connection.
    Exec("INSERT INTO Customers (CustomerID,CustomerKey,JobID,Lastname,Firstname) VALUES "
         "(901,'AB12',{J},'Smith','Anna'),(902,'-X',{J},'Baker','Smitty'),(903,'ZZ',{J},'Anders','Bo')");
    Exec("INSERT INTO Orders (OrderID,OrderKey,JobID,CustomerID) VALUES (11,'OA',{J},901),(12,'OB',{J},902),"
         "(13,'OC',{J},903)");
    // The ids are compared as a list, so their order counts: by last name that is Anders 903,
    // Baker 902, Smith 901. Both words of a search must fit the same customer; "Baker Bo" mixes
    // 902 and 903 and finds nobody.
    const struct {
        const char* text;
        QStringList ids;
    } cases[] = {
            {"", {}},
            {"A", {"903", "902", "901"}}, // one character: names (Anders, Anna), keys only from "-"
            {"-", {"902"}},               // ... unless the key starts with "-"
            {"AB", {"901"}},              // a key prefix
            {"Smith Anna", {"901"}},      // last name, first name
            {"Anna Smith", {"901"}},      // first name, last name
            {"Smit", {"902", "901"}},     // Smitty Baker and Anna Smith, by last name
            {"Baker Bo", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backend->Orders().SearchCustomers(c.text), c.ids) << c.text;
}

TEST_F(CustomerTicketDb, ANegativeFindStaysCachedWhileAnotherWorkstationAddsTheKey) {
    // This miss is remembered, and the rest of the test depends on it.
    EXPECT_EQ(backend->Orders().FindCustomer("NEWKEY"), "");
    // A second backend with caches of its own plays the other workstation.
    auto other = FreshBackend();
    const QString id = other->Orders().AddCustomer(Customer("NEWKEY", "Late", "Lou"), true);
    EXPECT_FALSE(id.isEmpty());
    // The remembered miss also answers for the key in lower case, so the cache ignores case.
    EXPECT_EQ(backend->Orders().FindCustomer("newkey"), "");
    EXPECT_EQ(other->Orders().FindCustomer("newkey"), id);
    // CustomerKeyExists sees the new row despite the remembered miss. Code that must know whether
    // a key is free has to ask it and not FindCustomer.
    EXPECT_TRUE(backend->Orders().CustomerKeyExists("NEWKEY"));
}

TEST_F(CustomerTicketDb, NonAsciiTextsRoundTrip) {
    const QString last = QString::fromUtf8("Ørsted-Łukasiewicz"), first = QString::fromUtf8("Zoë 日本");
    const QString id = backend->Orders().AddCustomer(Customer("UNI", last, first), false);
    // Nothing is cached in a new backend, so the texts compared below come from the database and
    // not from the record just handed in.
    auto fresh = FreshBackend();
    const CustomerRecord read = fresh->Orders().GetCustomer(id);
    EXPECT_EQ(read.CustomerID, id);
    EXPECT_EQ(read.Lastname, last);
    EXPECT_EQ(read.Firstname, first);
    // The false passed to AddCustomer leaves a new customer without a job, which is stored as
    // NULL.
    EXPECT_TRUE(Scalar("SELECT JobID FROM Customers WHERE CustomerID=" + id.toLatin1()).IsNull());
    // An unknown id gives a record with an empty CustomerID instead of an exception, so callers
    // have to test that field.
    EXPECT_EQ(fresh->Orders().GetCustomer("99999").CustomerID, "");
}

TEST_F(CustomerTicketDb, PasswordsAreStoredOnlyAsHashes) {
    CustomerRecord customer = Customer("PW", "Pass", "Word");
    customer.Password = "secret";
    const QString id = backend->Orders().AddCustomer(customer, true);
    // Kept as a statement because the column is read again after each update.
    const QByteArray read = "SELECT Password FROM Customers WHERE CustomerID=" + id.toLatin1();
    const QString stored = Text(read);
    EXPECT_NE(stored, "secret");
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_TRUE(CheckCustomerPassword("secret", stored));
    EXPECT_FALSE(CheckCustomerPassword("Secret", stored));
    // Records come back without the password or its hash, from the cache as well as from the
    // database. For this reason an update has to treat an empty password as unchanged: reading a
    // customer, changing a field and storing it would otherwise erase the password.
    EXPECT_EQ(backend->Orders().GetCustomer(id).Password, "");
    EXPECT_EQ(FreshBackend()->Orders().GetCustomer(id).Password, "");

    customer.Password.clear(); // an update without a password keeps it
    customer.Email = "pw@example.org";
    backend->Orders().UpdateCustomer(id, customer);
    EXPECT_EQ(Text(read), stored);
    customer.Password = "other";
    backend->Orders().UpdateCustomer(id, customer);
    EXPECT_TRUE(CheckCustomerPassword("other", Text(read)));
    EXPECT_EQ(backend->Orders().GetCustomer(id).Password, "");
}

TEST_F(CustomerTicketDb, UpdateAndRemoveKeepTheKeyIndexTrue) {
    const QString id = backend->Orders().AddCustomer(Customer("OLD", "A", "B"), true);
    // Puts the old key into the index before the rename, so that an entry left behind would show.
    ASSERT_EQ(backend->Orders().FindCustomer("OLD"), id);
    backend->Orders().UpdateCustomer(id, Customer("NEW", "A", "B"));
    EXPECT_EQ(events.Count("CustomerChangeEvent"), 1);
    EXPECT_EQ(backend->Orders().FindCustomer("OLD"), ""); // the old key no longer finds it
    EXPECT_EQ(backend->Orders().FindCustomer("NEW"), id);
    EXPECT_EQ(backend->Orders().GetCustomer(id).CustomerKey, "NEW");
    backend->Orders().RemoveCustomer(id);
    EXPECT_EQ(backend->Orders().FindCustomer("NEW"), "");
    EXPECT_EQ(backend->Orders().GetCustomer(id).CustomerID, "");
    EXPECT_EQ(backend->Orders().GetCustomers(), QStringList{"900"});
    // An empty username finds nobody, rather than the customers who have none.
    EXPECT_EQ(backend->Orders().FindCustomerByUsername(""), QStringList());
}

// A key names one customer row: storing that customer again, in another job
// or as a ticket's holder, reuses the row, and its orders in every job name it.
TEST_F(CustomerTicketDb, ACustomerStoredAgainKeepsItsOneRowInEveryJob) {
    CustomerRecord parent = Customer("PARENT", "Doe", "Ann");
    parent.Address = "1 Main St";
    const QString id = backend->Orders().AddCustomer(parent, true);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(backend->Orders().GetCustomer(id).Firstname, "Ann"); // cached

    const int other = InsertJob("Other school", "OTHER");
    OpenJob(other);
    // The empty first name and the missing address test the merge: just the texts that are given
    // overwrite the row.
    CustomerRecord again = Customer("PARENT", "Doe", "");
    again.Email = "ann@example.org";
    EXPECT_EQ(backend->Orders().AddCustomer(again, true), id);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE CustomerKey='PARENT'"), 1);
    EXPECT_EQ(Count("SELECT JobID FROM Customers WHERE CustomerID=" + id.toLatin1()), other); // bound where asked
    // The same backend cached this customer earlier, so storing it again must also renew the
    // cached record.
    const CustomerRecord stored = backend->Orders().GetCustomer(id);
    EXPECT_EQ(stored.Email, "ann@example.org");
    EXPECT_EQ(stored.Firstname, "Ann"); // an empty text keeps what is stored
    EXPECT_EQ(stored.Address, "1 Main St");
    // For a customer already stored, false leaves the job as it is and does not clear it.
    EXPECT_EQ(backend->Orders().AddCustomer(Customer("PARENT", "", ""), false), id);
    EXPECT_EQ(Count("SELECT JobID FROM Customers WHERE CustomerID=" + id.toLatin1()), other);

    // Tickets held by a customer who orders: in this job and in the first.
    const QString ticket = backend->Orders().AddTicket("TK-OTHER", "Photo day", Customer("PARENT", "Doe", "Ann"));
    EXPECT_EQ(backend->Orders().GetTicket(ticket).Customer.CustomerID, id);
    OpenJob(jobId);
    const QString holder = backend->Orders().AddTicket("TK2", "", Customer("C900", "Holder", "Tina"));
    // The key C900 leads to the fixture's customer, so the ticket names 900 and no second row
    // appears.
    EXPECT_EQ(Text("SELECT CustomerID FROM Tickets WHERE TicketID=" + holder.toLatin1()), "900");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE CustomerKey='C900'"), 1);

    // An order of that customer in each job names the one row.
    for (const int job : {jobId, other}) {
        // Customers are looked up from within the open job, so each round first switches to the
        // job that its order belongs to.
        OpenJob(job);
        OrderRecord order;
        order.OrderKey = QStringLiteral("ORD-%1").arg(job);
        order.Source = 1;
        order.OrderCreated = QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
        order.OrderDate = QDate(2026, 6, 1);
        // The order carries just the customer's key; AddOrder has to resolve it to the row's id,
        // which the count after the loop confirms for both jobs.
        order.CustomerKey = "PARENT";
        backend->Orders().AddOrder(order);
        EXPECT_EQ(backend->Orders().FindCustomer("PARENT"), id) << job;
        EXPECT_EQ(backend->Orders().GetCustomers().contains(id), true) << job;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE OrderKey LIKE 'ORD-%' AND CustomerID=" + id.toLatin1()), 2);
}

TEST_F(CustomerTicketDb, AddTicketWithAFailureLeavesNoRow) {
    const int customers = Count("SELECT COUNT(*) FROM Customers");
    // The trigger refuses this one key, so the ticket T2 further down can still be stored.
    Exec("CREATE TRIGGER FailTicket BEFORE INSERT ON Tickets FOR EACH ROW "
         "IF NEW.TicketKey='BAD' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='injected'; END IF");
    EXPECT_ANY_THROW(backend->Orders().AddTicket("BAD", "Bad", Customer("CBAD", "X", "Y")));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketKey='BAD'"), 0);
    // AddTicket stores the holder as well, so a refused ticket must take the new customer back
    // with it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers"), customers);
    // The keys must not stay in the look-up caches either, or they would lead to rows that were
    // rolled back.
    EXPECT_EQ(backend->Orders().FindCustomer("CBAD"), "");
    EXPECT_EQ(backend->Orders().FindTicket("BAD"), "");

    // Reads the ticket list before the next insert, so that AddTicket has to keep a list already
    // loaded up to date.
    ASSERT_EQ(backend->Orders().GetTickets(), QStringList{"700"});
    const QString id = backend->Orders().AddTicket("T2", "", Customer("CT2", "Tee", "Two"));
    EXPECT_EQ(backend->Orders().GetTickets(), (QStringList{"700", id}));
    // An empty name is stored as NULL, not as an empty string.
    EXPECT_TRUE(Scalar("SELECT Name FROM Tickets WHERE TicketID=" + id.toLatin1()).IsNull());
    const TicketRecord ticket = backend->Orders().GetTicket(id);
    EXPECT_EQ(ticket.TicketKey, "T2");
    EXPECT_EQ(ticket.Customer.CustomerKey, "CT2");
    // A new holder is bound to the job of the ticket.
    EXPECT_EQ(Count("SELECT JobID FROM Customers WHERE CustomerKey='CT2'"), jobId);
    EXPECT_EQ(backend->Orders().GetTicketJobId(id), jobId);
    // No job is reported as 0 for an unknown ticket.
    EXPECT_EQ(backend->Orders().GetTicketJobId("99999"), 0);
}

TEST_F(CustomerTicketDb, SetTicketDropsTheOldKeyAndRemoveTicketItsInterests) {
    // Found in lower case, and now in the key index, which the change of key below has to correct.
    EXPECT_EQ(backend->Orders().FindTicket("t700"), "700");
    TicketRecord ticket = backend->Orders().GetTicket("700");
    EXPECT_EQ(ticket.Customer.Lastname, "Holder");
    ticket.TicketKey = "T701";
    ticket.Name = QString::fromUtf8("Grüße");
    backend->Orders().SetTicket("700", ticket);
    EXPECT_EQ(backend->Orders().FindTicket("T700"), "");
    EXPECT_EQ(backend->Orders().FindTicket("T701"), "700");
    EXPECT_EQ(FreshBackend()->Orders().GetTicketName("700"), QString::fromUtf8("Grüße"));

    backend->Orders().AddTicketInterest("700", ObjectRef(ObjectKindSubject, "500"));
    backend->Orders().AddTicketInterest("700", ObjectRef(ObjectKindSubject, "500")); // again: no error
    EXPECT_EQ(backend->Orders().GetTicketInterests("700"), QList<ObjectRef>{ObjectRef(ObjectKindSubject, "500")});
    EXPECT_EQ(backend->Orders().GetTicketsInterest(ObjectRef(ObjectKindSubject, "500")), QStringList{"700"});
    // Interests are limited to subjects. Any other kind is refused here and in the reverse
    // look-up, since a folder or family may bear the same number as a subject.
    EXPECT_THROW(backend->Orders().AddTicketInterest("700", ObjectRef(ObjectKindFolder, "300")), std::invalid_argument);
    EXPECT_THROW(backend->Orders().GetTicketsInterest(ObjectRef(ObjectKindFamily, "500")), std::invalid_argument);

    // Interests are read from both sides, by ticket and by subject. Removing the ticket has to
    // clear its rows and both of these views.
    backend->Orders().RemoveTicket("700");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketInterests"), 0);
    EXPECT_TRUE(backend->Orders().GetTicketsInterest(ObjectRef(ObjectKindSubject, "500")).isEmpty());
    EXPECT_TRUE(backend->Orders().GetTicketInterests("700").isEmpty());
    EXPECT_EQ(backend->Orders().GetTicket("700").TicketID, "");
    EXPECT_EQ(backend->Orders().FindTicket("T701"), "");
}

TEST_F(CustomerTicketDb, RemovingASubjectDropsItFromTheTicketInterests) {
    backend->Orders().AddTicketInterest("700", ObjectRef(ObjectKindSubject, "501"));
    // Both directions are read first so that they are loaded when the subject goes.
    ASSERT_EQ(backend->Orders().GetTicketInterests("700").size(), 1);
    ASSERT_EQ(backend->Orders().GetTicketsInterest(ObjectRef(ObjectKindSubject, "501")).size(), 1);
    // The removal runs through Subjects(), yet what Orders() has loaded must follow it.
    backend->Subjects().RemoveSubject("501");
    EXPECT_TRUE(backend->Orders().GetTicketInterests("700").isEmpty());
    EXPECT_TRUE(backend->Orders().GetTicketsInterest(ObjectRef(ObjectKindSubject, "501")).isEmpty());
}

} // namespace

namespace {

TEST_F(CustomerTicketDb, TicketNameCustomerAndInterestsChangeInTheDatabaseAndForAFreshReader) {
    // The fixture's ticket 700 ("T700") of customer 900 in the open job.
    EXPECT_TRUE(backend->Orders().TicketKeyExists("T700"));
    EXPECT_FALSE(backend->Orders().TicketKeyExists("T999"));
    const int other = InsertJob("Other", "OTHER");
    // Inserted past the backend and under the other job, while the first job stays open. The key
    // exists in the table but does not count as taken in the open job.
    connection->Execute("INSERT INTO Tickets (TicketID,JobID,TicketKey) VALUES (701," + QByteArray::number(other) +
                        ",'T701')");
    EXPECT_FALSE(backend->Orders().TicketKeyExists("T701")) << "another job's ticket";

    // Loads the name first, so the change must reach the loaded value as well as the database.
    ASSERT_EQ(backend->Orders().GetTicketName("700"), "Ticket");
    backend->Orders().SetTicketName("700", QString::fromUtf8("Jahreskarte Ü"));
    EXPECT_EQ(backend->Orders().GetTicketName("700"), QString::fromUtf8("Jahreskarte Ü"));
    EXPECT_EQ(FreshBackend()->Orders().GetTicketName("700"), QString::fromUtf8("Jahreskarte Ü"));

    CustomerRecord holder = backend->Orders().GetTicketCustomer("700");
    ASSERT_EQ(holder.CustomerID, "900");
    EXPECT_EQ(holder.Lastname, "Holder");
    holder.Firstname = "Tanja";
    holder.Email = "tanja@example.org";
    // Changes the row of customer 900 itself; the ticket gets no copy of its own, so the new
    // address is found in Customers.
    backend->Orders().SetTicketCustomer("700", holder);
    EXPECT_EQ(backend->Orders().GetTicketCustomer("700").Firstname, "Tanja");
    EXPECT_EQ(Text("SELECT Email FROM Customers WHERE CustomerID=900"), "tanja@example.org");
    EXPECT_EQ(FreshBackend()->Orders().GetTicketCustomer("700").Firstname, "Tanja");

    const ObjectRef ann(ObjectKindSubject, "500"), bob(ObjectKindSubject, "501");
    backend->Orders().AddTicketInterest("700", ann);
    backend->Orders().AddTicketInterest("700", bob);
    ASSERT_EQ(backend->Orders().GetTicketInterests("700").size(), 2);
    // Removes one interest of two, so that the other can be seen to stay. The reverse look-up for
    // the first subject must be empty afterwards.
    backend->Orders().RemoveTicketInterest("700", ann);
    EXPECT_EQ(backend->Orders().GetTicketInterests("700"), (QList<ObjectRef>{bob}));
    EXPECT_TRUE(backend->Orders().GetTicketsInterest(ann).isEmpty());
    EXPECT_EQ(FreshBackend()->Orders().GetTicketInterests("700"), (QList<ObjectRef>{bob}));
    // The number 500 belongs to a subject seen above, but the kind is checked too, and a family is
    // refused.
    EXPECT_THROW(backend->Orders().RemoveTicketInterest("700", ObjectRef(ObjectKindFamily, "500")), std::exception);
}

} // namespace

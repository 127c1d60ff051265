// A job database that an administrator made with "CREATE DATABASE ...
// CHARACTER SET utf8mb4": its default collation is the character set's, not
// the one the program's tables name. Every store that makes keys through the
// database's RandomUserKey() works in it.
#include "document/queues/tests/db/QueueWriteFixture.h"

#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/ObjectRef.h"
#include "document/composites/CompositeRecords.h"
#include "document/composites/GroupPageRecords.h"
#include "document/details/DetailFields.h"
#include "document/orders/ItemSpec.h"
#include "document/schema/JobSchema.h"

namespace {

// The job's subjects have an e-mail field, which a digital page's
// placeholder customer takes its address from.
class EmailFieldBackend : public FieldSetBackend {
public:
    EmailFieldBackend(std::shared_ptr<sql::Server> connection, CTheDocument* document)
        : FieldSetBackend(std::move(connection), document) {
        DetailField email;
        email.Scope = 2;
        email.Key = QStringLiteral("7");
        email.Name = QStringLiteral("Email");
        email.Special = DetailSpecialEmail;
        sets.Items.Add(email);
    }
};

class HandMadeDatabaseDb : public QueueWriteFixture {
protected:
    void SetUp() override {
        // Made again as the administrator made it, before the schema goes in.
        const QByteArray name = connection->QuoteIdentifier(db.Name());
        connection->Execute("DROP DATABASE " + name);
        connection->Execute("CREATE DATABASE " + name + " CHARACTER SET utf8mb4");
        connection->Execute("USE " + name);
        ASSERT_NE(Scalar("SELECT @@collation_database").ToQString(), QStringLiteral("utf8mb4_unicode_ci"));
        QueueWriteFixture::SetUp();
        connection->Execute("DROP DATABASE " + connection->QuoteIdentifier(auxiliaryDatabase));
        ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, db.Name()));
        auto withEmail = std::make_shared<EmailFieldBackend>(connection, &document);
        ASSERT_TRUE(document.SetBackend(withEmail));
        backend = withEmail;
        OpenJob(jobId);
    }
};

TEST_F(HandMadeDatabaseDb, EveryStoreThatMakesKeysWorks) {
    CTheDocumentImpl& job = document.Backend();
    EXPECT_EQ(job.Jobs().NewJobKey().size(), 8);
    EXPECT_FALSE(job.Images().Edits().AddImageViewSet(QStringLiteral("V1")).isEmpty());
    EXPECT_FALSE(job.Composites().AddCompositePage({}, CompositeObjects(), CompositeVersions()).isEmpty());
    EXPECT_FALSE(job.GroupPages().AddGroupPage(QStringLiteral("300"), {}, GroupPageVersions(), {}, {}).isEmpty());

    Exec("INSERT INTO Images (ImageID,JobID,Type,Number,ImageKey,Filename) VALUES (90,{J},-1,1,'IMG90','p.jpg')");
    Exec("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (90,'T')");
    EXPECT_FALSE(document.Backend().Images().Edits().DuplicateImage(QStringLiteral("90"), false).isEmpty());

    // The subject's own customer is made with the pre-order.
    EXPECT_FALSE(job.Orders()
                         .PlacePreOrder(ObjectRef(ObjectKindSubject, QStringLiteral("501")),
                                        {ItemSpec::Parse(QString(), QStringLiteral("A"), QString(), 1)}, QString(),
                                        QString())
                         .isEmpty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE Username='Subject#S501'"), 1);

    // A digital page whose order has the subject's placeholder of another job
    // gets a placeholder customer of this job.
    const int otherJob = InsertJob(QStringLiteral("Other job"), QStringLiteral("OTHER234"));
    Exec(QByteArray("INSERT INTO Customers (CustomerID,CustomerKey,JobID,Username) VALUES (950,'C950'," +
                    QByteArray::number(otherJob) + ",'Subject#S500')")
                 .constData());
    Exec("UPDATE Orders SET CustomerID=950 WHERE OrderID=1");
    QueuePageRecord page = PackPage(QStringLiteral("500"));
    page.Digital.Kind = DigitalOutputByDpi;
    page.Digital.DPI = 300;
    const QString pageId = job.Queues().AddQueuePageForComponent(QStringLiteral("31"), page);
    job.Subjects().SetSubjectDetail(QStringLiteral("500"), QStringLiteral("7"),
                                    VARIANT::FromBstr(QStringLiteral("pat@example.com")));
    EXPECT_TRUE(document.Backend().Queues().AssignDigitalPageCustomer(pageId));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE Username='Subject#S500' AND JobID=" +
                    QByteArray::number(jobId)),
              1);
}

} // namespace

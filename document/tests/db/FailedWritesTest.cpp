// A write the server refuses leaves every store's cache as the database is:
// each case reads through the cache, has a trigger refuse one of the write's
// statements, and reads again through the cache and through a back-end that
// has nothing cached.
#include "document/tests/db/JobFixture.h"

#include "base/sql/Server.h"
#include "document/details/DetailOps.h"
#include "document/job/aspect/AspectRatioSettings.h"
#include "document/orders/OrderRecords.h"
#include "document/subjects/SubjectOps.h"

#include <functional>

namespace {

class FailedWritesDb : public JobFixture {
protected:
    FailedWritesDb() : JobFixture(QStringLiteral("failedwrites")) {}

    void Exec(QByteArray statement) {
        statement.replace("{J}", QByteArray::number(jobId));
        connection->Execute(statement);
    }
};

QString Join(const AspectRatioSettings& settings) {
    QStringList texts;
    for (const AspectRatio& ratio : settings.Ratios.Entries())
        texts << ratio.Description;
    return texts.join(QLatin1Char(','));
}

TEST_F(FailedWritesDb, ARefusedWriteLeavesTheCachesAsTheDatabaseIs) {
    Exec("INSERT INTO AspectRatios (JobID,ImageType,Sequence,Description,X,Y) VALUES ({J},-2,1,'8x10',8,10)");
    Exec("INSERT INTO JobSettings (JobID,KeyName,TextValue) VALUES ({J},'IndicatorCode1','A'),"
         "({J},'IndicatorHeight1','120'),({J},'IndicatorCode2','B'),({J},'IndicatorHeight2','150')");
    Exec("INSERT INTO Customers (CustomerID,CustomerKey,JobID,Lastname) VALUES (900,'C900',{J},'Holder')");
    Exec("INSERT INTO Tickets (TicketID,JobID,TicketKey,Name,CustomerID) VALUES (700,{J},'T700','Ticket',900)");
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 1A"), DetailsValues());

    using Read = std::function<QString(CTheDocumentSQL&)>;
    const struct {
        const char* store;
        const char* refused; // trigger timing, event and table
        const char* when;    // the rows it refuses
        Read read;
        std::function<void()> write;
    } cases[] = {
            {"aspect ratios", "BEFORE INSERT ON AspectRatios", "TRUE",
             [](CTheDocumentSQL& b) { return Join(b.AspectRatios().GetAspectRatioSettings(-2)); },
             [&] {
                 AspectRatioSettings settings = backend->AspectRatios().GetAspectRatioSettings(-2);
                 AspectRatio ratio;
                 ratio.Description = "5x7";
                 ratio.X = 5;
                 ratio.Y = 7;
                 settings.Ratios.Append(ratio);
                 backend->AspectRatios().SetAspectRatioSettings(-2, settings);
             }},
            {"tag settings", "BEFORE INSERT ON AsTags", "TRUE",
             [](CTheDocumentSQL& b) { return b.Details().GetDetailFieldSets().ItemTags.Code.Value; },
             [&] {
                 AsTagsSettings tags;
                 tags.Code.Value = "@grade";
                 backend->Details().SetItemTagSettings(tags);
             }},
            {"height indicators", "BEFORE INSERT ON JobSettings", "NEW.KeyName='IndicatorHeight2'",
             [](CTheDocumentSQL& b) {
                 const HeightIndicators h = b.Subjects().GetHeightIndicators();
                 return QStringList{h.Code1, h.Height1, h.Code2, h.Height2}.join(QLatin1Char('/'));
             },
             [&] {
                 backend->Subjects().SetHeightIndicators({QChar('X'), "90", QChar('Y'), "95"});
             }},
            {"customer", "BEFORE UPDATE ON Customers", "TRUE",
             [](CTheDocumentSQL& b) { return b.Orders().GetCustomer("900").Lastname; },
             [&] {
                 CustomerRecord customer = backend->Orders().GetCustomer("900");
                 customer.Lastname = "Renamed";
                 backend->Orders().UpdateCustomer("900", customer);
             }},
            {"ticket and its holder", "BEFORE UPDATE ON Customers", "TRUE",
             [](CTheDocumentSQL& b) {
                 const TicketRecord t = b.Orders().GetTicket("700");
                 return t.TicketKey + "/" + t.Customer.Lastname + "/" + b.Orders().FindTicket("T700");
             },
             [&] {
                 TicketRecord ticket = backend->Orders().GetTicket("700");
                 ticket.TicketKey = "T701";
                 ticket.Customer.Lastname = "Other";
                 backend->Orders().SetTicket("700", ticket);
             }},
            {"folder", "BEFORE UPDATE ON Folders", "TRUE",
             [&](CTheDocumentSQL& b) { return b.Folders().GetFolderName(folder); },
             [&] { backend->Folders().RenameFolder(folder, "Class 2B"); }},
    };
    int number = 0;
    for (const auto& c : cases) {
        const QString before = c.read(*backend);
        const QByteArray trigger = "Refuse" + QByteArray::number(++number);
        Exec("CREATE TRIGGER " + trigger + " " + c.refused + " FOR EACH ROW IF " + c.when +
             " THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF");
        EXPECT_THROW(c.write(), sql::Error) << c.store;
        Exec("DROP TRIGGER " + trigger);
        EXPECT_EQ(c.read(*backend), before) << c.store;
        EXPECT_EQ(c.read(*FreshBackend()), before) << c.store << " (the database)";
    }
}

} // namespace

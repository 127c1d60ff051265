/*
 * Adds the rows the engine's tests read on top of those of OrderFixture, and turns a loaded tree
 * into text that a test can compare. SetUp inserts rows before the ones that refer to them: detail
 * columns and their Fields rows, then account and images, then orders 4 and 5 with their items and
 * components. DumpTree writes orders, items and components in turn, each block in the order of the
 * tree's map.
 */
#include "orders/engine/tests/db/EngineFixture.h"

#include <QStringList>

void EngineFixture::SetUp() {
    OrderFixture::SetUp();
    // A doubled backtick inside a quoted MySQL name stands for a single one, so the column's name
    // has one backtick between ID and x. The Fields row holds it as plain text with one; code that
    // quotes the column has to double it again.
    Exec("ALTER TABLE SubjectDetails ADD First VARCHAR(64) NULL, ADD Last VARCHAR(64) NULL, ADD `ID``x` VARCHAR(16) "
         "NULL, ADD Full VARCHAR(64) NULL");
    Exec("ALTER TABLE FamilyDetails ADD FamName VARCHAR(64) NULL");
    Exec("INSERT INTO Fields (FieldSet,Name,Special) VALUES (3,'First',2),(3,'Last',3),(3,'ID`x',6),(3,'Full',1),"
         "(5,'FamName',1)");
    // This field belongs to one job, and no column of that name is added to SubjectDetails here.
    Exec("INSERT INTO Fields (FieldSet,Name,Special,JobID) VALUES (3,'JobOnly',4,{J})");
    // Subject 500 has a first and a last name but no full one, subject 501 the full name alone.
    // The blanks before Lee and after Ann Lee are part of the stored values.
    Exec("INSERT INTO SubjectDetails (SubjectID,First,Last,`ID``x`,Full) VALUES (500,'Ann',' Lee','417',NULL),"
         "(501,NULL,NULL,'7','Ann Lee ')");
    Exec("INSERT INTO FamilyDetails (FamilyID,FamName) VALUES (500,'The Does')");
    Exec("INSERT INTO Accounts (AccountID,Code,Description) VALUES (40,'ACC','Main account')");
    Exec("UPDATE Jobs SET AccountID=40 WHERE JobID={J}");
    Exec("INSERT INTO Images (ImageID,JobID,ImageKey) VALUES (750,{J},'IA'),(751,{J},'IB'),(752,{J},'IC')");

    // Order 4: a retouch whose retouching is done.
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid) VALUES (4,'O4',2,{J},1)");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies) VALUES (18,4,'I8',500,1)");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES (35,18,21,1,1)");
    // The retouch names order 4 and product 21, the same pair as component 35, and not the
    // component itself.
    Exec("INSERT INTO Retouches (RetouchID,OrderID,ProductID,Status) VALUES (52,4,21,-1)");

    // Order 5: paid, online, with notes still to be read.
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,CustomerID,OrderCreated,OrderDate,Firstname,Lastname,"
         "Address,Notes,Paid,ProductsCost,Tax,CcSurcharge,Currency,PmtMethod,PmtAmount,Existence) VALUES "
         "(5,'O5',2,{J},900,'2026-05-04 10:11:12','2026-05-04','Ann','Buyer','1 Road\\nTown','Call me',1,20,1.5,"
         "0.25,'EUR','card',21.75,0)");
    // Item 15 has a job but no subject and a composite qualifier, 17 has subject 501 and a group
    // qualifier. Item 16 names neither target nor package, and the identify rows below belong to
    // it.
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,JobID,PackageID,PackageQualifier,"
         "PackageOptions,Copies,Cost) VALUES "
         "(15,5,'I5',NULL,{J},10,'<composite>CP1</composite>','<PR20>matte</PR20>',3,9.5),"
         "(16,5,'I6',NULL,NULL,NULL,NULL,NULL,1,0),(17,5,'I7',501,NULL,10,'<group>GP1</group>',NULL,1,2)");
    // The options of component 34 hold a blank after a comma, size a second time in another case,
    // and an entry with no name before the equals sign.
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,ProductOptions,TemplateCode,Copies,"
         "DigitalDPI,Status) VALUES (34,15,20,'Size=8x10, Finish=Gloss,size=5x7,=x','TPL-A',2,300,1),"
         "(36,16,20,NULL,NULL,1,0,1),(37,17,20,NULL,NULL,1,0,1)");
    // The rows are written out of sequence: Sequence 1 is image 750 with background 80, though 751
    // is inserted first. Whoever wants the first image has to go by Sequence.
    Exec("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) VALUES (34,2,751,NULL),"
         "(34,1,750,80),(34,3,752,NULL)");
    // One text has a colon in its name and a bar in its value, the other a NULL value, so code
    // that joins or splits them meets separators inside the data.
    Exec("INSERT INTO OrderItemText (OrderItemID,Name,Value) VALUES (17,'a:b','x|y'),(17,'c',NULL)");
    Exec("INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) VALUES (16,2)");
    Exec("INSERT INTO OrderItemIdentifySubjects (OrderItemID,Lastname,Firstname) VALUES (16,'Roe','Jo')");
    Exec("INSERT INTO OrderNoteReads (OrderID,Status) VALUES (5,0),(2,-1)");
}

namespace {

QString Bool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Nothing is escaped: the name a:b with the value x|y comes out as a:b=x|y, with the same bar that
// parts the pairs.
QString Texts(const OrderItemTexts& texts) {
    QStringList parts;
    for (const auto& text : texts)
        parts << text.first + "=" + text.second;
    return parts.join(QLatin1Char('|'));
}

// Takes maps whose iterators have key() and value(), here the product options and the type counts.
// The pairs come in the map's own order.
template <typename Map>
QString Pairs(const Map& map) {
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return parts.join(QLatin1Char('|'));
}

} // namespace

QString DumpTree(const QuenvarOrderTree& tree) {
    QStringList lines;
    // The value is taken by copy because replace changes it in place. A line break becomes a
    // backslash and an n, so the two-line address of order 5 stays on one line of the dump.
    auto line = [&lines](const QString& name, QString value) {
        lines << name + ": " + value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    };
    for (const auto& [key, entry] : tree.orders) {
        lines << "order " + key;
        const QuenvarOrder& o = entry.Order;
        line("id/key/job", QStringLiteral("%1/%2/%3").arg(entry.OrderID).arg(entry.OrderKey).arg(entry.JobID));
        line("items", entry.ItemKeys.join(','));
        line("account", o.AccountCode + "/" + o.AccountDescription);
        line("job", o.JobKey + "/" + o.JobName);
        line("order key", o.OrderKey);
        // A date that is not set is invalid in Qt and gives an empty text, so the line stays,
        // without a value.
        line("created", o.OrderCreated.toString(Qt::ISODate));
        line("date", o.OrderDate.toString(Qt::ISODate));
        line("costs", QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                              .arg(o.Currency)
                              .arg(o.ProductsCost)
                              .arg(o.OptionsCost)
                              .arg(o.Discount)
                              .arg(o.Deductions)
                              .arg(o.PostageCost)
                              .arg(o.Surcharge)
                              .arg(o.Tax)
                              .arg(o.CcSurcharge));
        line("names", o.Firstname + "/" + o.Lastname);
        // Empty parts keep their slash, so the position tells the field: an address with only its
        // first part filled ends in five slashes.
        line("address", QStringList({o.Address, o.City, o.State, o.Postal, o.Country, o.CountryCode}).join('/'));
        line("email/delivery/notes", o.Email + "/" + o.DeliveryOptionCode + "/" + o.Notes);
        // Order 5 has the amount 21.75, which is its products 20, Tax 1.5 and CcSurcharge 0.25
        // from the costs line.
        line("payment", QStringLiteral("%1 %2/%3/%4/%5 %6 %7")
                                .arg(o.Paid)
                                .arg(o.PmtMethod, o.PmtReference, o.PmtCcType, o.PmtCcNumber)
                                .arg(o.PmtAmount)
                                .arg(o.PmtCurrency));
        const QuenvarOrderAddress& a = entry.Address;
        line("customer", QStringList({a.CustomerKey, a.Username, a.Firstname, a.Lastname, a.Address, a.City, a.State,
                                      a.Postal, a.Country, a.CountryCode, a.Email, a.Phone})
                                 .join('/'));
        line("existence/retouching/note read/notes read", QStringLiteral("%1 %2 %3 %4")
                                                                  .arg(entry.Order.Existence)
                                                                  .arg(Bool(entry.NeedsRetouching))
                                                                  .arg(Bool(entry.HasNoteRead))
                                                                  .arg(Bool(entry.NotesRead)));
    }
    for (const auto& [key, entry] : tree.items) {
        lines << "item " + key;
        const QuenvarItem& i = entry.Item;
        line("id/order/index/job", QStringLiteral("%1/%2/%3/%4")
                                           .arg(entry.OrderItemID)
                                           .arg(entry.OrderKey)
                                           .arg(entry.Index)
                                           .arg(entry.JobID));
        line("kind/key/name", QStringLiteral("%1/%2/%3").arg(i.Kind).arg(i.ObjectKey, i.ObjectName));
        line("subject/family/folder/ticket/home",
             QStringList({entry.SubjectID, entry.FamilyID, entry.FolderID, entry.TicketID, entry.HomeFolderID})
                     .join('/'));
        line("qualifiers/option", entry.CompositeQualifier + "/" + entry.GroupQualifier + "/" + entry.ProductOption);
        line("texts", Texts(entry.Texts));
        // Identify may be null; the kind then reads none and the text is empty.
        line("identify", QStringLiteral("%1 %2 %3")
                                 .arg(i.IdentifyStatus)
                                 .arg(i.Identify ? QString::number(i.Identify->GetKind()) : QStringLiteral("none"))
                                 .arg(i.Identify ? i.Identify->GetDisplayText() : QString()));
        line("contact", QStringList({i.Contact.Name, i.Contact.Phone, i.Contact.Email, i.Contact.Notes}).join('/'));
        line("package/copies/cost", QStringLiteral("%1/%2/%3 %4 %5")
                                            .arg(i.PackageKey, i.PackageCode, i.PackageName)
                                            .arg(i.Copies)
                                            .arg(i.Cost));
        // The keys stand as the item lists them, while the component blocks below follow the map.
        line("components", entry.ComponentKeys.join(','));
        line("types", Pairs(entry.ProductTypeCounts));
    }
    for (const auto& [key, c] : tree.components) {
        lines << "component " + key;
        line("item/index", QStringLiteral("%1/%2").arg(c.ItemKey).arg(c.Index));
        line("product", QStringLiteral("%1 %2 %3/%4 %5 %6")
                                .arg(c.ProductID)
                                .arg(c.ProductType)
                                .arg(c.ProductSubType, c.ProductVersionCode)
                                .arg(c.ProductTarget)
                                .arg(c.ProductSpecialize));
        line("product key/code/description",
             QStringList({c.ProductKey, c.ProductCode, c.ProductDescription, c.Description}).join('/'));
        line("options", Pairs(c.ProductOptions));
        line("template/image/background", c.TemplateCode + "/" + c.ImageID + "/" + c.BackgroundID);
        line("copies/dpi/status", QStringLiteral("%1/%2/%3").arg(c.Copies).arg(c.DigitalDPI).arg(c.Status));
    }
    // The dump ends in a line break, so an expected text has to end in one too.
    return lines.join('\n') + '\n';
}

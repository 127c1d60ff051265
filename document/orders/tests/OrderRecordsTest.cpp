// The order store's values without a server: kind conversions, order
// sources, totals, an item's pictures, identify data, the order cache's
// index and password hashes.
#include "document/orders/CustomerPassword.h"
#include "document/orders/OrderCache.h"
#include "document/orders/OrderRecords.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <stdexcept>

namespace {

// Keys made of digits compare by value, where a text comparison would put "10" before "9". The
// value may exceed 32 bits, as 10000000000 does, and numeric keys come before other texts. The
// kind decides first, so subject 99 precedes family 1.
TEST(OrderRecords, ReferencesOrderByKindThenNumericKey) {
    EXPECT_EQ(ObjectRef(), ObjectRef(ObjectKindNone, ""));
    EXPECT_LT(ObjectRef(), ObjectRef(ObjectKindFolder, "1"));
    EXPECT_LT(ObjectRef(ObjectKindSubject, "9"), ObjectRef(ObjectKindSubject, "10"));
    EXPECT_LT(ObjectRef(ObjectKindSubject, "10"), ObjectRef(ObjectKindSubject, "123"));
    EXPECT_LT(ObjectRef(ObjectKindSubject, "123"), ObjectRef(ObjectKindSubject, "A"));
    EXPECT_LT(ObjectRef(ObjectKindSubject, "9"), ObjectRef(ObjectKindSubject, "10000000000"));
    EXPECT_LT(ObjectRef(ObjectKindSubject, "99"), ObjectRef(ObjectKindFamily, "1"));
    EXPECT_EQ(ObjectRef(ObjectKindFamily, "4").KeyIf(ObjectKindFamily), "4");
    // KeyIf gives the key just for the matching kind, so a family's number cannot be taken for a
    // subject's.
    EXPECT_EQ(ObjectRef(ObjectKindFamily, "4").KeyIf(ObjectKindSubject), "");
}

// Order targets and object kinds are separate enumerations, so a value must be converted before it
// goes into an ObjectRef. A job has no object kind and maps to none, like a missing target.
TEST(OrderRecords, TargetKindsAsObjectKinds) {
    const struct {
        int target;
        int object;
    } cases[] = {{OrderTargetSubject, ObjectKindSubject}, {OrderTargetFolder, ObjectKindFolder},
                 {OrderTargetTicket, ObjectKindTicket},   {OrderTargetFamily, ObjectKindFamily},
                 {OrderTargetJob, ObjectKindNone},        {OrderTargetNone, ObjectKindNone}};
    for (const auto& c : cases)
        EXPECT_EQ(ObjectKindOfOrderTarget(c.target), c.object) << c.target;
}

TEST(OrderRecords, SourceChannelsAndKinds) {
    // -1 is the source of a record that read no order.
    const struct {
        int source, channel, kind;
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {2, 1, 2}, {3, 2, 1}, {4, 2, 2}, {5, 3, 1}, {6, 3, 2}, {-1, 0, 1}};
    // From 1 up, each channel has two sources in a row, an odd one of kind 1 and an even one of
    // kind 2. Source 4 is channel 2, kind 2; source 5 is channel 3, kind 1. Both 0 and -1 fall to
    // channel 0, kind 1.
    for (const auto& c : cases) {
        EXPECT_EQ(GetOrderSourceChannel(c.source), c.channel) << c.source;
        EXPECT_EQ(GetOrderSourceKind(c.source), c.kind) << c.source;
    }
}

TEST(OrderRecords, TheTotalLeavesOutTheSurchargeAndTheTaxIncluded) {
    OrderRecord order;
    order.ProductsCost = 10;
    order.OptionsCost = 2;
    order.Discount = 1;
    order.Deductions = 0.5;
    order.PostageCost = 3;
    order.Surcharge = 4;
    order.Tax = 1.5;
    order.TaxIncluded = 0.8;
    order.CcSurcharge = 0.25;
    // 10 + 2 - 1 - 0.5 + 3 + 1.5 + 0.25 = 15.25. The surcharge of 4 and the included tax of 0.8
    // are in the record but not in the sum; the card surcharge is.
    EXPECT_DOUBLE_EQ(order.GetTotal(), 15.25);
}

TEST(OrderRecords, ConstructorsAndDefaults) {
    const OrderRecord none;
    // Source 0 is a valid source, so a record that holds no order needs -1 to be told apart.
    EXPECT_EQ(none.Source, -1);
    EXPECT_TRUE(none.OrderKey.isEmpty());
    const OrderRecord order(2, QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC), QDate(2026, 5, 4), "O1", "C9",
                            ObjectRef(ObjectKindCustomer, "9"));
    EXPECT_EQ(order.Source, 2);
    EXPECT_EQ(order.OrderDate, QDate(2026, 5, 4));
    EXPECT_EQ(order.CustomerKey, "C9");
    EXPECT_EQ(order.Owner, ObjectRef(ObjectKindCustomer, "9"));
    EXPECT_EQ(order.Paid, 0);

    // Most arguments are neighbouring strings, so two swapped ones would still compile. A
    // different text for each makes a mix-up show.
    const OrderItemRecord item("I1", "O1", OrderTargetFamily, "FAM", "OFF", "PK", "P", "Package", "<q/>", "<o/>", 3);
    EXPECT_EQ(item.TargetKind, OrderTargetFamily);
    EXPECT_EQ(item.PackageName, "Package");
    EXPECT_EQ(item.PackageOptions, "<o/>");
    EXPECT_EQ(item.Copies, 3);
    EXPECT_EQ(item.IdentifyStatus, IdentifyStatusNone);
    EXPECT_EQ(OrderItemRecord().TargetKind, OrderTargetNone);

    const OrderComponentRecord component("PR", "C", "Desc", "size=1", "T", {{1, "A", "B"}}, 2, 300);
    EXPECT_EQ(component.Images, OrderComponentImages({OrderComponentImageRecord(1, "A", "B")}));
    EXPECT_EQ(component.Copies, 2);
    EXPECT_EQ(component.DigitalDPI, 300);

    // Stands for an item without identify data, so that callers can ask for kind and data without
    // testing for a null pointer.
    const std::unique_ptr<COrderItemIdentifiyNone> identify = COrderItemIdentifiyNone::Create();
    EXPECT_EQ(identify->GetKind(), ObjectKindNone);
    EXPECT_FALSE(identify->HasData());
}

TEST(OrderRecords, PreOrderIdsInItemOrderWithoutEmptyOnes) {
    OrderRecord order;
    EXPECT_TRUE(order.GetPreOrderIds().isEmpty());
    for (const char* id : {"", "62", "", "61"}) {
        OrderItemRecord item;
        item.PreOrderID = QString::fromLatin1(id);
        order.Items.append(item);
    }
    // The ids keep the order of the items, 62 before 61, and are not sorted.
    EXPECT_EQ(order.GetPreOrderIds(), QStringList({"62", "61"}));
}

TEST(OrderRecords, AnItemsPicturesInUnionAndIntersection) {
    auto picture = [](int sequence, const char* image, const char* background) {
        return OrderComponentImageRecord{sequence, QString::fromUtf8(image), QString::fromUtf8(background)};
    };
    // Turns each picture into "sequence:image:background", so that a failed comparison prints
    // readable values.
    auto texts = [](const OrderComponentImages& pictures) {
        QStringList out;
        for (const OrderComponentImageRecord& p : pictures)
            out << QStringLiteral("%1:%2:%3").arg(p.Sequence).arg(p.ImageKey, p.BackgroundKey);
        return out;
    };
    OrderItemRecord item;
    EXPECT_TRUE(item.GetCommonImages().isEmpty()); // no components: nothing shared
    OrderComponentRecord first, second;
    // Out of order and with one picture twice, so that both the sorting and the removal of
    // duplicates are put to use.
    first.Images = {picture(2, "B", ""), picture(1, "A", "G"), picture(1, "A", "G")};
    second.Images = {picture(1, "A", "G"), picture(1, "A", ""), picture(2, "B", ""), picture(3, "C", "")};
    item.Components = {first, second};
    // The union is sorted by sequence, then image, then background, which puts "1:A:" before
    // "1:A:G". The picture that occurs three times over both components appears once.
    EXPECT_EQ(texts(item.GetAllImages()), QStringList({"1:A:", "1:A:G", "2:B:", "3:C:"}));
    // A picture is shared when every component has it with the same sequence, image and
    // background. "1:A:" and "3:C:" are in the second component alone and drop out.
    EXPECT_EQ(texts(item.GetCommonImages()), QStringList({"1:A:G", "2:B:"}));
    item.Components[1].Images.removeAt(0); // same image, another background: not shared
    EXPECT_EQ(texts(item.GetCommonImages()), QStringList({"2:B:"}));
}

TEST(OrderRecords, IdentifyDataTexts) {
    const COrderItemIdentifiySubject subject("Doe", "John", "123", "3A", "");
    // Each part brings its own brackets, and an empty part leaves them out: there is no "{}" for
    // the empty extra text.
    EXPECT_EQ(subject.GetDisplayText(), "Doe, John (123) [3A]");
    // Unlike the display text, the XML writes empty parts too, here as extra="".
    EXPECT_EQ(subject.GetXml().toStdString(),
              "<subject lastname=\"Doe\" firstname=\"John\" id=\"123\" folder=\"3A\" extra=\"\"/>");
    // The extra text holds a placeholder of QString::arg. It has to come out unchanged, which it
    // would not if the texts were filled in by a chain of arg calls.
    const COrderItemIdentifiyFamily family("Doe", "Anna / Ben", "", "", "x%1");
    EXPECT_EQ(family.GetDisplayText(), "Doe - Anna / Ben {x%1}");
    const auto copy = family.Clone();
    EXPECT_EQ(copy->GetKind(), ObjectKindFamily);
    EXPECT_EQ(copy->GetDisplayText(), family.GetDisplayText());
    EXPECT_EQ(copy->GetXml(), family.GetXml());
    const COrderItemIdentifiyFolder folder("3A", "", "Main", "");
    // The empty second text loses its parentheses, but the comma after the folder's name stays
    // because another part follows.
    EXPECT_EQ(folder.GetDisplayText(), "3A, [Main]");
    EXPECT_FALSE(COrderItemIdentifiyFolder("", "", "", "").HasData());
    // Without data there is no element at all, rather than one with empty attributes.
    EXPECT_EQ(COrderItemIdentifiyFolder("", "", "", "").GetXml(), "");
    EXPECT_EQ(COrderItemIdentifiyNone().GetKind(), ObjectKindNone);
}

// Fills in just the order key and the item keys, which is what the cache's index works with.
OrderRecord Order(const QString& key, const QStringList& items) {
    OrderRecord order;
    order.OrderKey = key;
    for (const QString& item : items) {
        OrderItemRecord record;
        record.OrderItemKey = item;
        order.Items.append(record);
    }
    return order;
}

TEST(OrderCache, TheItemIndexFollowsInsertAndErase) {
    COrderCache cache;
    cache.insert(Order("A", {"a1", "a2"}));
    // The first look-up builds the index. A place is the order's key and the item's position in
    // it, counted from 0, so a2 is ("A", 1).
    EXPECT_EQ(cache.find_order_item("a2"), COrderCache::ItemPlace("A", 1));
    cache.insert(Order("B", {"b1"})); // after the index was built
    EXPECT_EQ(cache.find_order_item("b1"), COrderCache::ItemPlace("B", 0));
    // To replace a cached order the old record has to be erased first, since insert leaves a
    // present key alone.
    cache.insert(Order("A", {"other"})); // a present key keeps its record
    EXPECT_EQ(cache["A"].Items.size(), 2);
    cache.erase("A");
    EXPECT_FALSE(cache.contains("A"));
    // Erasing an order takes its items out of the index as well. An entry left behind would point
    // to an order that is gone.
    EXPECT_THROW(cache.find_order_item("a1"), std::invalid_argument);
    // EXPECT_THROW cannot look at the message, hence the try block; FAIL ends the test if nothing
    // is thrown. The text names operator[], even though erase was called.
    try {
        cache.erase("A");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid argument for CTheDocumentSQL::COrderCache::operator[]()");
    }
    try {
        cache.find_order_item("zz");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid argument for CTheDocumentSQL::COrderCache::find_order_item()");
    }
}

TEST(CustomerPassword, SaltedOneWayHashes) {
    const QString first = HashCustomerPassword("secret");
    const QString second = HashCustomerPassword("secret");
    // Two hashes of one password differ, so a password cannot be checked by hashing it again and
    // comparing. CheckCustomerPassword has to take the salt from the stored hash.
    EXPECT_NE(first, second); // each with its own salt
    EXPECT_FALSE(first.contains("secret"));
    EXPECT_TRUE(CheckCustomerPassword("secret", first));
    EXPECT_TRUE(CheckCustomerPassword("secret", second));
    EXPECT_FALSE(CheckCustomerPassword("secreT", first));
    // A stored text that is not a hash matches no password, not even the same text.
    EXPECT_FALSE(CheckCustomerPassword("secret", "secret"));
    EXPECT_TRUE(IsCustomerPasswordHash(first));
}

} // namespace

namespace {

TEST(OrderRecords, IdentifySignatures) {
    const COrderItemIdentifiySubject subject("Lee", "Ann", "", "", "");
    const QString signature = subject.GetSignature();
    // An MD5 digest has 16 bytes, or 128 bits. At 6 bits per character that makes 22 characters
    // once the two padding signs are left off.
    EXPECT_EQ(signature.size(), 22);
    EXPECT_EQ(COrderItemIdentifiySubject("Lee", "Ann", "", "", "").GetSignature(), signature);
    EXPECT_NE(COrderItemIdentifiySubject("Ann", "Lee", "", "", "").GetSignature(), signature);  // swapped
    EXPECT_NE(COrderItemIdentifiyFamily("Lee", "Ann", "", "", "").GetSignature(), signature);   // other kind
    EXPECT_NE(COrderItemIdentifiySubject("Lee", "Ann ", "", "", "").GetSignature(), signature); // blanks count
    // Without data the signature is empty, not the digest of the bare prefix, so items without
    // data can be recognised by it.
    EXPECT_EQ(COrderItemIdentifiySubject("", "", "", "", "").GetSignature(), "");

    // The digest of the prefix with its zero byte, then "lastname:" and the
    // text as UTF-16 little-endian.
    QByteArray fed("orderitem-subject/", 19);
    fed += "lastname:";
    // The size must be given, because the text holds zero bytes and would otherwise end after the
    // "L". Three characters of two bytes each make 6.
    fed += QByteArray("L\0e\0e\0", 6);
    // The empty id, folder and extra texts are not fed, neither their names nor their values.
    fed += "firstname:";
    fed += QByteArray("A\0n\0n\0", 6);
    const QByteArray digest = QCryptographicHash::hash(fed, QCryptographicHash::Md5);
    // The URL form of Base64 writes "-" and "_" in place of "+" and "/".
    EXPECT_EQ(signature,
              QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

} // namespace

namespace {

// Display texts and signatures of the identify data and the contact; the
// signatures were computed independently with python3's hashlib and base64.
TEST(OrderRecords, IdentifyTextsAndSignaturesOfEveryKind) {
    const COrderItemIdentifiySubject subject("Lee", "Ann", "104", "5A", "");
    const COrderItemIdentifiyFamily family("Lee", "Ann, Tom", "", "", "");
    const COrderItemIdentifiyFolder folder("5A", "12", "Main", "x");
    // The emoji lies outside the basic plane and takes two UTF-16 units, so it adds four bytes to
    // the digest where the other characters add two.
    const COrderItemIdentifiySubject accented(QString::fromUtf8("Müller"), QString::fromUtf8("Zoë 😀"), "", "", "");
    const struct {
        // A reference to the base class lets one table hold subjects, families and folders without
        // slicing them. The objects above must outlive the table.
        const COrderItemIdentifiyObject& identify;
        const char* text;
        const char* signature;
    } cases[] = {
            {subject, "Lee, Ann (104) [5A]", "pdIYFhBHOp5ElaaQBtPnYA"},
            {family, "Lee - Ann, Tom", "vwbWkrkegHkaELnrKl8wDQ"},
            {folder, "5A, (12) [Main] {x}", "qa5ylDUUTtzxNfJlKcSU-w"}, // extra before folder in the digest
            {accented, "Müller, Zoë 😀", "m8MGLs6cV8Dgm2VVVbtgDw"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.identify.GetDisplayText(), QString::fromUtf8(c.text));
        EXPECT_EQ(c.identify.GetSignature(), QLatin1String(c.signature)) << c.text;
    }
    EXPECT_EQ(COrderItemIdentifiyFolder("5A", "12", "", "").GetDisplayText(), "5A, (12)");
    // The comma goes with the missing last name, so no separator is left in front.
    EXPECT_EQ(COrderItemIdentifiySubject("", "Ann", "", "", "").GetDisplayText(), "Ann");

    const struct {
        OrderItemContactRecord contact;
        const char* text;
    } contacts[] = {
            {{"Ann Lee", "555-1234", "ann@example.com", "call first"}, "Ann Lee, 555-1234, ann@example.com"},
            {{"", "", "ann@example.com", ""}, "ann@example.com"},
            {{"Ann Lee", "", "ann@example.com", ""}, "Ann Lee, ann@example.com"},
            {{"", "", "", "notes only"}, ""},
    };
    // Name, phone and address are joined by commas with empty ones skipped. The notes are not
    // shown, so a contact that has nothing else gives an empty text.
    for (const auto& c : contacts)
        EXPECT_EQ(c.contact.GetDisplayText(), QLatin1String(c.text));
}

} // namespace

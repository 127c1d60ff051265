// The field source a plug-in reads: both ids answered, numbered fields from
// job, order, item and page sources (unanswered ones keep their values),
// registered texts refreshed only when asked, and the reset at job end.
#include "print/plugins/BmpDumpInfoSource.h"

#include "print/PrintablePage.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Answers "object:name" or "name" from a table.
class TableSource : public PrintablePage {
public:
    // An unqualified field is kept under its bare name and one asked of an object under
    // "object:name", so "key" and "order:key" are separate entries.
    QMap<QString, QString> texts;
    QString typeText, typeDescription;

    bool GetValue(const QString* object, const QString& field, int, VARIANT& result, int) override {
        const QString name = object ? *object + QLatin1Char(':') + field : field;
        // A missing entry returns false before the result is written. That differs from an entry
        // holding an empty text, and the checks on kept values below depend on it.
        if (!texts.contains(name))
            return false;
        result = VARIANT::FromBstr(texts.value(name));
        return true;
    }
    CTheDocument* GetDocument() override { return nullptr; }
    QString GetTypeText() override { return typeText; }
    QString GetTypeDescription() override { return typeDescription; }
};

// The text starts as "untouched", so a call that returns without writing cannot pass for one that
// gave an empty text. Comparing an S_FALSE answer with QString() therefore checks that the output
// was cleared.
QString Value(IBmpDumpInfoSource& source, int field, HRESULT expected = S_OK) {
    QString value = QStringLiteral("untouched");
    EXPECT_EQ(source.GetValue(field, &value), expected) << field;
    return value;
}

TEST(BmpDumpInfoSource, AnswersBothIdsAndLivesUntilTheLastReference) {
    // The creator holds the first reference and the two successful queries below raise the count
    // to three, so the releases return 2, 1 and 0.
    auto* source = new CBmpDumpInfoSource;
    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(source->QueryInterface(IBmpDumpInfoSource::Id(), &first), S_OK);
    EXPECT_EQ(source->QueryInterface(IBmpDumpInfoSource2::Id(), &second), S_OK);
    // A plug-in gets the interface as a void pointer and casts it straight to IBmpDumpInfoSource2,
    // as TestPrinterPlugin does. Both ids must therefore give exactly that base's address.
    EXPECT_EQ(first, static_cast<IBmpDumpInfoSource2*>(source));
    EXPECT_EQ(second, first);
    // Starts non-null so that the check after the refused query proves the pointer was cleared.
    void* none = &first;
    EXPECT_EQ(source->QueryInterface(PrinterPlugin::Id(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(source->Release(), 2u);
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(Value(*source, FieldJobKey, S_FALSE), QString()); // nothing before a job
    EXPECT_EQ(source->Release(), 0u);
}

TEST(BmpDumpInfoSource, FieldsFollowTheSourcesAndTheTextsTheirRefresh) {
    auto* source = new CBmpDumpInfoSource;
    const QString names = QStringLiteral("@order:firstname @order:lastname");
    EXPECT_EQ(source->AddField(names), S_OK);

    TableSource order;
    // The item's own names and the order's differ on purpose: field 3 must give "Ann" and field 17
    // "Carla", so a lookup that lost the object part would fail.
    order.texts = {{"key", "S-17"},
                   {"firstname", "Ann"},
                   {"lastname", "Berg"},
                   {"merchantcode", "M1"},
                   {"merchantdescription", "Lab"},
                   {"folder:key", "F1"},
                   {"folder:name", "Class 1"},
                   {"order:key", "O-1"},
                   {"order:date", "1/2/2026"},
                   {"order:datetimez", "2026-01-02T10:00:00Z"},
                   {"order:firstname", "Carla"},
                   {"order:lastname", "Dahl"},
                   {"order:address", "1 Main St"},
                   {"order:city", "Springfield"},
                   {"order:state", "IL"},
                   {"order:postal", "62701"},
                   {"order:country", "USA"},
                   {"order:countrycode", "US"},
                   {"order:email", "c@example.com"},
                   {"order:deliverycode", "D9"}};
    QString text;
    // Registering is enough for S_OK, but the text is expanded by the update that follows. The
    // whole string with both fields in it is the key for AddField and GetField.
    EXPECT_EQ(source->GetField(names, &text), S_OK);
    EXPECT_EQ(text, QString()) << "empty until the next refresh";
    source->UpdateFields(order);
    // The numbers are written out because a plug-in asks by bare number; a field that moved to
    // another number would fail here.
    const std::pair<int, const char*> expected[] = {{2, "S-17"},         {3, "Ann"},       {4, "Berg"},
                                                    {6, "F1"},           {7, "Class 1"},   {13, "M1"},
                                                    {14, "Lab"},         {15, "1/2/2026"}, {16, "2026-01-02T10:00:00Z"},
                                                    {17, "Carla"},       {18, "Dahl"},     {19, "1 Main St"},
                                                    {20, "Springfield"}, {21, "IL"},       {22, "62701"},
                                                    {23, "USA"},         {24, "US"},       {25, "c@example.com"},
                                                    {26, "D9"},          {27, "O-1"}};
    for (const auto& [field, value] : expected)
        EXPECT_EQ(Value(*source, field), QString::fromUtf8(value));
    for (const int never : {5, 11, 12})
        EXPECT_EQ(Value(*source, never, S_FALSE), QString());
    EXPECT_EQ(source->GetField(names, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("Carla Dahl"));

    // An item that does not answer the folder's key keeps the earlier one.
    TableSource item;
    item.texts = {{"key", "S-18"}, {"folder:name", "Class 2"}};
    // Each field is replaced on its own, not the folder as a unit: after this call the key is
    // still F1 while the name is already Class 2.
    source->UpdateFields(item);
    EXPECT_EQ(Value(*source, FieldFolderKey), QStringLiteral("F1"));
    EXPECT_EQ(Value(*source, FieldFolderName), QStringLiteral("Class 2"));
    EXPECT_EQ(Value(*source, FieldKey), QStringLiteral("S-18"));

    // Page fields: type and key texts, replaced by the page's product answers.
    TableSource page;
    page.typeText = QStringLiteral("8x10");
    page.typeDescription = QStringLiteral("Package A");
    // With no product answers in its table, the page's type text serves as the product code and
    // its type description as the product key.
    source->SetPageFields(page);
    EXPECT_EQ(Value(*source, FieldProductCode), QStringLiteral("8x10"));
    EXPECT_EQ(Value(*source, FieldProductKey), QStringLiteral("Package A"));
    page.texts = {{"product:productcode", "P8"}, {"product:productname", "Eight"}, {"product:productkey", "K8"}};
    source->SetPageFields(page);
    EXPECT_EQ(Value(*source, FieldProductCode), QStringLiteral("P8"));
    EXPECT_EQ(Value(*source, FieldProductName), QStringLiteral("Eight"));
    EXPECT_EQ(Value(*source, FieldProductKey), QStringLiteral("K8"));

    // An unregistered text is not registered by asking.
    const QString other = QStringLiteral("@key");
    // The text still holds "Carla Dahl" from above, so the later check for an empty one shows that
    // a refused question clears it.
    EXPECT_EQ(source->GetField(other, &text), S_FALSE);
    // This source does answer "key", so if asking had registered the text, the next GetField would
    // return S_OK.
    source->RefreshFields(order);
    EXPECT_EQ(source->GetField(other, &text), S_FALSE);
    EXPECT_EQ(text, QString());

    // Reset empties all the numbered fields, 0 to 27, and the expanded text, but keeps the
    // registration: GetField still returns S_OK, now with nothing in it.
    source->Reset();
    for (int field = 0; field <= 27; ++field)
        EXPECT_EQ(Value(*source, field, S_FALSE), QString());
    EXPECT_EQ(source->GetField(names, &text), S_OK);
    EXPECT_EQ(text, QString());
    source->Release();
}

} // namespace

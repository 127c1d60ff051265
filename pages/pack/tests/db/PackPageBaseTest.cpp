// What every package page shares, through the image page: the version
// purpose lowered by the layout's versions, unknown layouts, the package
// fields, the customer, cut marks, contents and hashes.
#include "base/errors/Exception.h"
#include "pages/pack/PackPageImage.h"
#include "pages/pack/tests/db/PackFixture.h"

namespace {

// An image page whose queue-page record and page texts the test sets, and
// whose embedded holders add cut marks.
class FieldsPage : public CPackPageImage {
public:
    using CPackPageImage::CPackPageImage;
    // A record of the page's own, to change.
    QueuePageRecord& Record() {
        // The record is copied before it is changed, so whoever else holds the old one does not
        // see the edits. Every call copies again and replaces the pointer, so take the reference
        // once and keep it, as PackageFields does; a reference from an earlier call no longer
        // reaches the page's record.
        auto own = std::make_shared<QueuePageRecord>(*m_record);
        m_record = own;
        return *own;
    }
    OrderItemTexts& Texts() { return m_pageTexts; }
    QString Customer(const char* field) {
        VARIANT result;
        return GetCustomerValue(QString::fromLatin1(field), result, FieldKindText) ? QString(result.bstrVal)
                                                                                   : QStringLiteral("<none>");
    }
    // Replaces the marks the page would collect from its embedded holders, so a test can choose
    // them without building any embedded page.
    CCutMarks GetHolderCutMarks() override { return holderMarks; }
    CCutMarks holderMarks;
};

QString Text(CInfoSource& source, const QString& field, int flags = 0, const QString* object = nullptr) {
    VARIANT result;
    if (!source.GetValue(object, field, flags, result, FieldKindText))
        return QStringLiteral("<none>");
    return result.bstrVal;
}

// Keeps the marks in the order given, so a test can hand them over unsorted and see the page sort
// them.
CCutMarks Marks(std::initializer_list<CutMark> marks) {
    CCutMarks cut;
    for (const CutMark& mark : marks)
        cut.marks.append(mark);
    return cut;
}

class PackPageBaseDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        // The marks are stored with 3.0 before 1.0 on purpose: the cut mark test would prove
        // nothing about sorting if the layout were already in order.
        SavePack(QStringLiteral("Plain"), 4, 6, {{QStringLiteral("hole"), {}, {}, {}}}, [](CDesignTemplate& design) {
            design.SetCutMarks(Marks({{3.0, false, false}, {1.0, true, false}}));
        });
        SavePack(QStringLiteral("Customer"), 4, 6, {}, [](CDesignTemplate& design) { design.AddCustomerVersion(); });
        // The one layout with all three extra versions, so no purpose asked of it has to be
        // lowered.
        SavePack(QStringLiteral("Everything"), 4, 6, {}, [](CDesignTemplate& design) {
            design.AddPreviewVersion();
            design.AddCustomerVersion();
            design.AddCustomizeVersion();
        });
        SavePlate(QStringLiteral("Gold"), 3, 4, {{QStringLiteral("hole"), {}, {}, {}}});
        Scan();
    }

    // Builds a page of picture 751. A name the document does not know is no error here: the record
    // then carries the name alone, and it is the page's constructor that meets the unknown layout.
    std::unique_ptr<FieldsPage> Page(const QString& pack, int purpose, const QString& plate = QString(),
                                     const ObjectRef& owner = {}) {
        CPacks::PackRecord packRecord;
        if (document.HasPack(pack))
            packRecord = Pack(pack);
        else
            packRecord.Name = pack;
        CPacks::PlateLayoutRecord plateRecord;
        // An empty plate name means a page without a plate; its record keeps the empty name and
        // the document is not asked.
        if (!plate.isEmpty() && document.HasPlateLayout(plate))
            plateRecord = Plate(plate);
        else
            plateRecord.Name = plate;
        return std::make_unique<FieldsPage>(&document, QStringLiteral("751"), owner, PackPose{}, packRecord,
                                            plateRecord, purpose);
    }
};

// A purpose the layout has no version for falls to one it does have. "Customer" asked for
// PurposeCustomize gives PurposeCustomer, the one extra version it has, while "Plain" has none and
// falls through to PurposeDefault.
TEST_F(PackPageBaseDb, ThePurposeFallsToWhatTheLayoutHas) {
    const struct {
        const char* pack;
        int purpose;
        int kept;
    } cases[] = {
            {"Customer", PurposeCustomize, PurposeCustomer},
            {"Plain", PurposeCustomize, PurposeDefault},
            {"Plain", PurposePreview, PurposeDefault},
            {"Plain", PurposeCustomer, PurposeDefault},
            {"Everything", PurposeCustomize, PurposeCustomize},
            {"Everything", PurposePreview, PurposePreview},
            {"Plain", 7, 7}, // no such version to look up: kept as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(Page(QString::fromLatin1(c.pack), c.purpose)->GetVersionPurpose(), c.kept) << c.pack << c.purpose;
}

// The purpose decides how an unknown pack shows itself: with the default purpose the page is built
// but invalid and its name tells the problem, with the customer purpose the constructor throws.
TEST_F(PackPageBaseDb, UnknownLayoutsMakeTheProblemTextOrFailTheConstruction) {
    const auto missingPack = Page(QStringLiteral("Pack A"), PurposeDefault);
    EXPECT_FALSE(missingPack->IsValid());
    EXPECT_EQ(missingPack->GetName(), QStringLiteral("unknown layout page: Pack A"));
    EXPECT_EQ(missingPack->GetImage(PageImagePreview), nullptr);

    // The pack is known here and just the plate is missing, which gives a different text: "layout
    // item" in place of "layout page".
    const auto missingPlate = Page(QStringLiteral("Plain"), PurposeDefault, QStringLiteral("Silver"));
    EXPECT_EQ(missingPlate->GetName(), QStringLiteral("unknown layout item: Silver"));

    try {
        Page(QStringLiteral("Pack A"), PurposeCustomer);
        // Reached only if the constructor returned, so a missing exception fails the test instead
        // of passing unnoticed.
        ADD_FAILURE() << "a page of an unknown pack was built for the customer version";
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), E_INVALIDARG);
    }

    const auto known = Page(QStringLiteral("Plain"), PurposeDefault, QStringLiteral("Gold"));
    EXPECT_TRUE(known->IsValid());
    // The name is empty on a page without a problem; the layout's own name is found in the type
    // text.
    EXPECT_EQ(known->GetName(), QString());
    EXPECT_EQ(known->GetTypeText(), QStringLiteral("Plain"));
    EXPECT_EQ(known->GetDesignDescription(), QStringLiteral("Plain layout"));
}

TEST_F(PackPageBaseDb, PackageFields) {
    // Picture 752 alone gets corrections, so 751 below shows all zeros and 752 shows signed
    // values: 5 becomes "I+5" and -3 becomes "R-3".
    Exec("UPDATE Images SET CcIntensity=5,CcRed=-3 WHERE ImageID=752");
    // Two sets differ only in the case of their names, which shows whether a set is looked up with
    // or without case. "Spring" gets no order.
    Exec("INSERT INTO PreOrderSets (PreOrderSetID,JobID,Name) VALUES (1,{J},'Fall'),(2,{J},'fall'),(3,{J},'Spring')");
    // Subject 500 has one pre-order in each of the first two sets, and the items below tie each of
    // them to its own order.
    Exec("INSERT INTO PreOrders (PreOrderID,PreOrderSetID,SubjectID) VALUES (1,1,500),(2,2,500)");
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (50,'PRE50',0,{J}),(51,'PRE51',0,{J})");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,PackageID,PreOrderID,Copies) VALUES "
         "(501,50,'PI1',500,11,1,1),(502,51,'PI2',500,12,2,1)");
    const auto page = Page(QStringLiteral("Plain"), PurposeDefault);
    QueuePageRecord& record = page->Record();
    record.Object = {ObjectKindSubject, QStringLiteral("500")};
    record.PackageCode = QStringLiteral("A1");
    record.PackageName = QStringLiteral("Classic");
    record.ProductCode = QStringLiteral("P");
    record.ProductDescription = QStringLiteral("Print");
    // Stored with a capital and asked for as "greeting" further down, so the look-up of page texts
    // has to ignore case.
    page->Texts()[QStringLiteral("Greeting")] = QStringLiteral("Hello");

    const struct {
        const char* code;
        const char* name;
        const char* package;
    } packages[] = {{"A1", "Classic", "[A1] Classic"}, {"", "Classic", "Classic"}, {"A1", "", "[A1]"}, {"", "", ""}};
    for (const auto& c : packages) {
        record.PackageCode = QString::fromLatin1(c.code);
        record.PackageName = QString::fromLatin1(c.name);
        EXPECT_EQ(Text(*page, QStringLiteral("package")), QString::fromLatin1(c.package)) << c.code << c.name;
    }
    EXPECT_EQ(Text(*page, QStringLiteral("product")), QStringLiteral("[P] Print"));
    const QString product = QStringLiteral("product");
    EXPECT_EQ(Text(*page, QStringLiteral("Code"), 0, &product), QStringLiteral("P"));

    // The order key answers; the set form compares "order" with case.
    EXPECT_EQ(Text(*page, QStringLiteral("ORDERKEY")), QString());
    EXPECT_EQ(Text(*page, QStringLiteral("Order(Fall)")), QStringLiteral("<none>"));
    // Without its closing bracket the field is not taken as a set at all and is refused.
    EXPECT_EQ(Text(*page, QStringLiteral("order(Fall")), QStringLiteral("<none>"));
    // The expected texts are fetched by set ID, so the checks below are about which sets are
    // chosen and how they are joined, not about how an order is worded.
    const QString fall = document.GetObjectOrdersText(record.Object, QStringLiteral("1"));
    const QString lowerFall = document.GetObjectOrdersText(record.Object, QStringLiteral("2"));
    // Two empty texts would let the joined comparison pass without any order having been found.
    ASSERT_FALSE(fall.isEmpty());
    ASSERT_FALSE(lowerFall.isEmpty());
    // The word "order" is matched with case but the name in brackets is not: "Fall" finds sets 1
    // and 2, and their texts are joined with " / ".
    EXPECT_EQ(Text(*page, QStringLiteral("order(Fall)")), fall + QStringLiteral(" / ") + lowerFall);
    // An unknown set name is answered with an empty text, unlike the malformed fields above, which
    // are refused.
    EXPECT_EQ(Text(*page, QStringLiteral("order(Winter)")), QString());
    // Without an order key only the default set answers.
    EXPECT_EQ(Text(*page, QStringLiteral("order-defaultset")), document.GetObjectOrdersText(record.Object, {}));
    EXPECT_EQ(Text(*page, QStringLiteral("order-thisset")), QString());
    EXPECT_EQ(Text(*page, QStringLiteral("order-thisorder")), QString());
    // The reference still points at the page's record, so the new key counts from the next look-up
    // on.
    record.OrderKey = QStringLiteral("PRE50");
    EXPECT_EQ(Text(*page, QStringLiteral("orderkey")), QStringLiteral("PRE50"));
    EXPECT_EQ(Text(*page, QStringLiteral("order-thisorder")), document.GetOrderItemsText(QStringLiteral("PRE50")));

    // A "?" field: the page texts come first.
    EXPECT_EQ(Text(*page, QStringLiteral("greeting"), FieldFlagOptional), QStringLiteral("Hello"));
    // Without the flag the page texts do not win, even though the same key is there.
    EXPECT_NE(Text(*page, QStringLiteral("greeting")), QStringLiteral("Hello"));

    // Layout fields and the corrections of the page's picture.
    EXPECT_EQ(Text(*page, QStringLiteral("layout")), QStringLiteral("Plain layout"));
    EXPECT_EQ(Text(*page, QStringLiteral("corrections")), QStringLiteral("I0/C0/R0/G0/B0/S0"));
    const auto corrected = std::make_unique<FieldsPage>(&document, QStringLiteral("752"), ObjectRef{}, PackPose{},
                                                        Pack(QStringLiteral("Plain")), CPacks::PlateLayoutRecord{}, 0);
    EXPECT_EQ(corrected->GetCorrections(), QStringLiteral("I+5/C0/R-3/G0/B0/S0"));
}

TEST_F(PackPageBaseDb, CustomerFieldsOfTheOwner) {
    // Without an owner even a field that does not exist is answered with an empty text.
    const auto none = Page(QStringLiteral("Plain"), PurposeDefault);
    for (const char* field : {"firstname", "address", "nonsense"})
        EXPECT_EQ(none->Customer(field), QString()) << field;

    // The same customer is reached in two ways, by the ID 900 as a customer and by the key C900 as
    // a miscellaneous object, and both must give the same fields.
    for (const ObjectRef& owner : {ObjectRef{ObjectKindCustomer, QStringLiteral("900")},
                                   ObjectRef{ObjectKindMiscellaneous, QStringLiteral("C900")}}) {
        const auto tina = Page(QStringLiteral("Plain"), PurposeDefault, {}, owner);
        EXPECT_EQ(tina->Customer("FirstName"), QStringLiteral("Tina")) << owner.kind;
        EXPECT_EQ(tina->Customer("key"), QStringLiteral("C900")) << owner.kind;
        EXPECT_EQ(tina->Customer("address"), QStringLiteral("Road 1\rTown")) << owner.kind;
        EXPECT_EQ(tina->Customer("cell"), QStringLiteral("555")) << owner.kind;
        // Once a customer is found, an unknown field is refused rather than left empty.
        EXPECT_EQ(tina->Customer("nonsense"), QStringLiteral("<none>")) << owner.kind;
    }
    // A ticket leads to no customer here, so the page answers as one without an owner.
    const auto ticket = Page(QStringLiteral("Plain"), PurposeDefault, {}, {ObjectKindTicket, QStringLiteral("700")});
    EXPECT_EQ(ticket->Customer("firstname"), QString());
}

TEST_F(PackPageBaseDb, CutMarksOfLayoutAndHoldersAreMergedAndSorted) {
    const auto page = Page(QStringLiteral("Plain"), PurposeDefault);
    page->holderMarks = Marks({{2.0, false, true}, {1.0, false, false}});
    const CCutMarks marks = page->GetCutMarks();
    // Must hold before the marks are indexed below. Equal offsets are not folded into one: 3.0 and
    // 1.0 of the layout and 2.0 and 1.0 of the holders make four marks.
    ASSERT_EQ(marks.marks.size(), 4);
    const double offsets[] = {1.0, 1.0, 2.0, 3.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(marks.marks[i].Offset, offsets[i]) << i;
    // The holder's 1.0 is not hard and the layout's is, so the softer mark comes first whichever
    // source it came from.
    EXPECT_FALSE(marks.marks[0].Hard); // the flags order equal offsets
    EXPECT_TRUE(marks.marks[1].Hard);
    EXPECT_TRUE(Page(QStringLiteral("Customer"), PurposeDefault)->GetCutMarks().IsEmpty());
}

TEST_F(PackPageBaseDb, ContentsAreListedOncePerContextAndHashesFollowTheView) {
    const auto page = Page(QStringLiteral("Plain"), PurposeDefault);
    PageContentsContext context;
    const ImageKeySet first = page->GetContents(context);
    EXPECT_EQ(first, ImageKeySet{QStringLiteral("751")});
    ASSERT_EQ(context.size(), 1u);
    const int selects = Selects();
    // A key the page could not have found by itself is planted in the stored set. If it comes
    // back, and the count of selects has not moved, the second call was answered from the context.
    context.begin()->second.insert(QStringLiteral("999"));
    EXPECT_EQ(page->GetContents(context).count(QStringLiteral("999")), 1u); // the stored set answers
    EXPECT_EQ(Selects(), selects);

    const auto again = Page(QStringLiteral("Plain"), PurposeDefault);
    EXPECT_EQ(page->GetHash(), again->GetHash());
    // Differs from the first page only in the view code of its pose, so an unequal hash shows that
    // the view is part of it.
    const FieldsPage closeView(&document, QStringLiteral("751"), ObjectRef{}, PackPose{{}, QStringLiteral("Close")},
                               Pack(QStringLiteral("Plain")), CPacks::PlateLayoutRecord{}, 0);
    EXPECT_NE(page->GetHash(), const_cast<FieldsPage&>(closeView).GetHash());
    int step = 0;
    EXPECT_FALSE(page->PrepareStep(step));
}

} // namespace

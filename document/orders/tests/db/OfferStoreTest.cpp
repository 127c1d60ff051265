// The job's offer on the real server: writing it whole and reading it back,
// package summaries and expanding item specifications by their package.
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

namespace {

// The offers here are built in memory, stored through SetOffer and compared in the compact text
// that Shape gives. The static helpers touch no database; the inherited fixture supplies the job,
// offer OFF1 and its package P10.
class OfferStoreDb : public OrderFixture {
protected:
    static PackageProductRecord Line(const QString& productKey, int type, const QString& templateKey, short copies) {
        PackageProductRecord line;
        line.ProductKey = productKey;
        line.Type = type;
        line.TemplateKey = templateKey;
        line.Copies = copies;
        return line;
    }
    // Product PRA stands in both packages, with 2 copies in the first and 1 in the second, so
    // storing the offer must share one product row and still keep the copies per package. Each
    // call returns a new record, which a test may shorten or rename before storing it.
    static OfferRecord TwoPackages() {
        OfferRecord offer;
        offer.OfferKey = "OFF2";
        offer.Code = "Spring";
        offer.Description = "Spring offer";
        offer.Packages = {
                {"PA", "A", "Portraits", {Line("PRA", 1, "tmpl-a", 2), Line("PRC", 2, "", 1)}},
                {"PB", "B", "Groups", {Line("PRA", 1, "tmpl-a", 1), Line("PRG", 3, "", 1)}},
        };
        return offer;
    }
    // Gives one entry per package in the offer's order, such as "A:PRAx2,PRCx1", so lost, doubled
    // or reordered lines show up. A package without products still gives an entry, "B:".
    static QStringList Shape(const OfferRecord& offer) {
        QStringList shape;
        for (const PackageRecord& package : offer.Packages) {
            QStringList lines;
            for (const PackageProductRecord& line : package.Products)
                lines << line.ProductKey + "x" + QString::number(line.Copies);
            shape << package.Code + ":" + lines.join(",");
        }
        return shape;
    }
};

TEST_F(OfferStoreDb, WholeOfferRoundTripsAndPointsTheJobAtIt) {
    EXPECT_FALSE(backend->Orders().GetOffer().Valid); // the fixture job has no offer yet
    ASSERT_TRUE(backend->Orders().SetOffer(TwoPackages(), "", "", ""));
    EXPECT_EQ(Text("SELECT OfferKey FROM Jobs JOIN Offers USING (OfferID) WHERE JobID=" + QByteArray::number(jobId)),
              "OFF2");
    // Packages share their (unset) sequence number and still stay whole.
    OfferRecord offer = backend->Orders().GetOffer();
    EXPECT_TRUE(offer.Valid);
    EXPECT_EQ(offer.Description, "Spring offer");
    EXPECT_EQ(Shape(offer), QStringList({"A:PRAx2,PRCx1", "B:PRAx1,PRGx1"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Products WHERE ProductKey='PRA'"), 1);
    // The code matches without regard to case, and the result is the package's position: "B" is
    // the second, at index 1.
    EXPECT_EQ(offer.FindPackage("b"), 1);

    // A shorter package loses its extra lines; the cached offer follows.
    OfferRecord shorter = TwoPackages();
    // Package A is left with PRA alone and package B with no lines, yet B itself must stay in the
    // offer.
    shorter.Packages[0].Products.removeLast();
    shorter.Packages[1].Products.clear();
    backend->Orders().SetOffer(shorter, "", "", "");
    EXPECT_EQ(Shape(backend->Orders().GetOffer()), QStringList({"A:PRAx2", "B:"}));
    OpenJob(jobId); // read again from the database
    EXPECT_EQ(Shape(backend->Orders().GetOffer()), QStringList({"A:PRAx2", "B:"}));
}

TEST_F(OfferStoreDb, SeasonWorkspaceAndAccountFoundByTheirCodes) {
    // With two seasons present, the expected 5 shows that the code S27 was matched and not simply
    // the first row taken.
    Exec("INSERT INTO Seasons (SeasonID,Code) VALUES (4,'S26'),(5,'S27')");
    Exec("INSERT INTO Workspaces (WorkspaceID,Code) VALUES (6,'WS')");
    Exec("INSERT INTO Accounts (AccountID,Code) VALUES (7,'ACC')");
    ASSERT_TRUE(backend->Orders().SetOffer(TwoPackages(), "S27", "WS", "ACC"));
    EXPECT_EQ(Text("SELECT CONCAT_WS(',',SeasonID,WorkspaceID,AccountID) FROM Offers WHERE OfferKey='OFF2'"), "5,6,7");

    // A code that names no row leaves its column empty.
    OfferRecord other = TwoPackages();
    other.OfferKey = "OFF3";
    ASSERT_TRUE(backend->Orders().SetOffer(other, "S99", "", "ACC"));
    // CONCAT_WS skips NULL arguments, so without IFNULL the two empty columns would vanish and the
    // result would be just "7".
    EXPECT_EQ(Text("SELECT CONCAT_WS(',',IFNULL(SeasonID,'-'),IFNULL(WorkspaceID,'-'),AccountID) FROM Offers "
                   "WHERE OfferKey='OFF3'"),
              "-,-,7");
}

TEST_F(OfferStoreDb, PackageSummariesAndExpansion) {
    backend->Orders().SetOffer(TwoPackages(), "", "", "");
    EXPECT_EQ(backend->Orders().GetPackageText("PA"), "A: Portraits");
    EXPECT_EQ(backend->Orders().GetPackageText("none"), "");
    EXPECT_EQ(backend->Orders().GetPackageSequence("none"), 0);
    EXPECT_EQ(backend->Orders().GetOfferDescription("OFF2"), "Spring offer");
    // A lower-case code finds package A, while a specification with an empty code counts as naming
    // no package.
    EXPECT_TRUE(backend->Orders().OfferHasPackages({ItemSpec::Parse("", "a", "", 1)}));
    EXPECT_FALSE(backend->Orders().OfferHasPackages({ItemSpec::Parse("", "", "", 1)}));

    ItemSpec withProducts;
    withProducts.code = "A";
    withProducts.products = {{ItemSpecPortrait, "x", 1}};
    // The 3 copies ordered move down to the products: PRA has 2 in the package, so it becomes 2 *
    // 3 = 6 and the item itself drops to 1. The option pose=2 ends up in the key of PRA, and
    // version=3 in that of PRC, which has no template key and so starts with "%".
    const QVector<ItemSpec> expanded = backend->Orders().GetPackageProducts(
            {ItemSpec::Parse("", "A", "<composite>version=3</composite><portrait>pose=2</portrait>", 3), withProducts,
             ItemSpec::Parse("", "Z", "", 2)});
    ASSERT_EQ(expanded.size(), 3);
    ASSERT_EQ(expanded[0].products.size(), 2);
    EXPECT_EQ(expanded[0].copies, 1);
    EXPECT_EQ(expanded[0].products[0].type, ItemSpecPortrait);
    EXPECT_EQ(expanded[0].products[0].key, "tmpl-a%%2");
    EXPECT_EQ(expanded[0].products[0].copies, 6);
    EXPECT_EQ(expanded[0].products[1].key, "%3");
    // A specification that brings its own products keeps them, and the unknown code Z below keeps
    // its place with none, so results line up with the input by index.
    EXPECT_EQ(expanded[1].products[0].key, "x");
    EXPECT_TRUE(expanded[2].products.isEmpty());
}

} // namespace

namespace {

TEST_F(OfferStoreDb, ProductsStoredReadAndListedAsOrderedAndThePackagesNameAndPrice) {
    ProductRecord stored;
    stored.ProductKey = "PR30";
    stored.Description = "Key ring";
    stored.Type = 2;
    stored.UserType = 4;
    stored.SubType = "round";
    stored.VersionCode = "v2";
    stored.TemplateKey = "tmpl-k";
    stored.Specialize = "metal";
    ProductRecord changed;
    changed.ProductKey = "PR21";
    changed.Description = "Retouch plus";
    changed.Type = 5;
    // PR30 is new and PR21 comes from the fixture, so this one call has to both insert and update.
    backend->Orders().StoreProducts({stored, changed});

    const ProductRecord read = backend->Orders().GetProduct("PR30");
    EXPECT_EQ(read.ProductKey, "PR30");
    EXPECT_EQ(read.Description, "Key ring");
    EXPECT_EQ(read.Type, 2);
    EXPECT_EQ(read.UserType, 4);
    EXPECT_EQ(read.SubType, "round");
    EXPECT_EQ(read.VersionCode, "v2");
    EXPECT_EQ(read.TemplateKey, "tmpl-k");
    EXPECT_EQ(read.Specialize, "metal");
    EXPECT_EQ(backend->Orders().GetProduct("PR21").Description, "Retouch plus"); // an existing key is updated
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Products WHERE ProductKey='PR21'"), 1);
    EXPECT_TRUE(backend->Orders().GetProduct("NOPE").ProductKey.isEmpty());

    // One entry per ordered component of the job's items; an item without
    // components gives an empty one.
    QStringList ordered;
    for (const ProductRecord& product : backend->Orders().GetOrderedProducts())
        ordered << product.ProductKey;
    ordered.sort();
    // Item I1 has components for PR20 and PR21, and I3 has one for PR20; I2 and I4 have none and
    // give the two empty keys.
    EXPECT_EQ(ordered, (QStringList{"", "", "PR20", "PR20", "PR21"}));

    EXPECT_EQ(backend->Orders().GetPackageName("P10"), "Package");
    // The job's price list is its offer; the price function knows no prices.
    Exec("UPDATE Jobs SET OfferID=1 WHERE JobID={J}");
    EXPECT_EQ(Count("SELECT JobPriceListID(" + QByteArray::number(jobId) + ")"), 1);
    EXPECT_TRUE(Scalar("SELECT PackageSellPrice(10,1,1)").IsNull());
    // The NULL from the price function reads as zero.
    EXPECT_EQ(backend->Orders().GetPackageSellPrice("P10", 2).int64, 0);
}

} // namespace

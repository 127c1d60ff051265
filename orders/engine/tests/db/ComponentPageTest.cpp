// The component pages on the private server: a seeded job with a pack
// template, components of every product type and target, the captions, the
// error page and the composite and group pages found within the item's job.
#include "base/SearchLists.h"
#include "document/backend/TheDocumentSQL.h"
#include "imaging/design/Composite.h"
#include "orders/engine/ComponentPages.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/tests/db/EngineFixture.h"
#include "pages/GroupPage.h"
#include "pages/ImagePage.h"
#include "pages/MarkerPages.h"
#include "pages/composite/CompositePage.h"
#include "pages/pack/PackPageFacade.h"
#include "pages/pack/PackPageFamily.h"
#include "pages/pack/PackPageFolder.h"
#include "pages/pack/PackPageImage.h"
#include "pages/pack/PackPageItem.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Each test gets order 7, whose components 700 to 718 cover the ways a page can be built or fail,
// and a temporary folder with one pack template. The engine starts without a tree, so a test that
// needs one loads it itself.
class ComponentPageDb : public EngineFixture {
protected:
    void SetUp() override {
        // The rows below refer to subjects, a folder, a ticket and a package that are not inserted
        // here, so the base has to run first.
        EngineFixture::SetUp();
        RegisterTemplateCatalogue();
        ASSERT_TRUE(templates.isValid());
        // The search folders are shared state: the old list is kept for TearDown, and meanwhile
        // the temporary folder is the only one set.
        savedFolders = SearchLists::WorkstationFolders(SearchKind::Templates);
        SearchLists::SetWorkstationFolders(SearchKind::Templates, {templates.path()});
        auto design = NewDesignTemplate(DesignKindPackLayout);
        design->Description = QStringLiteral("Pack A");
        // The key differs from the file name, so a component can ask for this template either way:
        // 701 uses PA, 700 uses PackA.
        design->Key = QStringLiteral("PA");
        pmvImage::MeasuredSize size;
        size.units = pmvImage::UnitsInch;
        size.width = 4;
        size.height = 6;
        design->GetImage(true)->setSize(size);
        design->SaveFileTo(templates.filePath(QStringLiteral("PackA.plt")));

        // Subject 501 loses its home folder, which makes the folder target of component 715 fail.
        Exec("UPDATE Subjects SET FolderID=NULL WHERE SubjectID=501");
        // The qualifiers of items 74 and 76 name the keys GP1 and CP1, which lead to group page 90
        // and composite page 82.
        Exec("INSERT INTO GroupPages (GroupPageID,GroupPageKey,JobID,FolderID) VALUES (90,'GP1',{J},300)");
        Exec("INSERT INTO CompositePages (CompositePageID,CompositePageKey,JobID) VALUES (82,'CP1',{J})");
        // Order 7: one item per target kind, the components in the order
        // of the table below.
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid) VALUES (7,'O7',2,{J},1)");
        // Each item fills only the column of its own target: 70 and 75 a subject, 71 a family, 72
        // a folder, 73 a ticket, 74 and 76 the job. Where JobID is NULL, the job has to be found
        // through the target.
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,FamilyID,FolderID,TicketID,JobID,"
             "PackageID,PackageQualifier,Copies) VALUES (70,7,'I70',500,NULL,NULL,NULL,NULL,10,NULL,1),"
             "(71,7,'I71',NULL,500,NULL,NULL,NULL,10,NULL,1),(72,7,'I72',NULL,NULL,300,NULL,NULL,10,NULL,1),"
             "(73,7,'I73',NULL,NULL,NULL,700,NULL,10,NULL,1),(74,7,'I74',NULL,NULL,NULL,NULL,{J},10,"
             "'<group>GP1</group>',1),(75,7,'I75',501,NULL,NULL,NULL,NULL,10,NULL,1),"
             "(76,7,'I76',NULL,NULL,NULL,NULL,{J},10,'<composite>CP1</composite>',1)");
        // Type chooses the kind of page and target whose page it is. For type 1, target 0 gives
        // the page of the item's own subject, family or ticket (700, 706, 710) and target 2 that
        // of a folder (701, 708).
        const struct {
            int id, item, type, target;
            const char* templateCode;
            const char* options;
        } components[] = {
                {700, 70, 1, 0, "PackA", nullptr},        {701, 70, 1, 2, "PA", nullptr},
                {702, 70, 1, 5, "PackA", nullptr},        {703, 70, 1, 3, "PackA", nullptr},
                {704, 70, 1, 0, "Nope", nullptr},         {705, 70, 1, 0, nullptr, nullptr},
                {706, 71, 1, 0, "PackA", nullptr},        {707, 71, 1, 2, "PackA", nullptr},
                {708, 72, 1, 2, "PackA", nullptr},        {709, 72, 1, 5, "PackA", nullptr},
                {710, 73, 1, 0, "PackA", nullptr},        {711, 74, 3, 0, nullptr, "Version=Late"},
                {712, 74, 0, 0, nullptr, nullptr},        {713, 74, 6, 0, nullptr, nullptr},
                {714, 75, 4, 0, nullptr, nullptr},        {715, 75, 1, 2, "PackA", nullptr},
                {716, 76, 2, 0, nullptr, "Version=Late"}, {717, 76, 4, 0, nullptr, nullptr},
                {718, 76, 5, 0, nullptr, nullptr},
        };
        for (const auto& c : components) {
            // One number serves as component, product, key and code, so component 701 has product
            // 701 with the code C701.
            const QByteArray id = QByteArray::number(c.id);
            Exec("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type,Target) VALUES (" + id + ",'K" + id +
                 "','C" + id + "','Product " + id + "'," + QByteArray::number(c.type) + "," +
                 QByteArray::number(c.target) + ")");
            // A null pointer in the table becomes SQL NULL, not an empty text, so 705 has no
            // template code at all.
            Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,ProductOptions,TemplateCode,"
                 "Copies,Status) VALUES (" +
                 id + "," + QByteArray::number(c.item) + "," + id + "," +
                 (c.options ? "'" + QByteArray(c.options) + "'" : QByteArray("NULL")) + "," +
                 (c.templateCode ? "'" + QByteArray(c.templateCode) + "'" : QByteArray("NULL")) + ",1,1)");
        }
        // Component 714 has the same type as 717 but gets no image row, so its page fails.
        Exec("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID) VALUES (717,1,750),(718,1,750)");
        engine = std::make_unique<CQuenvar>(connection);
    }
    void TearDown() override {
        engine.reset();
        SearchLists::SetWorkstationFolders(SearchKind::Templates, savedFolders);
    }

    // The class of the built page, or the failure's text.
    QString Built(const QString& key) {
        QString error;
        const std::shared_ptr<CPage> page = engine->GetComponentPage(key, &error);
        // A failure has to bring both a text and an error page. A success has to be a
        // ComponentPage around the real page, whose class is named below.
        if (!error.isEmpty()) {
            EXPECT_NE(dynamic_cast<ComponentErrorPage*>(page.get()), nullptr);
            return error;
        }
        auto* wrapper = dynamic_cast<ComponentPage*>(page.get());
        if (!wrapper)
            return QStringLiteral("no wrapper");
        CPage* inner = &wrapper->Wrapped();
        // The first cast that fits names the page, so a class derived from another one in this
        // chain has to be asked before its base.
        if (dynamic_cast<CPackPageItem*>(inner))
            return QStringLiteral("item");
        if (dynamic_cast<CPackPageFamily*>(inner))
            return QStringLiteral("family");
        if (dynamic_cast<CPackPageFolder*>(inner))
            return QStringLiteral("folder");
        if (dynamic_cast<CPackPageImage*>(inner))
            return QStringLiteral("image pack");
        if (dynamic_cast<CGroupPage*>(inner))
            return QStringLiteral("group");
        if (dynamic_cast<CPackPage*>(inner))
            return QStringLiteral("facade");
        if (dynamic_cast<CCompositePage*>(inner))
            return QStringLiteral("composite");
        if (dynamic_cast<CRetouchingPage*>(inner))
            return QStringLiteral("retouching");
        if (dynamic_cast<CImagePage*>(inner))
            return QStringLiteral("image");
        return QStringLiteral("other");
    }

    QTemporaryDir templates;
    QStringList savedFolders;
    std::unique_ptr<CQuenvar> engine;
};

TEST_F(ComponentPageDb, EachProductTypeAndTarget) {
    // Item 71 stands for a family, so target 0 gives its page and target 2 is refused; item 72
    // stands for a folder, so target 2 works and 5 is refused. Component 703 fails on target 3
    // although its template exists. Types 0 and 6 (712, 713) give no page. A key that is not a
    // number fails with the same text as 999, which no row has.
    const struct {
        const char* key;
        QString built;
    } cases[] = {
            {"700", "item"},
            {"701", "facade"},                // the template found by its code; the subject's home folder
            {"702", "Unable to create page"}, // subject 500 has no family of its own
            {"703", "Invalid product target"},
            {"704", "Template 'Nope' not found"},
            {"705", "Empty template name"},
            {"706", "family"},
            {"707", "Product is not family target"},
            {"708", "folder"},
            {"709", "Product is not folder target"},
            {"710", "image pack"}, // ticket only: the job through the ticket
            {"711", "group"},
            {"712", "Unable to create page"},
            {"713", "Unable to create page"},
            {"714", "Unable to find image"},
            {"715", "Unable to create page"}, // subject 501 has no home folder
            {"716", "composite"},
            {"717", "image"},
            {"718", "retouching"},
            {"1 OR 1=1", "Unable to LoadForComponent()"},
            {"999", "Unable to LoadForComponent()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Built(c.key), c.built) << c.key;
}

// The tree and the job stay as they were loaded; what another workstation
// removed since fails all the same.
TEST_F(ComponentPageDb, WhatWasRemovedSinceTheTreeWasLoadedFails) {
    QuenvarOrderTree tree;
    QuenvarDetailColumns(connection).LoadOrders("Orders.OrderID=7", true, QuenvarNotesFilter(), tree);
    engine->ReplaceTree(tree);
    // Both keys are asked once before the rows go, so the later answers show the effect of the
    // deletions and not of a first load.
    ASSERT_EQ(Built("700"), "item");
    ASSERT_EQ(Built("714"), "Unable to find image");
    Exec("DELETE FROM OrderItems WHERE OrderItemID=70");
    Exec("DELETE FROM Subjects WHERE SubjectID=501");
    // Only success is ruled out here; the text of the failure is left open.
    EXPECT_NE(Built("700"), "item");
    // Item 75 has no JobID and reached its job through subject 501. With the subject gone the
    // failure comes a step earlier, at the job instead of the image.
    EXPECT_EQ(Built("714"), "Unable to find job-id");
    EXPECT_EQ(Built("706"), "family"); // the rest of the order as before
}

TEST_F(ComponentPageDb, CaptionsNumberWithinTheOrder) {
    QuenvarOrderTree tree;
    QuenvarDetailColumns(connection).LoadOrders("Orders.OrderID=7", true, QuenvarNotesFilter(), tree);
    // Index counts from 0 and the caption from 1, so component 701, second in its order, is shown
    // as 2.
    ASSERT_EQ(tree.components.at("701").Index, 1);
    engine->ReplaceTree(tree);
    const std::shared_ptr<CPage> second = engine->GetComponentPage("701");
    EXPECT_TRUE(second->GetCaption().startsWith("2 - ")) << second->GetCaption().toStdString();
    EXPECT_TRUE(second->GetTitle().startsWith("2 - "));
    // Everything else is the wrapped page's.
    CPage& wrapped = dynamic_cast<ComponentPage&>(*second).Wrapped();
    // Target 2 makes the owner the home folder of subject 500, not the subject.
    EXPECT_EQ(second->GetOwner(), ObjectRef(ObjectKindFolder, QStringLiteral("300")));
    EXPECT_EQ(second->GetHash(), wrapped.GetHash());
    // The design goes by its file name, although the component asked for it by the key PA.
    EXPECT_EQ(second->GetDesignName(), QStringLiteral("PackA"));
    EXPECT_EQ(second->GetSizeCode(), wrapped.GetSizeCode());
    EXPECT_EQ(second->GetPageTypes(), std::set<int>{PageTypePackage});

    // Without a tree (as delivery asks), the component stands first.
    ComponentPages alone(connection);
    EXPECT_TRUE(alone.Get("701")->GetCaption().startsWith("1 - "));

    // The product fields come from the component's source.
    VARIANT value;
    const QString object = QStringLiteral("PRODUCT");
    // Object and field name together pick the value; SetUp gave product 701 the code C701.
    ASSERT_TRUE(second->GetValue(&object, QStringLiteral("ProductCode"), 0, value, FieldKindText));
    EXPECT_EQ(QString(value.bstrVal), "C701");
    EXPECT_FALSE(second->GetValue(&object, QStringLiteral("productcode"), 0, value, FieldKindHolder));
}

// Component 713 has type 6, for which no page is built. The caller still gets a page object, valid
// but one inch square and without image or caption, so a failure does not come back as null.
TEST_F(ComponentPageDb, TheErrorPage) {
    QString error;
    const std::shared_ptr<CPage> page = engine->GetComponentPage("713", &error);
    EXPECT_TRUE(page->IsValid());
    EXPECT_EQ(page->GetImage(PageImageNormal), nullptr);
    const pmvImage::MeasuredSize size = page->GetPageSize();
    EXPECT_EQ(size.units, pmvImage::UnitsInch);
    EXPECT_EQ(size.width, 1.0);
    EXPECT_EQ(size.height, 1.0);
    EXPECT_TRUE(page->GetCaption().isEmpty());
    // Without a text asked for, the page alone.
    EXPECT_NE(dynamic_cast<ComponentErrorPage*>(engine->GetComponentPage("713").get()), nullptr);
}

// A key present in two jobs resolves to the item's job's page; a key only
// another job has counts as not found and the subject's page is taken.
TEST_F(ComponentPageDb, CompositeAndGroupKeysWithinTheJob) {
    // The second job's CP1 gets ID 81, below the 82 of the fixture's job, so a look-up by key
    // alone could meet the wrong row first.
    const int other = InsertJob(QStringLiteral("Job B"), QStringLiteral("JOBB2345"));
    const QByteArray otherId = QByteArray::number(other);
    Exec("INSERT INTO CompositePages (CompositePageID,CompositePageKey,JobID) VALUES (81,'CP1'," + otherId +
         "),(83,'ONLYB'," + otherId + ")");
    Exec("INSERT INTO GroupPages (GroupPageID,GroupPageKey,JobID,FolderID) VALUES (91,'GB'," + otherId + ",NULL)");
    CTheDocumentSQL job(connection, nullptr);
    ASSERT_TRUE(job.Jobs().OpenJob(jobId, 0));
    // The first member is the ID of the page found, as text. ONLYB and GB exist in Job B alone,
    // and with the other arguments empty there is nothing to fall back on, so it stays empty.
    EXPECT_EQ(ComponentPages::ResolveCompositePage(job, "", "", "CP1", {}).first, "82");
    EXPECT_EQ(ComponentPages::ResolveCompositePage(job, "", "", "ONLYB", {}).first, "");
    EXPECT_EQ(ComponentPages::ResolveGroupPage(job, "", "", "GP1", {}).first, "90");
    EXPECT_EQ(ComponentPages::ResolveGroupPage(job, "", "", "GB", {}).first, "");
}

} // namespace

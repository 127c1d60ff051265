// The image matches and the page cache: a family or folder page shows its
// image only while the image is matched to its object, so a cached page,
// asked for or read ahead, is read again after a match of its object
// changed.
#include "document/images/ImageOps.h"
#include "document/queues/tests/db/QueueWriteFixture.h"

#include <functional>

namespace {

class MatchPageCacheDb : public QueueWriteFixture {
protected:
    void SetUp() override {
        QueueWriteFixture::SetUp();
        Exec("INSERT INTO Images (ImageID,JobID,Type,Number,ImageKey) VALUES (90,{J},-2,1,'IMG90'),"
             "(91,{J},-2,2,'IMG91')");
        // A family-images product: the family page shows only an image
        // matched to the family.
        Exec("INSERT INTO Products (ProductID,ProductKey,Code,Target) VALUES (22,'PR22','FAM',5)");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID) VALUES (35,13,22)");
        Exec("INSERT INTO PackPages (PackPageID,JobID,QueueID,OrderComponentID) VALUES (80,{J},NULL,35),"
             "(81,{J},NULL,NULL)");
        Exec("INSERT INTO PackPageFamilies (PackPageID,IsDefault,FamilyID,ImageID) VALUES (80,1,500,90)");
        // A folder page without an order shows only an image matched to the
        // folder.
        Exec("INSERT INTO PackPageFolders (PackPageID,IsDefault,FolderID,ImageID) VALUES (81,1,300,91)");
    }

    // Loads the pages found in the default queue with the first of them, so
    // that the family and folder pages are cached, read ahead or asked for.
    void CacheFoundPages() {
        const IdList found = backend->Queues().FindQueuePages(QString());
        ASSERT_TRUE(found.contains("80") && found.contains("81"));
        backend->Queues().GetQueuePage(found.first());
        const int executions = Executions();
        backend->Queues().GetQueuePage("80");
        backend->Queues().GetQueuePage("81");
        ASSERT_EQ(Executions(), executions);
    }
};

TEST_F(MatchPageCacheDb, AChangedMatchReachesTheCachedFamilyAndFolderPages) {
    ImageOps& images = backend->Images();
    struct Step {
        const char* write;
        std::function<void()> run;
        QString familyImage;
        QString folderImage;
    };
    const Step steps[] = {
            {"match with the family", [&] { images.Matching().MatchWithFamily("90", "500"); }, "90", ""},
            {"match with the folder", [&] { images.Matching().MatchWithFolder("91", "300"); }, "90", "91"},
            {"move to the folder", [&] { images.Matching().MatchWithFolder("90", "300"); }, "", "91"},
            {"match by position", [&] { images.Matching().MatchFamilyAt(1, "500"); }, "90", "91"},
            {"unmatch", [&] { images.Matching().Unmatch("91"); }, "90", ""},
            {"delete the image", [&] { images.RemoveImage("90"); }, "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.write);
        CacheFoundPages();
        step.run();
        EXPECT_EQ(backend->Queues().GetQueuePage("80").ImageId, step.familyImage);
        EXPECT_EQ(backend->Queues().GetQueuePage("81").ImageId, step.folderImage);
        ExpectCachedEqualsFresh("80");
        ExpectCachedEqualsFresh("81");
    }
}

} // namespace

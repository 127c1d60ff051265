// Poses and folder links on the real server: an image's poses and the job's
// poses by object kind, the images linked to a folder (or to none), the
// folder an image answers after each read, and own images.
#include "document/tests/db/JobFixture.h"

#include "base/sql/Value.h"

namespace {

class ImageLinksDb : public JobFixture {
protected:
    ImageLinksDb() : JobFixture(QStringLiteral("imagelinks")) {}

    QByteArray Insert(const QByteArray& statement) {
        connection->Execute(statement);
        return Scalar("SELECT LAST_INSERT_ID()").ToAnsi();
    }
    QByteArray Image(int number) {
        return Insert("INSERT INTO Images (JobID,Type,Number,ImageKey) VALUES (" + QByteArray::number(jobId) + ",-1," +
                      QByteArray::number(number) + ",RandomUserKey())");
    }
    QByteArray Folder() {
        return Insert("INSERT INTO Folders (JobID,FolderKey) VALUES (" + QByteArray::number(jobId) +
                      ",RandomUserKey())");
    }
};

TEST_F(ImageLinksDb, PosesOfImagesAndOfTheJobsObjects) {
    const QByteArray image = Image(1), other = Image(2);
    const QByteArray subject =
            Insert("INSERT INTO Subjects (JobID,SubjectKey) VALUES (" + QByteArray::number(jobId) + ",'S1')");
    connection->Execute("INSERT INTO ImagePoses (ImageID,SubjectID,Pose) VALUES (" + image + "," + subject +
                        ",'Side'),(" + image + "," + subject + ",'2'),(" + image + ",NULL,'10')");
    EXPECT_EQ(backend->Images().Edits().GetImagePoses(image), (PoseSet{"2", "10", "Side"}));
    EXPECT_TRUE(backend->Images().Edits().GetImagePoses(other).empty());
    EXPECT_EQ(backend->Images().Edits().GetJobSubjectPoses(), (PoseSet{"2", "Side"}));
    EXPECT_TRUE(backend->Images().Edits().GetJobFamilyPoses().empty());
    // One row per object and pose: the same pose on another image of the
    // subject is refused by the unique key.
    EXPECT_ANY_THROW(connection->Execute("INSERT INTO ImagePoses (ImageID,SubjectID,Pose) VALUES (" + other + "," +
                                         subject + ",'side')"));
}

TEST_F(ImageLinksDb, FolderLinksAndOwnImages) {
    const QByteArray first = Folder(), second = Folder();
    const QByteArray a = Image(1), b = Image(2), loose = Image(3);
    connection->Execute("INSERT INTO FolderImages (ImageID,FolderID,IsOwn) VALUES (" + a + "," + first + ",1),(" + b +
                        "," + first + ",0)");
    EXPECT_EQ(backend->Images().Edits().GetFolderLinkedImages(first), (IdList{a, b}));
    EXPECT_EQ(backend->Images().Edits().GetFolderLinkedImages(QString()), IdList{loose});
    EXPECT_TRUE(backend->Images().Edits().GetFolderLinkedImages(second).isEmpty());
    EXPECT_EQ(backend->Images().Edits().GetImageFolder(b), QString(first));
    EXPECT_EQ(backend->Images().Edits().GetFolderOwnImage(first), QString(a));
    EXPECT_TRUE(backend->Images().Edits().IsFolderOwnImage(a));
    EXPECT_FALSE(backend->Images().Edits().IsFolderOwnImage(b));
    EXPECT_FALSE(backend->Images().Edits().HasFolderOwnImage(second));

    // An empty folder is remembered: a row added behind the store's back is
    // not seen until the reset.
    connection->Execute("UPDATE FolderImages SET FolderID=" + second + " WHERE ImageID=" + b);
    EXPECT_TRUE(backend->Images().Edits().GetFolderLinkedImages(second).isEmpty());
    backend->Jobs().ResetJobState();
    EXPECT_EQ(backend->Images().Edits().GetFolderLinkedImages(second), IdList{b});
    EXPECT_EQ(backend->Images().Edits().GetImageFolder(b), QString(second));

    // Removing a folder drops its links from the caches (the rows go with it).
    backend->Folders().RemoveFolder(second);
    EXPECT_EQ(backend->Images().Edits().GetImageFolder(b), QString());
    EXPECT_EQ(backend->Images().Edits().GetFolderLinkedImages(QString()), (IdList{b, loose}));
}

} // namespace

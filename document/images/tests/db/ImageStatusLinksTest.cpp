// Image status marks, links to masks, backgrounds, folders and poses, the
// primary image, and deleting images on the real server.
#include "document/tests/db/JobFixture.h"

#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"

#include <stdexcept>

namespace {

// The helpers write rows by plain SQL, past the backend, so its caches learn of them only through
// a later read. Tests that need a cache filled or still empty depend on when that first read
// happens.
class ImageStatusDb : public JobFixture {
protected:
    ImageStatusDb() : JobFixture(QStringLiteral("imagestatus")) {}

    // Meant for a statement that inserts one row: after several rows LAST_INSERT_ID() answers the
    // ID of the first. The two statements must stay together on the same connection.
    QByteArray Insert(const QByteArray& statement) {
        connection->Execute(statement);
        return Scalar("SELECT LAST_INSERT_ID()").ToAnsi();
    }
    // The number is written as given, with nothing here to keep a type's numbers in sequence.
    // Callers count up from 1, which the tests of numbering and of deletion rely on.
    QString Image(int number, int type = -1) {
        return QString::fromLatin1(Insert("INSERT INTO Images (JobID,Type,Number,ImageKey) VALUES (" +
                                          QByteArray::number(jobId) + "," + QByteArray::number(type) + "," +
                                          QByteArray::number(number) + ",RandomUserKey())"));
    }
    // The key is filled in by a function on the server; the tests use the returned row ID and not
    // that key.
    QString Folder() {
        return QString::fromLatin1(Insert("INSERT INTO Folders (JobID,FolderKey) VALUES (" + QByteArray::number(jobId) +
                                          ",RandomUserKey())"));
    }
    QString Subject() {
        return QString::fromLatin1(Insert("INSERT INTO Subjects (JobID,SubjectKey) VALUES (" +
                                          QByteArray::number(jobId) + ",RandomUserKey())"));
    }
    QString Family() {
        return QString::fromLatin1(Insert("INSERT INTO Families (JobID,FamilyKey) VALUES (" +
                                          QByteArray::number(jobId) + ",RandomUserKey())"));
    }
    // Reads the server's value past the caches, to be set beside what the backend answers. The
    // column name goes into the statement unquoted.
    int Column(const char* column, const QString& image) {
        return Scalar(QByteArray("SELECT ") + column + " FROM Images WHERE ImageID=" + image.toLatin1()).ToInt();
    }
};

// The server's own count of UPDATE statements in this session shows whether a setter wrote.
// Setting the same mark twice must cost one update and raise one event.
TEST_F(ImageStatusDb, SettersWriteOnlyAChangeAndRaiseOneStatusEvent) {
    // Takes number 1, so that the image under test has number 2 and the number carried by the
    // event can be told from the first image's.
    Image(1);
    const QString image = Image(2);
    int number = 0;
    events.onEvent = [&](Event* event) {
        if (auto* status = dynamic_cast<ImageStatusEvent*>(event))
            number = status->number;
    };
    const int before = SessionCounter("Com_update");
    backend->Images().SetImageOff(image, true);
    backend->Images().SetImageOff(image, true);
    EXPECT_EQ(SessionCounter("Com_update"), before + 1);
    EXPECT_EQ(events.Count("ImageStatusEvent"), 1);
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(backend->Images().IsImageOff(image));
    EXPECT_EQ(Column("IsOff", image), 1);

    backend->Images().SetImageTagged(image, true);
    // Sets up the state for the exclusive choice below: both preferences share one column, so the
    // second replaces the first, while the off and tagged marks have to survive.
    backend->Images().SetImagePreference1(image);
    events.Clear();
    backend->Images().SetImagePreference2(image);
    EXPECT_EQ(Column("Preference", image), 2);
    EXPECT_EQ(events.Count("ImageStatusEvent"), 1);
    EXPECT_TRUE(backend->Images().IsImagePreference2(image));
    EXPECT_FALSE(backend->Images().IsImagePreference1(image));
    EXPECT_TRUE(backend->Images().IsImageOff(image));
    EXPECT_TRUE(backend->Images().IsImageTagged(image));

    backend->Images().SetImageInLab(image, false);
    EXPECT_EQ(Column("IsInLab", image), 0);
    EXPECT_FALSE(backend->Images().IsImageInLab(image));
    // A new backend has only the rows to go by, so equal flags mean that the cached marks and the
    // stored ones did not drift apart.
    EXPECT_EQ(FreshBackend()->Images().Records().GetImageInfo(image).Flags,
              backend->Images().Records().GetImageInfo(image).Flags);
}

// With two images the valid numbers are 1 and 2; 0, negative numbers and count + 1 are refused.
TEST_F(ImageStatusDb, NumbersAndExistence) {
    const QString first = Image(1);
    Image(2);
    const struct {
        int number;
        bool valid;
    } cases[] = {{0, false}, {-1, false}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(backend->Images().IsValidImageNumber(c.number, -1), c.valid) << c.number;
    EXPECT_TRUE(backend->Images().Records().IsImage(first));
    EXPECT_FALSE(backend->Images().Records().IsImage(QStringLiteral("999999")));
    // The row has neither a file name nor stored bitmaps, so it exists as an image and still has
    // no picture.
    EXPECT_FALSE(backend->Images().HasImageFile(first));
    EXPECT_TRUE(backend->Images().HasNoPicture(first));

    // A setter on a missing row still marks the default record and says so.
    backend->Images().SetImageTagged(QStringLiteral("999999"), true);
    EXPECT_TRUE(backend->Images().IsImageTagged(QStringLiteral("999999")));
    EXPECT_EQ(events.Count("ImageStatusEvent"), 1);
}

TEST_F(ImageStatusDb, MaskAndBackgroundLinksAndSwitches) {
    const QString image = Image(1);
    // The linked IDs are mere numbers with no image behind them, as these columns accept any. They
    // are written before the record is first read; a later write past the backend could be hidden
    // by its cache.
    connection->Execute("UPDATE Images SET MaskID=7,BackgroundID=8 WHERE ImageID=" + image.toLatin1());
    EXPECT_EQ(backend->Images().Records().GetImageMask(image), QStringLiteral("7"));
    backend->Images().ClearImageMask(image);
    EXPECT_TRUE(Scalar("SELECT MaskID FROM Images WHERE ImageID=" + image.toLatin1()).IsNull());
    EXPECT_EQ(backend->Images().Records().GetImageMask(image), QString());
    EXPECT_EQ(events.Count("ImageChangedEvent"), 1);
    backend->Images().SetImageBackground(image, QStringLiteral("9"));
    EXPECT_EQ(backend->Images().Records().GetImageBackground(image), QStringLiteral("9"));
    // A null string removes the link and has to arrive as NULL in the column, not as an empty text
    // or 0.
    backend->Images().SetImageBackground(image, QString());
    EXPECT_TRUE(Scalar("SELECT BackgroundID FROM Images WHERE ImageID=" + image.toLatin1()).IsNull());

    events.Clear();
    // Counted anew because the link setters above have issued updates of their own. The repeated
    // switch must add neither an update nor an event.
    const int before = SessionCounter("Com_update");
    backend->Images().SetImageMaskOn(image, true);
    backend->Images().SetImageMaskOn(image, true);
    EXPECT_EQ(SessionCounter("Com_update"), before + 1);
    EXPECT_EQ(events.Count("ImageChangedEvent"), 1);
    EXPECT_TRUE(backend->Images().IsImageMaskOn(image));
    backend->Images().SetImageBackgroundOn(image, true);
    EXPECT_EQ(Column("BackgroundOn", image), 1);
    EXPECT_TRUE(backend->Images().IsImageBackgroundOn(image));
}

TEST_F(ImageStatusDb, FolderLinksAndOwnImages) {
    const QString first = Folder(), second = Folder();
    const QString a = Image(1), b = Image(2);
    // No link exists yet, so making the image the folder's own has to create the link as well as
    // the mark.
    backend->Images().SetFolderOwnImage(first, a);
    EXPECT_EQ(backend->Images().Edits().GetFolderOwnImage(first), a);
    EXPECT_EQ(backend->Images().Edits().GetImageFolder(a), first);
    EXPECT_EQ(backend->Images().Edits().GetFolderLinkedImages(first), IdList{a});

    // Moving the own image elsewhere clears its mark.
    backend->Images().SetImageFolder(a, second);
    // An own mark belongs to the folder it was given in. If it moved along with the link, the
    // second folder would gain an own image that nobody chose.
    EXPECT_EQ(Scalar("SELECT IsOwn FROM FolderImages WHERE ImageID=" + a.toLatin1()).ToInt(), 0);
    EXPECT_EQ(backend->Images().Edits().GetFolderOwnImage(first), QString());
    EXPECT_TRUE(backend->Images().Edits().GetFolderLinkedImages(first).isEmpty());
    EXPECT_TRUE(backend->Images().IsImageInFolder(a));

    // The second folder now holds both images, a as a plain link and b as its own.
    backend->Images().SetFolderOwnImage(second, b);
    events.Clear();
    QStringList payloads;
    events.onEvent = [&](Event* event) {
        if (auto* own = dynamic_cast<ImageForFolderEvent*>(event))
            payloads << QStringLiteral("own %1 %2").arg(own->folderKey, own->reference);
        if (auto* folder = dynamic_cast<ImageFolderEvent*>(event))
            payloads << QStringLiteral("folder %1 %2").arg(folder->reference, folder->folderKey);
    };
    // Taking the own image away is told in three steps: the image that loses the mark, the folder
    // change with an empty reference, and the folder with no own image. The empty reference is why
    // the expected texts hold a double space and a trailing one.
    backend->Images().SetFolderOwnImage(second, QString());
    EXPECT_EQ(payloads, (QStringList{"own " + second + " " + b, "folder  " + second, "own " + second + " "}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM FolderImages WHERE IsOwn!=0"), 0);
    // Confirms from the rows that the mark is gone and not just dropped from this backend's cache.
    EXPECT_EQ(FreshBackend()->Images().Edits().GetFolderOwnImage(second), QString());
}

TEST_F(ImageStatusDb, TheFirstFolderLookUpReadsTheJobsAndARemovedFolderIsForgotten) {
    const QString first = Folder(), second = Folder();
    const QString a = Image(1), b = Image(2), c = Image(3), loose = Image(4);
    connection->Execute("INSERT INTO FolderImages (FolderID,ImageID) VALUES (" + first.toLatin1() + "," + a.toLatin1() +
                        "),(" + first.toLatin1() + "," + b.toLatin1() + "),(" + second.toLatin1() + "," + c.toLatin1() +
                        ")");

    // Counts prepared statements executed in this session. The four look-ups below may cost one
    // together: the first reads the links of the job, and the others, even for the image without a
    // folder, are answered from memory.
    const int before = SessionCounter("Com_stmt_execute");
    const struct {
        QString image;
        QString folder;
    } cases[] = {{a, first}, {b, first}, {c, second}, {loose, QString()}};
    for (const auto& k : cases)
        EXPECT_EQ(backend->Images().Edits().GetImageFolder(k.image), k.folder) << k.image.toStdString();
    EXPECT_EQ(SessionCounter("Com_stmt_execute") - before, 1);

    backend->Images().SetImageFolder(loose, second);
    EXPECT_EQ(backend->Images().Edits().GetImageFolder(loose), second);
    backend->Folders().RemoveFolder(first);
    EXPECT_EQ(backend->Images().Edits().GetImageFolder(b), QString()) << "its link went with the folder";
    // This image and its link come after the job's links were read, and were added past the
    // backend. An image unknown to that read must be looked up separately instead of being taken
    // for one without a folder.
    const QString later = Image(5);
    connection->Execute("INSERT INTO FolderImages (FolderID,ImageID) VALUES (" + second.toLatin1() + "," +
                        later.toLatin1() + ")");
    EXPECT_EQ(backend->Images().Edits().GetImageFolder(later), second) << "read by itself";
}

// The folder's mark has to pass from one image to another as a unit. If setting the new one fails,
// the old image must still be marked in the row and in the cache, and no event may say otherwise.
TEST_F(ImageStatusDb, AFailedOwnImageWriteRollsBackAndIsRaised) {
    const QString folder = Folder();
    const QString a = Image(1), b = Image(2);
    backend->Images().SetFolderOwnImage(folder, a);
    // Links b beforehand, so that marking it touches an existing row, which is what the trigger
    // watches.
    backend->Images().SetImageFolder(b, folder);
    events.Clear();
    // Lets an update through that takes a mark off and refuses one that sets it, so a mark already
    // cleared can come back only by a rollback.
    connection->Execute("CREATE TRIGGER FailOwn BEFORE UPDATE ON FolderImages FOR EACH ROW BEGIN IF NEW.IsOwn=1 THEN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END");
    EXPECT_ANY_THROW(backend->Images().SetFolderOwnImage(folder, b));
    EXPECT_EQ(backend->Images().Edits().GetFolderOwnImage(folder), a);
    EXPECT_EQ(Scalar("SELECT IsOwn FROM FolderImages WHERE ImageID=" + a.toLatin1()).ToInt(), 1);
    EXPECT_EQ(events.Count("ImageForFolderEvent"), 0);
}

// A pose row names one kind of object and leaves the other two columns NULL. The kind follows from
// the image's match, so an image has to be matched before it can take a pose.
TEST_F(ImageStatusDb, PosesKeepTheObjectsIdAndClearTheOthers) {
    const QString family = Family(), subject = Subject();
    const QString image = Image(1, -2), other = Image(2, -2);
    backend->Images().Matching().MatchWithFamily(image, family);
    backend->Images().SetImagePose(image, QStringLiteral("Smile"));
    // The same pose again must neither fail on the unique key nor change the row.
    backend->Images().SetImagePose(image, QStringLiteral("Smile"));
    auto row =
            connection->Execute("SELECT FamilyID,SubjectID,FolderID FROM ImagePoses WHERE ImageID=" + image.toLatin1());
    ASSERT_TRUE(row->Next());
    sql::Value value;
    EXPECT_TRUE(row->Get(0, &value) && value.ToQString() == family);
    // Get answers false for NULL, so these two lines check that the subject and folder columns are
    // empty.
    EXPECT_FALSE(row->Get(1, &value));
    EXPECT_FALSE(row->Get(2, &value));
    EXPECT_EQ(backend->Images().Edits().GetJobFamilyPoses(), PoseSet{"Smile"});

    // The pose of a subject moves to the other image; the first one hears it first.
    backend->Images().Matching().MatchWithSubject(image, subject);
    // Both images now belong to one subject, and a subject can have a given pose on one image
    // only. Setting it on the second therefore has to take it from the first.
    backend->Images().Matching().MatchWithSubject(other, subject);
    backend->Images().SetImagePose(image, QStringLiteral("Side"));
    events.Clear();
    QStringList changed;
    events.onEvent = [&](Event* event) {
        if (auto* match = dynamic_cast<MatchChangedEvent*>(event))
            changed << match->reference;
    };
    backend->Images().SetImagePose(other, QStringLiteral("Side"));
    // Two events for one call: the image that lost the pose comes before the one that gained it,
    // so that a listener does not see both with it.
    EXPECT_EQ(changed, (QStringList{image, other}));
    EXPECT_EQ(backend->Images().Edits().GetImagePoses(other), PoseSet{"Side"});

    // Unmatched or empty: nothing.
    const QString loose = Image(3, -2);
    backend->Images().SetImagePose(loose, QStringLiteral("Side"));
    backend->Images().SetImagePose(other, QString());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImagePoses WHERE ImageID=" + loose.toLatin1()), 0);

    backend->Images().RemoveImagePoses(other);
    EXPECT_TRUE(backend->Images().Edits().GetImagePoses(other).empty());
}

// Choosing b has to clear the mark on a, as both are matched with the same subject. The count in
// the table guards against a mark that was cleared in the cache alone.
TEST_F(ImageStatusDb, APrimaryImageIsTheOnlyPrimaryOfItsObject) {
    const QString subject = Subject();
    const QString a = Image(1, -2), b = Image(2, -2);
    backend->Images().Matching().MatchWithSubject(a, subject);
    backend->Images().Matching().MatchWithSubject(b, subject);
    backend->Images().SetPrimaryImage(a);
    backend->Images().SetPrimaryImage(b);
    EXPECT_FALSE(backend->Images().Matching().IsMatchPrimary(a));
    EXPECT_TRUE(backend->Images().Matching().IsMatchPrimary(b));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageMatches WHERE IsPrimary!=0"), 1);
}

// ---- Deleting -----------------------------------------------------------------------------------

TEST_F(ImageStatusDb, DeletingTheSecondOfThreeLeavesNoTraceAnywhere) {
    // The image to delete stands between two others, so the test sees both a neighbour that keeps
    // its number and one that has to move up.
    const QString subject = Subject(), folder = Folder();
    const QString first = Image(1, -2), second = Image(2, -2), third = Image(3, -2);
    backend->Images().Matching().MatchWithSubject(second, subject);
    backend->Images().SetFolderOwnImage(folder, second);
    backend->Images().SetImagePose(second, QStringLiteral("Smile"));
    backend->Images().RecordImageRetouch(second);
    const QByteArray id = second.toLatin1();
    // One bare row in each table that hangs on the image, so that the counts at the end of the
    // test have something to lose.
    for (const char* table :
         {"ImageBitmaps", "ImageMasks", "ImageDetails", "ImageMarks", "ImageChromaKeys", "ImageFaceControls"})
        connection->Execute(QByteArray("INSERT INTO ") + table + " (ImageID) VALUES (" + id + ")");
    connection->Execute("INSERT INTO ImageExtras (ImageID,FieldName,TextValue) VALUES (" + id + ",'Note','x')");
    connection->Execute("INSERT INTO ImageFaces (ImageID,FaceIndex) VALUES (" + id + ",0)");
    connection->Execute("INSERT INTO ImageViewSets (JobID,Code) VALUES (" + QByteArray::number(jobId) + ",'Wide')");
    // LAST_INSERT_ID() here is the view set inserted by the statement just above; another insert
    // between the two would link the view to the wrong row.
    connection->Execute("INSERT INTO ImageViews (ImageID,ImageViewID) VALUES (" + id + ",LAST_INSERT_ID())");
    const QString groupPage = backend->GroupPages().AddGroupPage(QString(), {}, GroupPageVersions(), {},
                                                                 {{first, "a"}, {second, "b"}, {third, "c"}});
    // Every cache knows the image.
    EXPECT_EQ(backend->Images().Matching().GetSubjectMatchedImages(subject), IdList{second});
    // These reads are made for their side effect of loading the caches. Without them the answers
    // after the deletion would come fresh from the server and prove nothing about stale entries.
    backend->Images().Records().GetImageInfo(second);
    backend->Images().Records().GetImageMask(second);
    backend->Images().Records().GetImageBackground(second);
    backend->Images().Edits().GetImagePoses(second);
    backend->Images().Edits().GetFolderLinkedImages(folder);
    EXPECT_EQ(backend->GroupPages().GetGroupPagesWithImage(second), IdList{groupPage});
    // Leaves an edit waiting to be written. Deleting the image has to discard it, or it would be
    // written later for a row that is gone.
    backend->Images().Edits().SetImageCropScale(second, ImageCropScale{0.1, 0.1, 1.0}, QString());
    ASSERT_EQ(backend->Images().Edits().PendingImageEditCount(), 1);

    events.Clear();
    QStringList numbered;
    events.onEvent = [&](Event* event) {
        // Matches by base class, so it picks up both the removing and the removed event, while the
        // match event is listed by name without a number.
        if (auto* image = dynamic_cast<ImageEvent*>(event))
            numbered << QStringLiteral("%1 %2").arg(EventClassName(*event)).arg(image->number);
        if (dynamic_cast<MatchRemovedEvent*>(event))
            numbered << QStringLiteral("MatchRemovedEvent");
    };
    backend->Images().RemoveImage(second);
    // The first event comes while the image is still in place, the last after it has gone. Both
    // carry its old number 2, which can no longer be looked up by then.
    EXPECT_EQ(numbered, (QStringList{"ImageRemovingEvent 2", "MatchRemovedEvent", "ImageRemovedEvent 2"}));
    EXPECT_EQ(backend->Images().Records().GetImageKeys(-2), (IdList{first, third}));
    // The gap is closed at once: the third image moves from number 3 to 2.
    EXPECT_EQ(backend->Images().Records().GetImageNumber(third), 2);
    EXPECT_TRUE(backend->Images().Matching().GetSubjectMatchedImages(subject).isEmpty());
    EXPECT_TRUE(backend->Images().Edits().GetFolderLinkedImages(folder).isEmpty());
    EXPECT_EQ(backend->Images().Edits().GetFolderOwnImage(folder), QString());
    EXPECT_EQ(backend->Images().Edits().GetImageFolder(second), QString());
    EXPECT_FALSE(backend->Images().Records().IsImage(second));
    EXPECT_EQ(backend->Images().Edits().PendingImageEditCount(), 0);
    EXPECT_FALSE(backend->Images().Matching().HasDirtyMatches());
    EXPECT_TRUE(backend->GroupPages().GetGroupPagesWithImage(second).isEmpty());
    const GroupPageImages shown = backend->GroupPages().GetGroupPageImages(groupPage);
    // Stops the test before the indexing below if the page lost more or less than the one image.
    // The other two must stay in their order.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].ImageID, first);
    EXPECT_EQ(shown[1].ImageID, third);

    // The rows are counted by image ID, so ImageViewSets is absent here: its row belongs to the
    // job and not to the image.
    for (const char* table : {"Images", "ImageBitmaps", "ImageMasks", "ImageDetails", "ImageExtras", "ImageChromaKeys",
                              "ImageViews", "ImageMarks", "ImageFaceControls", "ImageFaces", "ImagePoses",
                              "ImageMatches", "FolderImages", "ImageRetouches", "GroupPageImages"})
        EXPECT_EQ(Count(QByteArray("SELECT COUNT(*) FROM ") + table + " WHERE ImageID=" + id), 0) << table;
}

// Nothing has asked the backend about these images before, so the deletion starts with no record
// of them. Removal and renumbering must work from the rows: the second image becomes number 1.
TEST_F(ImageStatusDb, AnImageNeverLoadedDeletesTheSame) {
    const QString first = Image(1), second = Image(2);
    backend->Images().RemoveImages({first});
    EXPECT_EQ(backend->Images().Records().GetImageKeys(-1), IdList{second});
    EXPECT_EQ(backend->Images().Records().GetImageNumber(second), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Images WHERE ImageID=" + first.toLatin1()), 0);
    EXPECT_EQ(events.Count("ImageRemovedEvent"), 1);
}

// The trigger refuses the row's deletion, so the caches may be changed only after the database has
// agreed. The removing event has gone out by then, but no removed event may follow it.
TEST_F(ImageStatusDb, AFailedDeleteChangesNoCache) {
    const QString first = Image(1), second = Image(2);
    // Loads the record first, so that there is a cached entry which a failed deletion could
    // wrongly drop.
    backend->Images().Records().GetImageInfo(first);
    connection->Execute("CREATE TRIGGER FailDelete BEFORE DELETE ON Images FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'");
    EXPECT_ANY_THROW(backend->Images().RemoveImage(first));
    EXPECT_EQ(events.Names(), QStringList{"ImageRemovingEvent"});
    EXPECT_EQ(backend->Images().Records().GetImageKeys(-1), (IdList{first, second}));
    EXPECT_TRUE(backend->Images().Records().IsImage(first));
}

TEST_F(ImageStatusDb, ClearOutsOfImagesWithoutThumbnailOrMatch) {
    const QString subject = Subject();
    const QString bare = Image(1, -2), pictured = Image(2, -2), matched = Image(3, -2);
    // The text 'x' is no picture, but these calls go by whether a thumbnail is stored, not by
    // whether it can be decoded.
    connection->Execute("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (" + pictured.toLatin1() + ",'x'),(" +
                        matched.toLatin1() + ",'x')");
    backend->Images().Matching().MatchWithSubject(matched, subject);
    EXPECT_FALSE(backend->Images().DeleteImageIfUnmatched(bare)); // no picture
    EXPECT_FALSE(backend->Images().DeleteImageIfUnmatched(matched));
    // Only this image has a thumbnail and no match, which are the two conditions for deletion
    // here. The one without a picture was refused above and goes in the sweep below, which leaves
    // just the matched image.
    EXPECT_TRUE(backend->Images().DeleteImageIfUnmatched(pictured));
    backend->Images().DeleteImagesWithoutThumbnail();
    EXPECT_EQ(backend->Images().Records().GetImageKeys(-2), IdList{matched});
}

} // namespace

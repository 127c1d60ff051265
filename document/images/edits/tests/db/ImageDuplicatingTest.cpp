// Duplicating images and replacing faces on the real server: numbers, rows
// copied, the import events on success and failure, and the faces' rows.
#include "document/tests/db/JobFixture.h"

#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/schema/JobSchema.h"

#include <cmath>

namespace {

// Runs image duplication and face replacement against a real database and compares rows, cached
// records and raised events. Each test inserts its images by plain SQL, calls the edit methods,
// then reads the result by SQL, through the live backend or through a fresh one that has nothing
// cached. WatchImports turns import events into stopFlags and following, which later assertions
// read. Failures are forced from the database side, by a trigger or a dropped table.
class ImageDuplicatingDb : public JobFixture {
protected:
    ImageDuplicatingDb() : JobFixture(QStringLiteral("imagedups")) {}

    // The shared auxiliary store with its real tables, for the ladder copy.
    void SetUp() override {
        // The base set-up has to come first, because the next lines use the connection and the
        // database names.
        JobFixture::SetUp();
        // Dropping the whole database lets the schema call build every table afresh. Without IF
        // EXISTS the statement fails if the database is not there.
        connection->Execute("DROP DATABASE " + connection->QuoteIdentifier(auxiliaryDatabase));
        ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, db.Name()));
    }

    // Gives each image the same recognisable values (CcRed 7, mask on, thumbnail 'T'), so that a
    // copied row can be told by its content.
    QString InsertImage(int number) {
        connection->Execute("INSERT INTO Images (JobID,Type,Number,ImageKey,Filename,CcRed,MaskOn) VALUES (" +
                            QByteArray::number(jobId) + ",-1," + QByteArray::number(number) +
                            ",RandomUserKey(),'p.jpg',7,1)");
        // Read straight after the insert that generated it; the bitmap row below needs this id.
        const QString id = Scalar("SELECT LAST_INSERT_ID()").ToQString();
        connection->Execute("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (" + id.toLatin1() + ",'T')");
        return id;
    }
    // GROUP_CONCAT keeps repeated values, so both a gap and a number used twice show up in the
    // text.
    QString Numbers() { return Scalar("SELECT GROUP_CONCAT(Number ORDER BY Number) FROM Images").ToQString(); }
    // The stop events' flags, in order, and the other events by name.
    void WatchImports() {
        // The handler writes into the fixture: stop flags add up over several duplications, while
        // following holds only the latest value.
        events.onEvent = [this](Event* event) {
            if (auto* stop = EventAs<ImageImportStopEvent>(event))
                stopFlags << stop->failed;
            if (auto* added = EventAs<MatchAddedEvent>(event))
                following = added->next;
        };
    }
    // 0 stands for an import that succeeded and 1 for one that failed.
    QList<int> stopFlags;
    // The start value is no possible id, so an empty next (the copy went last) differs from an
    // event that never came.
    QString following = QStringLiteral("unset");
};

TEST_F(ImageDuplicatingDb, TheLastImageGetsTheNextNumberAndItsRowsAreCopied) {
    const QString first = InsertImage(1);
    const QString last = InsertImage(2);
    ImageFace face;
    face.CaptureX = 0.25;
    // Two faces make two ImageFaces rows but one control row, which the counts further down tell
    // apart.
    backend->Images().Edits().SetImageFaces(last, {face, face});
    const QByteArray ladder = connection->QuoteIdentifier(auxiliaryDatabase) + ".Images";
    connection->Execute("INSERT INTO " + ladder + " (ImageID,Filename,Size,Quality,Image) VALUES (" + last.toLatin1() +
                        ",'p.jpg',64,80,'L1'),(" + last.toLatin1() + ",'p.jpg',256,80,'L2')");
    WatchImports();
    // Saving faces raises an event of its own, so the list is emptied before the exact sequence is
    // compared.
    events.Clear();

    const QString copy = backend->Images().Edits().DuplicateImage(last, false);
    ASSERT_FALSE(copy.isEmpty());
    // The source's mask is on but unset: the duplicate gets the empty mask.
    EXPECT_EQ(events.Names(), (QStringList{"ImageImportStartEvent", "ImageChangedEvent", "MatchAddedEvent",
                                           "MatchImageAddedEvent", "ImageAddedEvent", "ImageImportStopEvent"}));
    EXPECT_EQ(stopFlags, QList<int>{0});
    EXPECT_EQ(following, QString());
    EXPECT_EQ(backend->Images().Records().GetImageNumber(copy), 3);
    // The text reads as number 3, IsDuplicate 1, CcRed 7, MaskOn 1, then the file name.
    EXPECT_EQ(Scalar("SELECT CONCAT(Number,IsDuplicate,CcRed,MaskOn,Filename) FROM Images WHERE ImageID=" +
                     copy.toLatin1())
                      .ToQString(),
              QStringLiteral("3171p.jpg"));
    // Two thumbnails come from InsertImage and the third from the copy.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageBitmaps WHERE Thumbnail='T'"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageFaces WHERE ImageID=" + copy.toLatin1()), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageFaceControls WHERE ImageID=" + copy.toLatin1()), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + ladder + " WHERE ImageID=" + copy.toLatin1()), 2);
    EXPECT_NE(Scalar("SELECT ImageGID FROM Images WHERE ImageID=" + copy.toLatin1()).ToQString(),
              Scalar("SELECT ImageGID FROM Images WHERE ImageID=" + last.toLatin1()).ToQString());
    // The pattern allows 64 different characters, six bits each, so 22 of them hold 132 bits,
    // enough for a 128-bit GUID.
    EXPECT_EQ(Count("SELECT ImageGID REGEXP BINARY '^[A-Za-z0-9+-]{22}$' FROM Images WHERE ImageID=" + copy.toLatin1()),
              1)
            << "a new GUID's key text";

    // The first image's copy comes second and names the image after it.
    const QString middle = backend->Images().Edits().DuplicateImage(first, false);
    // The copy of number 1 takes number 2; the old 2 and 3 move up to 3 and 4, which gives
    // 1,2,3,4.
    EXPECT_EQ(backend->Images().Records().GetImageNumber(middle), 2);
    EXPECT_EQ(following, last);
    EXPECT_EQ(Numbers(), QStringLiteral("1,2,3,4"));
    // The fresh backend takes the order from the database, so equality shows that the live one
    // kept step with the renumbering.
    EXPECT_EQ(FreshBackend()->Images().Records().GetImageKeys(-1), backend->Images().Records().GetImageKeys(-1));
}

TEST_F(ImageDuplicatingDb, DetailsGoWithTheFlagAndTheLinksAlways) {
    const QString source = InsertImage(1);
    // The link is set by SQL before the backend is first asked about this image.
    connection->Execute("UPDATE Images SET BackgroundOn=1,BackgroundID=8 WHERE ImageID=" + source.toLatin1());
    DetailsFields fields;
    DetailField field;
    field.Scope = 2;
    field.Key = field.Name = QStringLiteral("Pose");
    fields.Add(field);
    DetailsValues values;
    values.SetAt(field.Key, VARIANT::FromBstr(QStringLiteral("smile")));
    backend->Images().SetImageExtras(source, fields, values);

    const QString withDetails = backend->Images().Edits().DuplicateImage(source, true);
    const QString without = backend->Images().Edits().DuplicateImage(source, false);
    // Read through a fresh backend, so the value must come from the stored rows.
    EXPECT_EQ(FreshBackend()->Images().Records().GetImageExtras(withDetails).Lookup(QStringLiteral("Pose")).bstrVal,
              QStringLiteral("smile"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageExtras WHERE ImageID=" + without.toLatin1()), 0);
    for (const QString& copy : {withDetails, without})
        EXPECT_EQ(FreshBackend()->Images().Records().GetImageBackground(copy), QStringLiteral("8"));
}

TEST_F(ImageDuplicatingDb, AFailedCopyOrAMissingSourceChangesNothingAndEndsFlagged) {
    const QString first = InsertImage(1);
    InsertImage(2);
    // The trigger below fires per inserted face, so the source needs at least one for its copy to
    // fail.
    backend->Images().Edits().SetImageFaces(first, {ImageFace()});
    // Created only after the faces are saved, as it would refuse that insert too.
    connection->Execute("CREATE TRIGGER NoFaceCopies BEFORE INSERT ON ImageFaces FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='no face copies'");
    WatchImports();
    events.Clear();
    // Every image has one bitmap row, so one count serves both tables.
    const int rows = Count("SELECT COUNT(*) FROM Images");

    // A failure while copying rows comes back as an empty id, not as an exception.
    EXPECT_EQ(backend->Images().Edits().DuplicateImage(first, true), QString());
    EXPECT_EQ(events.Names(), (QStringList{"ImageImportStartEvent", "ImageImportStopEvent"}));
    // Room for the copy would have moved number 2 to 3, so "1,2" shows that the shift was undone
    // as well.
    EXPECT_EQ(Numbers(), QStringLiteral("1,2"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Images"), rows);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageBitmaps"), rows);

    // A source that is gone shifts no number and inserts nothing.
    EXPECT_EQ(backend->Images().Edits().DuplicateImage(QStringLiteral("999999"), false), QString());
    EXPECT_EQ(Numbers(), QStringLiteral("1,2"));
    EXPECT_EQ(stopFlags, (QList<int>{1, 1}));
    // The live backend must not count a copy that was rolled back.
    EXPECT_EQ(backend->Images().Records().GetImageCount(-1), 2);
}

TEST_F(ImageDuplicatingDb, AFailureAfterTheCommitIsRethrownAndEndsTheImportFlagged) {
    const QString source = InsertImage(1);
    // Without this table the ladder copy fails, at a point where the job's own rows are already
    // committed.
    connection->Execute("DROP TABLE " + connection->QuoteIdentifier(auxiliaryDatabase) + ".Images");
    WatchImports();
    EXPECT_ANY_THROW(backend->Images().Edits().DuplicateImage(source, false));
    EXPECT_EQ(stopFlags, QList<int>{1});
    // The committed rows stay.
    EXPECT_EQ(Numbers(), QStringLiteral("1,2"));
}

TEST_F(ImageDuplicatingDb, FacesAreReplacedAndAFailureKeepsTheCachedOnes) {
    const QString image = InsertImage(1);
    ImageFace face;
    face.LeftEye = {1, 0.5};
    // NaN never equals itself, hence the isnan check after reading back.
    face.Landmarks[3] = {std::nan(""), 0.75};
    backend->Images().Edits().SetImageFaces(image, {face, face, face});
    events.Clear();
    // Going from three faces to one must also remove the rows with index 1 and 2.
    backend->Images().Edits().SetImageFaces(image, {face});
    EXPECT_EQ(events.Names(), QStringList{"ImageFaceChangeEvent"});
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(FaceIndex) FROM ImageFaces").ToQString(), QStringLiteral("0"));
    // Starts as true so that the read has to clear it.
    bool unknown = true;
    const auto read = FreshBackend()->Images().Records().GetImageFaces(image, unknown);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_FALSE(unknown);
    EXPECT_TRUE(std::isnan(read->at(0).Landmarks[3].X));
    EXPECT_EQ(read->at(0).Landmarks[3].Y, 0.75);
    EXPECT_EQ(read->at(0).LeftEye.State, 1);

    // None: the control row stays, the faces go.
    backend->Images().Edits().SetImageFaces(image, {});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageFaces"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageFaceControls"), 1);
    EXPECT_TRUE(FreshBackend()->Images().Records().GetImageFaces(image, unknown)->empty());
    EXPECT_FALSE(unknown);

    backend->Images().Edits().SetImageFaces(image, {face, face});
    ASSERT_EQ(backend->Images().Records().GetImageFaces(image, unknown)->size(), 2u);
    connection->Execute("CREATE TRIGGER NoSecondFace BEFORE INSERT ON ImageFaces FOR EACH ROW "
                        "IF NEW.FaceIndex > 0 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='no'; END IF");
    // Removed behind the backend's back: the table now has one face and the cache two, so the last
    // two checks can tell them apart.
    connection->Execute("DELETE FROM ImageFaces WHERE FaceIndex=1");
    events.Clear();
    // Index 0 passes the trigger and index 1 is refused, so the whole replacement must roll back
    // to the single old row.
    EXPECT_ANY_THROW(backend->Images().Edits().SetImageFaces(image, {face, face, face}));
    EXPECT_TRUE(events.Names().isEmpty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageFaces"), 1);
    EXPECT_EQ(backend->Images().Records().GetImageFaces(image, unknown)->size(), 2u);
}

} // namespace

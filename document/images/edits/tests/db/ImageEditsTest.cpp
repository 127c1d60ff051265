// Per-image edit settings on the real server: changes reach the record at
// once and the database through the flush timer, one image per unit in id
// order; view crops are stored relative to the image's own; closing writes
// all before FileClosingEvent and still closes when an image went away.
#include "document/tests/db/JobFixture.h"

#include "base/errors/ErrorReport.h"
#include "base/sql/Value.h"
#include "tests/support/WaitFor.h"
#include "document/DocumentEvents.h"
#include "document/images/ImageEvents.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Checks that edits to rotation, colour, crop and marks show in the record at once, wait as
// pending edits, and reach the database later. Tests insert rows by SQL, edit through the backend,
// then compare the record with the stored columns. Pending edits are written here by the timer
// while RunEventsFor runs an event loop, unit by unit through WriteImageEditUnit, by
// FlushDeferredWrites, or by closing the job.
class ImageEditsDb : public JobFixture {
protected:
    ImageEditsDb() : JobFixture(QStringLiteral("imageedits")) {}

    // Both arguments are appended to a fixed list, so each must begin with a comma and name its
    // columns and values in the same order, as in ",Rotate" with ",850".
    QString InsertImage(const QByteArray& columns = QByteArray(), const QByteArray& values = QByteArray()) {
        connection->Execute("INSERT INTO Images (JobID,Type,Number,ImageKey" + columns + ") VALUES (" +
                            QByteArray::number(jobId) + ",-1,1,RandomUserKey()" + values + ")");
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }
    void RunEventsFor(int ms) {
        // Timers fire only while an event loop runs, so a plain sleep would never let the flush
        // happen.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

TEST_F(ImageEditsDb, ABurstOfRotationsIsOneUpdateAfterTheQuietAndLimitsAreRefused) {
    const QString image = InsertImage();
    // The server's count of UPDATE statements is the baseline that shows when, and how often, the
    // rotation is written.
    const int updatesBefore = SessionCounter("Com_update");
    for (int i = 0; i < 10; ++i)
        backend->Images().Edits().RotateImage(image, 10);
    EXPECT_EQ(backend->Images().Records().GetImageRotation(image), 100);
    EXPECT_EQ(events.Count("ImageRotationChangeEvent"), 10);
    EXPECT_EQ(backend->Images().Edits().PendingImageEditCount(), 1);
    EXPECT_EQ(SessionCounter("Com_update"), updatesBefore);
    QElapsedTimer quiet;
    quiet.start();
    // Polls in 10 ms slices and stops at the first update, or gives up after kWaitMs.
    while (SessionCounter("Com_update") == updatesBefore && quiet.elapsed() < testsupport::kWaitMs)
        RunEventsFor(10);
    EXPECT_GE(quiet.elapsed(), 80);
    // Leaves time for a second update to turn up before exactly one is asserted.
    RunEventsFor(100);
    EXPECT_EQ(SessionCounter("Com_update"), updatesBefore + 1);
    EXPECT_EQ(Scalar("SELECT Rotate FROM Images WHERE ImageID=" + image.toLatin1()).ToInt(), 100);
    EXPECT_EQ(backend->Images().Edits().PendingImageEditCount(), 0);

    const QString tilted = InsertImage(",Rotate", ",850");
    events.Clear();
    // 850 + 100 = 950 and 100 - 1800 = -1700 are both refused, leaving no event and nothing
    // pending.
    backend->Images().Edits().RotateImage(tilted, 100);
    backend->Images().Edits().RotateImage(image, -1800);
    EXPECT_EQ(backend->Images().Records().GetImageRotation(tilted), 850);
    EXPECT_TRUE(events.Names().isEmpty());
    EXPECT_EQ(backend->Images().Edits().PendingImageEditCount(), 0);
}

TEST_F(ImageEditsDb, PendingImagesAreWrittenOneAtATimeInIdOrder) {
    // Inserted as 12, 3, 100. Text order would be 100, 12, 3, so the expected 3, 12, 100 proves
    // numeric order.
    for (int id : {12, 3, 100})
        connection->Execute("INSERT INTO Images (ImageID,JobID,Type,Number,ImageKey,CcRed) VALUES (" +
                            QByteArray::number(id) + "," + QByteArray::number(jobId) + ",-1,1,RandomUserKey(),25)");
    for (const char* id : {"12", "3", "100"})
        backend->Images().Edits().AdjustImagesColorCorrection({id}, ImageColorCorrection(30, 0, 0, 0, 0, -30));
    // Red ends at 40, not at the plain sum 25 + 30 = 55; the query below finds written rows by
    // that 40.
    EXPECT_EQ(backend->Images().Records().GetImageColorCorrection("3").Red, 40);
    EXPECT_EQ(backend->Images().Records().GetImageColorCorrection("3").Saturation, -20);
    QStringList written;
    for (int unit = 0; unit < 3; ++unit) {
        // The result says whether more is waiting: true after the first two units, false after the
        // third.
        EXPECT_EQ(backend->WriteImageEditUnit(), unit < 2);
        written << Scalar("SELECT GROUP_CONCAT(ImageID ORDER BY ImageID) FROM Images WHERE CcRed=40").ToQString();
    }
    EXPECT_EQ(written, (QStringList{"3", "3,12", "3,12,100"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Images WHERE CcSaturation=-20"), 3);
}

TEST_F(ImageEditsDb, AViewCropIsStoredRelativeToTheImagesOwn) {
    const QString image = InsertImage(",CropX,CropY,Scale", ",0.1,0.2,2.0");
    const QString view = backend->Images().Edits().AddImageViewSet(QStringLiteral("Class"));
    // The same code in other letter case gives the existing view set, yet the change event is
    // raised again.
    EXPECT_EQ(backend->Images().Edits().AddImageViewSet(QStringLiteral("CLASS")), view);
    EXPECT_EQ(events.Count("ImageViewsChangeEvent"), 2);
    EXPECT_EQ(backend->Images().Edits().GetImageViewSets().at(QStringLiteral("class")), view);

    ImageCropScale wanted;
    wanted.X = 0.3;
    wanted.Y = 0.2;
    wanted.Scale = 3.0;
    // Offsets are stored as differences and scale as a ratio: 0.3 - 0.1 = 0.2, 0.2 - 0.2 = 0, 3.0
    // / 2.0 = 1.5.
    backend->Images().Edits().SetImageCropScale(image, wanted, view);
    const ImageCropScale stored = backend->Images().Edits().GetImageViewCropScale(image, view);
    EXPECT_DOUBLE_EQ(stored.X, 0.2);
    EXPECT_DOUBLE_EQ(stored.Y, 0.0);
    EXPECT_DOUBLE_EQ(stored.Scale, 1.5);
    // Reading with the view puts the two together again: 1.5 * 2.0 = 3.0.
    EXPECT_DOUBLE_EQ(backend->Images().Edits().GetImageCropScale(image, view).Scale, 3.0);
    backend->FlushDeferredWrites();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageViews WHERE ImageViewID=" + view.toLatin1() +
                    " AND CropX=0.2 AND CropY=0 AND Scale=1.5"),
              1);
    // The identity view has no row.
    backend->Images().Edits().SetImageView(image, view, ImageCropScale());
    backend->FlushDeferredWrites();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageViews"), 0);
}

TEST_F(ImageEditsDb, ClosingWritesEverythingFirstAndSurvivesADeletedImage) {
    const QString kept = InsertImage();
    const QString doomed = InsertImage();
    ImageMarks marks;
    marks.Head = {0.25, false};
    backend->Images().Edits().SetImageMarks(doomed, marks);
    backend->Images().Edits().RotateImage(kept, 30);
    // Deleted by SQL while its marks are still pending, so their write no longer finds the image.
    connection->Execute("DELETE FROM Images WHERE ImageID=" + doomed.toLatin1());
    int rotationAtClosing = -1;
    // The query runs inside the handler, so it sees what was stored at the moment the closing
    // event was raised.
    events.onEvent = [&](Event* event) {
        if (EventAs<FileClosingEvent>(event))
            rotationAtClosing = Scalar("SELECT Rotate FROM Images WHERE ImageID=" + kept.toLatin1()).ToInt();
    };
    ScopedReportCapture reports;
    EXPECT_TRUE(backend->Jobs().CloseJob());
    EXPECT_EQ(rotationAtClosing, 30);
    // The one report is for the deleted image; its edit is then dropped and does not stay pending.
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_EQ(backend->Images().Edits().PendingImageEditCount(), 0);
}

} // namespace

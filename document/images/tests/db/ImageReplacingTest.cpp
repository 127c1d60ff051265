// Replacing an image's picture, bitmaps and file, quarter turns, and the
// housekeeping of files, keys and view sets, on the real server with files
// made by ImageMagick and dated with touch.
#include "document/tests/db/JobFixture.h"

#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/schema/JobSchema.h"
#include "document/images/BitmapRoutines.h"
#include "document/images/ImageEvents.h"
#include "imaging/bitmap/Dib.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <vector>
#include <stdexcept>

namespace {

// True only when the program started, ended within 30 seconds, did not crash and returned 0. The
// process is a local object, so a program still running after the wait is killed when the function
// returns.
bool RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Only looks the name up along the executable search path and runs nothing, so a tool that is
// installed but broken still counts as present and shows up later as a failed RunTool.
bool HasTool(const char* name) {
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty();
}

class ImageReplacingDb : public JobFixture {
protected:
    ImageReplacingDb() : JobFixture(QStringLiteral("imagereplacing")) {}

    // The shared auxiliary store with its real tables, so that the ladder is
    // written there.
    void SetUp() override {
        // The base part has to run first, because the lines below work on the fixture's open
        // connection. The DROP carries no IF EXISTS, so it relies on the auxiliary database being
        // there already; the schema call then builds it anew.
        JobFixture::SetUp();
        connection->Execute("DROP DATABASE " + connection->QuoteIdentifier(auxiliaryDatabase));
        ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, db.Name()));
        // The skip returns from this function only. A derived SetUp goes on running after it and
        // has to ask IsSkipped() before it calls a tool.
        if (!HasTool("convert") || !HasTool("touch"))
            GTEST_SKIP() << "ImageMagick convert or touch is not installed";
    }

    // An image of type -1 at the number; with a file when fileName is given,
    // with a stored thumbnail and original when stored.
    QString InsertImage(int number, const QString& fileName, bool stored, const QByteArray& columns = QByteArray(),
                        const QByteArray& values = QByteArray()) {
        // The extra columns and values are pasted into the statement as they are, so both must
        // begin with a comma and match in number, such as ",Orientation" with ",2". They add no
        // placeholders: the 4 counts the job, number, path and file name.
        auto insert = connection->Prepare("INSERT INTO Images (JobID,Type,Number,Path,Filename" + columns +
                                                  ") VALUES (?,-1,?,?,?" + values + ")",
                                          4);
        insert->BindValue(0, sql::Value(jobId));
        insert->BindValue(1, sql::Value(number));
        // Path and Filename are set together or are both NULL. The file itself is not looked for,
        // so a test can name one that does not exist.
        insert->BindValue(2, sql::Value::FromTextOrNull(fileName.isEmpty() ? QString() : m_dir.path()));
        insert->BindValue(3, sql::Value::FromTextOrNull(fileName));
        insert->Execute();
        // Has to be read before another insert on this connection can change what LAST_INSERT_ID()
        // answers.
        const QString id = Scalar("SELECT LAST_INSERT_ID()").ToQString();
        if (stored) {
            auto bitmaps =
                    connection->Prepare("INSERT INTO ImageBitmaps (ImageID,Thumbnail,Original) VALUES (?,?,?)", 3);
            bitmaps->BindValue(0, sql::Value::FromText(id));
            // Thumbnail and original get the same bytes. The tests lean on this: a thumbnail that
            // differs from the original afterwards must have been rewritten. The bytes come from
            // m_thumbnail, so stored rows need the set-up of ImageReplacingFiles.
            bitmaps->BindValue(1, sql::Value::FromBlob(FileBytes(m_thumbnail)));
            bitmaps->BindValue(2, sql::Value::FromBlob(FileBytes(m_thumbnail)));
            bitmaps->Execute();
        }
        return id;
    }

    // The extension in the name selects the format convert writes. A failed run is recorded as a
    // test failure but does not stop the test, and the path is returned either way.
    QString Magick(const QString& name, const QString& size, const QString& colour = QStringLiteral("xc:blue")) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), size, colour, path}));
        return path;
    }

    // Sets the file's modification time outright, so that which of two files is newer does not
    // hang on how quickly they were made.
    void Touch(const QString& path, const QString& stamp) {
        EXPECT_TRUE(RunTool(QStringLiteral("touch"), {QStringLiteral("-d"), stamp, path}));
    }

    // A file that cannot be opened gives an empty array, the same as an empty file, so a wrong
    // path shows only in what the caller then compares.
    static QByteArray FileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads the column from the server, past the backend's caches. NULL and an empty blob both
    // come back as an empty array, which is why the tests ask isEmpty() for a picture that was
    // taken away.
    QByteArray Blob(const char* column, const QString& id) {
        const sql::Value value =
                Scalar(QByteArray("SELECT ") + column + " FROM ImageBitmaps WHERE ImageID=" + id.toLatin1());
        return value.IsNull() ? QByteArray() : value.GetBlob();
    }

    BitmapPtr Picture(const QString& path) {
        BitmapPtr bitmap = pmvImage::Dib::make();
        EXPECT_TRUE(bitmap->loadFile(path).isOk());
        return bitmap;
    }

    // The fixture is made anew for each test, and the directory goes with it, so file names may
    // repeat from one test to the next.
    QTemporaryDir m_dir;
    // Path of the picture behind stored rows; empty until ImageReplacingFiles::SetUp has made it.
    QString m_thumbnail;
};

class ImageReplacingFiles : public ImageReplacingDb {
protected:
    void SetUp() override {
        ImageReplacingDb::SetUp();
        // Without this check convert would be started on a machine that lacks it, and the skipped
        // test would report a failure as well.
        if (IsSkipped())
            return;
        // The sides differ on purpose of the turn test: after an odd number of quarter turns the
        // width is 30 instead of 40.
        m_thumbnail = Magick(QStringLiteral("stored.jpg"), QStringLiteral("40x30"), QStringLiteral("xc:red"));
    }
};

// The first image has a file, a stored original and a mask row; the second has no file name and no
// mask. Replacing the first with the keep-file flag and the second without it shows both ways the
// original is handled.
TEST_F(ImageReplacingFiles, ReplaceImageKeepsTheImageAndSetsItsMaskFile) {
    const QString first = InsertImage(1, QStringLiteral("old.jpg"), true);
    const QString second = InsertImage(2, QString(), true);
    connection->Execute("INSERT INTO ImageMasks (ImageID,Filename) VALUES (" + first.toLatin1() + ",'old_mask.png')");
    const QString fresh = Magick(QStringLiteral("new.jpg"), QStringLiteral("300x200"));
    NewImageSource source;
    source.Bitmap = Picture(fresh);
    source.PathFileName = fresh;

    // Events of both kinds go into one list, so the comparison below also checks their order: the
    // replacement is announced before the match change.
    QStringList order;
    events.onEvent = [&](Event* event) {
        if (auto* replaced = dynamic_cast<ImageReplacedEvent*>(event))
            order << QStringLiteral("replaced %1 %2").arg(replaced->reference).arg(replaced->number);
        if (auto* changed = dynamic_cast<MatchChangedEvent*>(event))
            order << QStringLiteral("match %1").arg(changed->reference);
    };
    // The second argument is a position counted from 0, while image numbers count from 1: position
    // 0 is the image with number 1. The image keeps its ID, which is what the call returns.
    EXPECT_EQ(backend->Images().ReplaceImage(-1, 0, source, AddImageKeepsFile, ImageAdjustments()), first);
    EXPECT_EQ(order, (QStringList{"replaced " + first + " 1", "match " + first}));
    // The source names no mask file yet, so the old mask row has to go with the old picture.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageMasks WHERE ImageID=" + first.toLatin1()), 0);
    // With AddImageKeepsFile the picture stays in its file, so the database keeps a thumbnail but
    // no original.
    EXPECT_TRUE(Blob("Original", first).isEmpty());
    EXPECT_FALSE(Blob("Thumbnail", first).isEmpty());
    EXPECT_EQ(Scalar("SELECT Filename FROM Images WHERE ImageID=" + first.toLatin1()).ToQString(), "new.jpg");
    EXPECT_EQ(backend->Images().Records().GetImageNumber(first), 1);

    // Only the part after the last separator is stored, and a backslash must count as one whatever
    // platform the test runs on.
    source.MaskFileName = QStringLiteral("C:\\pics\\a_mask.png");
    backend->Images().ReplaceImage(-1, 1, source, 0, ImageAdjustments());
    EXPECT_EQ(Scalar("SELECT Filename FROM ImageMasks WHERE ImageID=" + second.toLatin1()).ToQString(), "a_mask.png");
    EXPECT_FALSE(Blob("Original", second).isEmpty());

    // Beyond the list: nothing is written.
    const QByteArray before = Blob("Thumbnail", second);
    // Two images give positions 0 and 1, so 2 is the first one past the end. The thumbnail read
    // beforehand shows that the refusal comes before any change to the last image.
    EXPECT_THROW(backend->Images().ReplaceImage(-1, 2, source, 0, ImageAdjustments()), std::out_of_range);
    EXPECT_EQ(Blob("Thumbnail", second), before);
}

// Encoding has to succeed before anything is written. Both ways of replacing are tried with a
// bitmap that has no pixels, and each must leave the stored blobs as they were and raise no event.
TEST_F(ImageReplacingFiles, APictureThatCannotBeEncodedChangesNothing) {
    const QString image = InsertImage(1, QString(), true);
    const QByteArray thumbnail = Blob("Thumbnail", image), original = Blob("Original", image);
    NewImageSource source;
    source.Bitmap = pmvImage::Dib::make(); // no pixels: no encoder takes it
    source.PathFileName = QStringLiteral("/pics/other.jpg");
    EXPECT_THROW(backend->Images().ReplaceImage(-1, 0, source, 0, ImageAdjustments()), CMyException);
    EXPECT_EQ(Blob("Thumbnail", image), thumbnail);
    EXPECT_EQ(Blob("Original", image), original);
    // The source did carry a path, so a Filename that is still NULL shows that the row was not
    // half updated.
    EXPECT_TRUE(Scalar("SELECT Filename FROM Images WHERE ImageID=" + image.toLatin1()).IsNull());

    EXPECT_THROW(backend->Images().ReplaceImageBitmap(image, pmvImage::Dib::make()), CMyException);
    EXPECT_EQ(Blob("Original", image), original);
    EXPECT_TRUE(events.Names().isEmpty());
}

// For an image with a file the original lives on disk, so only the thumbnail may change; without a
// file the stored original is the picture itself and has to be replaced too.
TEST_F(ImageReplacingFiles, ReplaceImageBitmapStoresOnlyTheThumbnailOfAnImageWithAFile) {
    Magick(QStringLiteral("kept.jpg"), QStringLiteral("200x100"));
    const QString withFile = InsertImage(1, QStringLiteral("kept.jpg"), true);
    const QString withoutFile = InsertImage(2, QString(), true);
    const QByteArray original = Blob("Original", withFile);
    const BitmapPtr bitmap = Picture(Magick(QStringLiteral("edit.png"), QStringLiteral("120x80")));
    backend->Images().ReplaceImageBitmap(withFile, bitmap);
    EXPECT_EQ(Blob("Original", withFile), original);
    // The two columns began with equal bytes, so comparing the thumbnail with the untouched
    // original is enough to see that it was rewritten.
    EXPECT_NE(Blob("Thumbnail", withFile), original);
    backend->Images().ReplaceImageBitmap(withoutFile, bitmap);
    EXPECT_NE(Blob("Original", withoutFile), original);
    EXPECT_EQ(events.Count("ImageReplacedEvent"), 2);
    // A null bitmap is ignored: it neither throws nor raises a third event.
    backend->Images().ReplaceImageBitmap(withFile, nullptr);
    EXPECT_EQ(events.Count("ImageReplacedEvent"), 2);
}

TEST_F(ImageReplacingFiles, TheThumbnailIsMadeAgainFromTheFile) {
    Magick(QStringLiteral("wide.jpg"), QStringLiteral("800x400"));
    const QString image = InsertImage(1, QStringLiteral("wide.jpg"), true);
    ASSERT_TRUE(backend->Images().RefreshImageThumbnail(image));
    BitmapPtr thumbnail = pmvImage::Dib::make();
    ASSERT_TRUE(thumbnail->loadBytes(Blob("Thumbnail", image)).isOk());
    EXPECT_NEAR(thumbnail->width(), 2 * thumbnail->height(), 2); // the aspect kept
    // At three bytes a pixel the limit of 524288 bytes allows about 174762 pixels. The 800x400
    // source needs 960000 bytes, so it has to be shrunk, to roughly 590x295 at an aspect of two to
    // one.
    EXPECT_LE(thumbnail->width() * thumbnail->height() * 3, 0x80000);
    EXPECT_EQ(events.Count("ImageChangedEvent"), 1);

    const QString missing = InsertImage(2, QStringLiteral("gone.jpg"), false);
    const QString fileless = InsertImage(3, QString(), true);
    // A named file that is not on disk and an image with no file name at all both answer false
    // instead of throwing.
    EXPECT_FALSE(backend->Images().RefreshImageThumbnail(missing));
    EXPECT_FALSE(backend->Images().RefreshImageThumbnail(fileless));
}

// A picture much larger than its copies is decoded scaled: every copy and
// the thumbnail still get the size a shrink of the whole picture gives, and
// nearly its pixels, with the ladder larger than the thumbnail, smaller, or
// none.
TEST_F(ImageReplacingFiles, CopiesFromAScaledDecodeHaveTheSizesAndPixelsOfTheWholePicturesShrinks) {
    // The picture takes 4001 * 2003 * 3 = 24042009 bytes, far above the largest copy of 2000 KiB.
    // The odd sides bring out rounding differences between the two ways of shrinking, and the
    // gradient lets misplaced pixels show, which a plain colour would hide.
    const QString path =
            Magick(QStringLiteral("large.jpg"), QStringLiteral("4001x2003"), QStringLiteral("gradient:navy-orange"));
    const QString image = InsertImage(1, QStringLiteral("large.jpg"), true);
    const BitmapPtr whole = Picture(path);
    constexpr std::int64_t kKiB = 1024;
    constexpr std::int64_t kThumbnailBytes = 0x80000;
    const QByteArray aux = connection->QuoteIdentifier(auxiliaryDatabase);
    // Sizes are in KiB and must run from large to small, since each copy is made from the one
    // before. Against the thumbnail's 512 KiB the first ladder starts above, the second below, and
    // the third has no copies.
    const std::vector<int> ladders[] = {{2000, 600, 150}, {300, 100}, {}};
    for (const std::vector<int>& ladder : ladders) {
        SCOPED_TRACE(testing::PrintToString(ladder));
        // Sizes and copies of the round before are removed, so that the rows read at the end
        // belong to this ladder alone.
        connection->Execute("DELETE FROM " + aux + ".ImageSizes");
        connection->Execute("DELETE FROM " + aux + ".Images");
        for (int size : ladder)
            connection->Execute("INSERT INTO " + aux + ".ImageSizes (JobID,Type,Size,Quality) VALUES (" +
                                QByteArray::number(jobId) + ",-1," + QByteArray::number(size) + ",85)");
        // The job is opened again after its sizes are written and before the refresh that has to
        // use them.
        OpenJob(jobId);
        ASSERT_TRUE(backend->Images().RefreshImageThumbnail(image));

        // What the whole picture gives: the thumbnail from the largest copy
        // when that is at least the thumbnail's size.
        BitmapPtr from = whole;
        // For 2000 the test is 2048000 >= 524288, so the thumbnail is expected from that copy; for
        // 300 it is 307200, so it is expected from the whole picture. The empty check must come
        // first, as front() needs an element.
        if (!ladder.empty() && ladder.front() * kKiB >= kThumbnailBytes)
            from = ShrinkColourBitmap(whole, ladder.front() * kKiB, false);
        const BitmapPtr thumbnail = ShrinkColourBitmap(from, kThumbnailBytes, true);
        QList<QSize> copies;
        // This chain moves "from" along, so the expected thumbnail has to be taken before it. In
        // the first ladder it begins with the 2000 KiB copy, which passes through the same limit
        // once more; in the second it begins with the whole picture.
        for (int size : ladder) {
            from = ShrinkColourBitmap(from, size * kKiB, false);
            copies << QSize(from->width(), from->height());
        }

        BitmapPtr stored = pmvImage::Dib::make();
        ASSERT_TRUE(stored->loadBytes(Blob("Thumbnail", image)).isOk());
        // Has to stop the test on a mismatch, because the pixel loop uses one picture's bounds to
        // read both.
        ASSERT_EQ(QSize(stored->width(), stored->height()), QSize(thumbnail->width(), thumbnail->height()));
        const QImage ours = stored->image().convertToFormat(QImage::Format_RGB32);
        const QImage theirs = thumbnail->image().convertToFormat(QImage::Format_RGB32);
        double difference = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
                difference +=
                        std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        // The mean difference per colour channel must stay under 2 of 255. For 500x250 pixels that
        // is 375000 channel values, so the sum has to stay below 750000.
        EXPECT_LT(difference / (3.0 * ours.width() * ours.height()), 2.0);

        QList<QSize> storedCopies;
        auto rows = connection->Execute("SELECT Image FROM " + aux + ".Images WHERE ImageID=" + image.toLatin1() +
                                        " ORDER BY Size DESC");
        sql::Value bytes;
        // Get answers false for NULL, so a copy without a picture ends the loop early and the list
        // comes out too short. The descending order of the query matches the order of the ladder.
        while (rows->Next() && rows->Get(0, &bytes)) {
            BitmapPtr copy = pmvImage::Dib::make();
            ASSERT_TRUE(copy->loadBytes(bytes.GetBlob()).isOk());
            storedCopies << QSize(copy->width(), copy->height());
        }
        EXPECT_EQ(storedCopies, copies);
    }
}

// The record names the JPG, and a PNG of the same base name lies beside it. In the first pair the
// PNG is a year newer and takes over; in the second it is a year older, so name and thumbnail
// stay.
TEST_F(ImageReplacingFiles, TheNewestSiblingFileIsTakenOnlyWhenNewer) {
    const QString jpeg = Magick(QStringLiteral("IMG1.JPG"), QStringLiteral("60x40"));
    const QString png = Magick(QStringLiteral("IMG1.PNG"), QStringLiteral("60x40"));
    Touch(jpeg, QStringLiteral("2020-01-01 10:00"));
    Touch(png, QStringLiteral("2021-01-01 10:00"));
    const QString image = InsertImage(1, QStringLiteral("IMG1.JPG"), true);
    EXPECT_TRUE(backend->Images().ReloadNewestImageFile(image));
    EXPECT_EQ(Scalar("SELECT Filename FROM Images WHERE ImageID=" + image.toLatin1()).ToQString(), "IMG1.PNG");
    // The cached record has to follow the row, or the backend would go on opening the old file.
    EXPECT_TRUE(backend->Images().Records().GetImagePathFileName(image).endsWith(QStringLiteral("IMG1.PNG")));

    const QString olderJpeg = Magick(QStringLiteral("IMG2.JPG"), QStringLiteral("60x40"));
    const QString olderPng = Magick(QStringLiteral("IMG2.PNG"), QStringLiteral("60x40"));
    Touch(olderJpeg, QStringLiteral("2021-01-01 10:00"));
    Touch(olderPng, QStringLiteral("2020-01-01 10:00"));
    const QString other = InsertImage(2, QStringLiteral("IMG2.JPG"), true);
    const QByteArray thumbnail = Blob("Thumbnail", other);
    EXPECT_FALSE(backend->Images().ReloadNewestImageFile(other));
    EXPECT_EQ(Scalar("SELECT Filename FROM Images WHERE ImageID=" + other.toLatin1()).ToQString(), "IMG2.JPG");
    EXPECT_EQ(Blob("Thumbnail", other), thumbnail);
}

// The stored orientation is the sum brought into 0 to 3: 0 - 1 gives 3, 2 + 5 = 7 gives 3, and 1 +
// 4 = 5 gives 1. A negative count therefore has to wrap upwards.
TEST_F(ImageReplacingFiles, QuarterTurnsWrapAndClearTheFaces) {
    const struct {
        int orientation;
        int turns;
        int stored;
    } cases[] = {{0, -1, 3}, {2, 5, 3}, {1, 4, 1}};
    for (const auto& c : cases) {
        const QString image = InsertImage(1, QString(), true, ",Orientation", "," + QByteArray::number(c.orientation));
        connection->Execute("INSERT INTO ImageFaceControls (ImageID,Options) VALUES (" + image.toLatin1() + ",0)");
        // With a row in ImageFaceControls the faces count as known. The read also loads the record
        // before the turn, so the check of the rotation further down looks at a record that had to
        // be updated.
        ASSERT_FALSE(backend->Images().Records().GetImageInfo(image).FacesUnknown);
        events.Clear();
        backend->Images().TurnImage(image, c.turns);
        EXPECT_EQ(Scalar("SELECT Orientation FROM Images WHERE ImageID=" + image.toLatin1()).ToInt(), c.stored);
        EXPECT_EQ(backend->Images().Records().GetImageAdjustments(image).Rotation, c.stored);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageFaceControls WHERE ImageID=" + image.toLatin1()), 0);
        EXPECT_EQ(events.Names(), (QStringList{"ImageChangedEvent", "ImageFaceChangeEvent"}));
        BitmapPtr thumbnail = pmvImage::Dib::make();
        ASSERT_TRUE(thumbnail->loadBytes(Blob("Thumbnail", image)).isOk());
        // An odd count swaps the sides of the 40x30 thumbnail. The test is != 0 and not == 1
        // because -1 % 2 is -1 in C++.
        EXPECT_EQ(thumbnail->width(), c.turns % 2 != 0 ? 30 : 40);
    }
}

// The trigger refuses the removal of the face row, one step of the turn, so the whole turn has to
// fail: orientation, thumbnail, cached record and events must all look as if it had not been
// tried.
TEST_F(ImageReplacingFiles, AFailedTurnRollsBackAndKeepsTheFaces) {
    const QString image = InsertImage(1, QString(), true);
    connection->Execute("INSERT INTO ImageFaceControls (ImageID,Options) VALUES (" + image.toLatin1() + ",0)");
    ASSERT_FALSE(backend->Images().Records().GetImageInfo(image).FacesUnknown);
    connection->Execute("CREATE TRIGGER FailFaces BEFORE DELETE ON ImageFaceControls FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'");
    const QByteArray thumbnail = Blob("Thumbnail", image);
    EXPECT_ANY_THROW(backend->Images().TurnImage(image, 1));
    EXPECT_EQ(Scalar("SELECT Orientation FROM Images WHERE ImageID=" + image.toLatin1()).ToInt(), 0);
    EXPECT_EQ(Blob("Thumbnail", image), thumbnail);
    EXPECT_FALSE(backend->Images().Records().GetImageInfo(image).FacesUnknown);
    EXPECT_EQ(backend->Images().Records().GetImageAdjustments(image).Rotation, 0);
    EXPECT_TRUE(events.Names().isEmpty());
}

// ---- Housekeeping ---------------------------------------------------------------------------------

TEST_F(ImageReplacingDb, KeysFilesAndViewSets) {
    const QString image = InsertImage(1, QStringLiteral("a.jpg"), false);
    // Two keys in a row must differ, and both the cached record and the row must hold the later
    // one.
    const QString key = backend->Images().NewImageKey(image);
    const QString again = backend->Images().NewImageKey(image);
    EXPECT_EQ(key.size(), 8);
    EXPECT_NE(key, again);
    EXPECT_EQ(backend->Images().Records().GetImageUserKey(image), again);
    EXPECT_EQ(Scalar("SELECT ImageKey FROM Images WHERE ImageID=" + image.toLatin1()).ToQString(), again);

    connection->Execute("INSERT INTO ImageMasks (ImageID,Filename) VALUES (" + image.toLatin1() + ",'m.png')");
    // The third argument has three states: nullopt leaves the mask's file name alone, a null
    // string sets it to NULL, and a text would name a file. The image's Name is taken from the
    // file name without its extension.
    backend->Images().SetImageFile(image, QStringLiteral("/pics/b.jpg"), std::nullopt);
    EXPECT_EQ(Scalar("SELECT Name FROM Images WHERE ImageID=" + image.toLatin1()).ToQString(), "b");
    EXPECT_EQ(Scalar("SELECT Filename FROM ImageMasks WHERE ImageID=" + image.toLatin1()).ToQString(), "m.png");
    backend->Images().SetImageFile(image, QStringLiteral("/pics/b.jpg"), QString());
    EXPECT_TRUE(Scalar("SELECT Filename FROM ImageMasks WHERE ImageID=" + image.toLatin1()).IsNull());
    EXPECT_EQ(backend->Images().Records().GetImagePathFileName(image), QStringLiteral("/pics/b.jpg"));
    // Neither new keys nor new file names raise an event. This has to be checked before the view
    // set calls below, which do.
    EXPECT_TRUE(events.Names().isEmpty());

    backend->Jobs().ClearImagePaths();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Images WHERE Path IS NOT NULL AND JobID=" + QByteArray::number(jobId)), 0);

    const QString view = backend->Images().Edits().AddImageViewSet(QStringLiteral("Wide"));
    backend->Images().RenameImageViewSet(view, QStringLiteral("Narrow"));
    EXPECT_EQ(backend->Images().Edits().GetImageViewSets().count(QStringLiteral("Narrow")), 1u);
    backend->Images().RemoveImageViewSet(view);
    EXPECT_TRUE(backend->Images().Edits().GetImageViewSets().empty());
    // Adding, renaming and removing the view set raise one event each.
    EXPECT_EQ(events.Count("ImageViewsChangeEvent"), 3);
}

} // namespace

// Adding images on the real server: the number a position gives, the shift
// of later numbers, the events and their numbers, the rows written, and the
// type's list in number order after each kind of add.
#include "document/tests/db/JobFixture.h"

#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/images/records/StoredBitmaps.h"
#include "document/schema/JobSchema.h"
#include "imaging/bitmap/Dib.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The quality a JPEG was written at, from its luminance quantisation table
// (the first one): the libjpeg quality whose scaled standard table holds the
// same values. -1 when none does or the stream has no such table.
int JpegQuality(const QByteArray& jpeg) {
    static const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                       14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                       18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                       49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // The values start 5 bytes after the marker: two marker bytes, two of length, and one whose
    // high half gives the precision (0 for 8-bit values) and low half the table's number.
    const int marker = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    if (marker < 0 || marker + 5 + 64 > jpeg.size() || (jpeg[marker + 4] & 0xF0) != 0)
        return -1; // no 8-bit table
    std::vector<int> stored;
    for (int i = 0; i < 64; ++i)
        stored.push_back(static_cast<unsigned char>(jpeg[marker + 5 + i]));
    // The stream holds the table in zigzag order and kLuminance in rows. Sorting both sides makes
    // the comparison independent of the order.
    std::sort(stored.begin(), stored.end());
    for (int quality = 1; quality <= 100; ++quality) {
        // Quality 90 gives scale 20, so the base value 16 becomes (320 + 50) / 100 = 3. Quality 25
        // gives scale 200 and 16 becomes 32. At quality 100 the scale is 0, and the clamp lifts
        // every entry to 1.
        const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
        std::vector<int> table;
        for (int base : kLuminance)
            table.push_back(std::clamp((base * scale + 50) / 100, 1, 255));
        std::sort(table.begin(), table.end());
        if (table == stored)
            return quality;
    }
    return -1;
}

class ImageAddingDb : public JobFixture {
protected:
    ImageAddingDb() : JobFixture(QStringLiteral("imageadds")) {}

    // The shared auxiliary store with its real tables, so that adds write
    // their ladder there.
    void SetUp() override {
        JobFixture::SetUp();
        // The database the fixture made goes first, so that the schema is built from nothing and
        // not over the tables already there.
        connection->Execute("DROP DATABASE " + connection->QuoteIdentifier(auxiliaryDatabase));
        ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, db.Name()));
    }

    // The number is put into the statement as SQL text, so "NULL" makes a row without a number.
    // The row goes in past the backend, which fires no event for it.
    QString InsertImage(int type, const QByteArray& number) {
        connection->Execute("INSERT INTO Images (JobID,Type,Number,ImageKey) VALUES (" + QByteArray::number(jobId) +
                            "," + QByteArray::number(type) + "," + number + ",RandomUserKey())");
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }
    // The type's numbers in list order, as stored.
    QString StoredNumbers(int type) {
        // GROUP_CONCAT leaves out NULL values, so an image without a number is shown as "-" and
        // still counts in the list. Equal numbers are ordered by image id.
        return Scalar("SELECT GROUP_CONCAT(IFNULL(Number,'-') ORDER BY Number,ImageID) FROM Images WHERE Type=" +
                      QByteArray::number(type))
                .ToQString();
    }
    QString Add(int type, int position, const NewImageSource& source = NewImageSource()) {
        return backend->Images().Edits().AddImage(type, position, source, 0, ImageAdjustments());
    }
};

TEST_F(ImageAddingDb, PositionsGiveNumbersAndKeepTheListInOrder) {
    IdList five;
    for (int n = 1; n <= 5; ++n)
        five << InsertImage(-1, QByteArray::number(n));
    QStringList numbers;
    // Both events carry the number, so one add puts it into the list twice.
    events.onEvent = [&](Event* event) {
        if (auto* added = EventAs<MatchImageAddedEvent>(event))
            numbers << QString::number(added->number);
        if (auto* added = EventAs<ImageAddedEvent>(event))
            numbers << QString::number(added->number);
    };
    const QString last = Add(-1, kAddImageAtEnd);
    EXPECT_EQ(events.Names(), (QStringList{"MatchAddedEvent", "MatchImageAddedEvent", "ImageAddedEvent"}));
    EXPECT_EQ(numbers, (QStringList{"6", "6"}));
    EXPECT_EQ(backend->Images().Records().GetImageNumber(last), 6);

    // Position 0 is the front: the new image takes number 1 and the six images already there move
    // up by one, so five[0] goes from 1 to 2.
    const QString first = Add(-1, 0);
    EXPECT_EQ(StoredNumbers(-1), QStringLiteral("1,2,3,4,5,6,7"));
    EXPECT_EQ(Scalar("SELECT Number FROM Images WHERE ImageID=" + first.toLatin1()).ToInt(), 1);
    EXPECT_EQ(backend->Images().Records().GetImageIdsByType(-1).At(0), first);
    EXPECT_EQ(backend->Images().Records().GetImageNumber(five[0]), 2);
    // A fresh backend has to read the rows itself, so equal lists show that the first backend's
    // list was kept in step with the database.
    EXPECT_EQ(FreshBackend()->Images().Records().GetImageKeys(-1), backend->Images().Records().GetImageKeys(-1));

    // An empty type gives 1 whatever the position.
    const QString group = Add(-2, 3);
    EXPECT_EQ(Scalar("SELECT Number FROM Images WHERE ImageID=" + group.toLatin1()).ToInt(), 1);

    // A position past the end writes nothing.
    const int rows = Count("SELECT COUNT(*) FROM Images");
    // Type -1 now has seven images at positions 0 to 6, which makes 7 the first position past the
    // end.
    EXPECT_THROW(Add(-1, 7), std::out_of_range);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Images"), rows);
}

TEST_F(ImageAddingDb, AnImageWithoutNumberTakesTheHighestPlusOneAndShiftsNone) {
    const QString a = InsertImage(-1, "1");
    InsertImage(-1, "NULL"); // listed first: NULL sorts before numbers
    const QString b = InsertImage(-1, "2");
    // The unnumbered image was inserted right after a, so its id is one higher. This makes sure
    // that position 0 really names the image without a number.
    ASSERT_EQ(backend->Images().Records().GetImageIdsByType(-1).At(0).toInt(), a.toInt() + 1);
    const QString added = Add(-1, 0);
    EXPECT_EQ(Scalar("SELECT Number FROM Images WHERE ImageID=" + added.toLatin1()).ToInt(), 3);
    EXPECT_EQ(Scalar("SELECT Number FROM Images WHERE ImageID=" + b.toLatin1()).ToInt(), 2);
}

TEST_F(ImageAddingDb, RowsKeysMasksAndTheThumbnailAreWritten) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("portrait.png"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(file));
    NewImageSource source;
    source.Bitmap = pmvImage::Dib::make();
    ASSERT_TRUE(source.Bitmap->loadFile(file).isOk());
    // The picture was loaded from the temporary folder, while this path names another place. The
    // texts expected in the row can therefore come only from PathFileName.
    source.PathFileName = QStringLiteral("/photos/day1/portrait.png");
    source.MaskFileName = QStringLiteral("/photos/day1/portrait-mask.png");
    source.Key = QStringLiteral("KEEPME");
    const QString image =
            backend->Images().Edits().AddImage(-1, kAddImageAtEnd, source, AddImageKeepsFile, ImageAdjustments());
    // CONCAT gives NULL as soon as one part is NULL, so this also checks that all four columns are
    // set.
    EXPECT_EQ(Scalar("SELECT CONCAT(ImageKey,'|',Path,'|',Filename,'|',Name) FROM Images WHERE ImageID=" +
                     image.toLatin1())
                      .ToQString(),
              QStringLiteral("KEEPME|/photos/day1|portrait.png|portrait"));
    // With AddImageKeepsFile the picture stays in its file: the thumbnail is stored and Original
    // stays NULL. The count needs no image id because this is the only image so far.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageBitmaps WHERE Thumbnail IS NOT NULL AND Original IS NULL"), 1);
    EXPECT_EQ(Scalar("SELECT Filename FROM ImageMasks").ToQString(), QStringLiteral("portrait-mask.png"));
    EXPECT_TRUE(backend->Images().Records().GetImageInfo(image).HasFile());
    EXPECT_FALSE(backend->Images().Records().GetImageInfo(image).HasNoPicture());

    // Without a key one is made; without a mask no mask row.
    const QString plain = Add(-1, kAddImageAtEnd);
    EXPECT_EQ(Scalar("SELECT LENGTH(ImageKey) FROM Images WHERE ImageID=" + plain.toLatin1()).ToInt(), 8);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageMasks"), 1);
    EXPECT_TRUE(backend->Images().Records().GetImageInfo(plain).HasNoPicture());
}

TEST_F(ImageAddingDb, ACopyUnderANumberIsListedInNumberOrder) {
    const QString one = InsertImage(-1, "1");
    const QString two = InsertImage(-1, "2");
    // Asks for the type's images before the copy is made, so that a list kept from here on has to
    // take in the new image.
    ASSERT_EQ(backend->Images().Records().GetImageCount(-1), 2);
    ImageInfo record = backend->Images().Records().GetImageRecord(one);
    // Number 2 already belongs to two. The copy is expected before it although its id is higher,
    // so ordering by id alone would fail here.
    record.Number = 2;
    const QString copy = backend->Images().Edits().AddImageWithSettings(backend->Images(), record);
    EXPECT_EQ(backend->Images().Records().GetImageKeys(-1), (IdList{one, copy, two}));
    EXPECT_EQ(backend->Images().Records().GetImageNumber(copy), 2);
    // All three rows, the copy's among them, hold NULL trims: an image without a trim of its own
    // is copied without one.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Images WHERE TrimX IS NULL AND TrimY IS NULL"), 3);
}

TEST_F(ImageAddingDb, TwoWorkstationsAddingAtOnceKeepTheNumbersOneToN) {
    InsertImage(-1, "1");
    InsertImage(-1, "2");
    // Two workstations: back-ends of their own connections.
    auto first = FreshBackend();
    auto second = FreshBackend();
    const int adds = 40;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    // One adds at the end, the other alternately at the front and the end.
    auto addAll = [&](JobTestBackend* workstation, bool alternate) {
        // Pairs with EndThread below. Both run on the worker thread itself, around all its work
        // with the backend.
        sql::InitThread();
        ++ready;
        // Each thread spins until the other has arrived, so that the adds overlap and one thread
        // does not finish before the other starts.
        while (ready < 2) {
        }
        for (int i = 0; i < adds; ++i) {
            // An exception leaving a thread's function would end the whole process, so it is
            // caught and counted here.
            try {
                workstation->Images().Edits().AddImage(-1, alternate && i % 2 == 0 ? 0 : kAddImageAtEnd,
                                                       NewImageSource(), 0, ImageAdjustments());
            } catch (const std::exception& e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
        }
        sql::EndThread();
    };
    std::thread one(addAll, first.get(), false);
    std::thread two(addAll, second.get(), true);
    one.join();
    two.join();

    EXPECT_EQ(failures, 0);
    // Two images to start with and 40 from each thread make 82, so the list must run from 1 to 82
    // without a gap or a double. MySQL cuts GROUP_CONCAT at 1024 bytes by default; this list takes
    // 236, which matters if adds is raised much.
    QStringList expected;
    for (int n = 1; n <= 2 + 2 * adds; ++n)
        expected << QString::number(n);
    EXPECT_EQ(StoredNumbers(-1), expected.join(QLatin1Char(',')));
}

TEST_F(ImageAddingDb, EveryStoredCopyHasTheQualityItsRowNamesAndGoesWithTheImage) {
    const QByteArray aux = connection->QuoteIdentifier(auxiliaryDatabase);
    // Three sizes, each with a quality of its own, so that a copy written at another size's
    // quality is noticed. They are in place before the job is opened again.
    connection->Execute("INSERT INTO " + aux + ".ImageSizes (JobID,Type,Size,Quality) VALUES (" +
                        QByteArray::number(jobId) + ",-1,80,90),(" + QByteArray::number(jobId) + ",-1,40,85),(" +
                        QByteArray::number(jobId) + ",-1,10,80)");
    OpenJob(jobId);
    ASSERT_EQ(backend->Images().GetImageSizes(-1).size(), 3);
    QTemporaryDir dir;
    QImage noise(200, 150, QImage::Format_RGB32);
    // The fixed seed gives the same picture in each run. The unsigned product wraps on overflow by
    // definition, and the shift keeps the upper 24 bits as the colour.
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    ASSERT_TRUE(noise.save(dir.filePath(QStringLiteral("noise.png"))));
    NewImageSource source;
    source.Bitmap = pmvImage::Dib::make();
    ASSERT_TRUE(source.Bitmap->loadFile(dir.filePath(QStringLiteral("noise.png"))).isOk());
    source.PathFileName = QStringLiteral("/photos/noise.png");
    // No flag to keep the file is passed here, so the original is stored in the job database too
    // and its quality can be checked below.
    const QString image = Add(-1, kAddImageAtEnd, source);
    // A second image with the same picture shows that deleting the first takes only the first
    // one's copies.
    const QString other = Add(-1, kAddImageAtEnd, source);

    // The ladder: each size at its row's quality.
    auto ladder = connection->Execute("SELECT Size,Quality,Image FROM " + aux +
                                      ".Images WHERE ImageID=" + image.toLatin1() + " ORDER BY Size");
    int copies = 0;
    sql::Value size, quality, bytes;
    while (ladder->Next()) {
        ++copies;
        ladder->Get(0, &size);
        ladder->Get(1, &quality);
        ladder->Get(2, &bytes);
        EXPECT_EQ(JpegQuality(bytes.GetBlob()), quality.ToInt()) << "size " << size.ToInt();
    }
    EXPECT_EQ(copies, 3);
    // Releases the result before the connection is used for the next statements.
    ladder.reset();
    // The thumbnail and the original in the job database: the stored-bitmap
    // quality.
    for (const char* column : {"Thumbnail", "Original"}) {
        const QByteArray stored =
                Scalar(QByteArray("SELECT ") + column + " FROM ImageBitmaps WHERE ImageID=" + image.toLatin1())
                        .GetBlob();
        EXPECT_EQ(JpegQuality(stored), kStoredBitmapQuality) << column;
    }

    backend->Images().DeleteImage(image);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + aux + ".Images WHERE ImageID=" + image.toLatin1()), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + aux + ".Images WHERE ImageID=" + other.toLatin1()), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Images WHERE ImageID=" + image.toLatin1()), 0);
}

// The fixture's shared auxiliary store has no Images table: the ladder
// write after the commit fails.
class ImageAddingWithoutLadderDb : public JobFixture {
protected:
    ImageAddingWithoutLadderDb() : JobFixture(QStringLiteral("imageaddfail")) {}
};

TEST_F(ImageAddingWithoutLadderDb, AFailureAfterTheCommitStillListsTheNewRow) {
    // This size row gives the add a copy to write to the auxiliary store, which is the step that
    // has to fail.
    connection->Execute("INSERT INTO " + connection->QuoteIdentifier(auxiliaryDatabase) +
                        ".ImageSizes (JobID,Type,Size,Quality) VALUES (" + QByteArray::number(jobId) + ",-1,100,80)");
    OpenJob(jobId);
    ASSERT_EQ(backend->Images().GetImageSizes(-1).size(), 1);
    QTemporaryDir dir;
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("p.png"))));
    NewImageSource source;
    source.Bitmap = pmvImage::Dib::make();
    ASSERT_TRUE(source.Bitmap->loadFile(dir.filePath(QStringLiteral("p.png"))).isOk());
    // Asked before the add, so that a list kept as empty would show up in the last check.
    EXPECT_EQ(backend->Images().Records().GetImageCount(-1), 0);
    // The exception reaches the caller although the image's row is already committed. The backend
    // must therefore count the image even after a failed add, or it would disagree with the
    // database.
    EXPECT_ANY_THROW(backend->Images().Edits().AddImage(-1, kAddImageAtEnd, source, 0, ImageAdjustments()));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Images"), 1);
    EXPECT_EQ(backend->Images().Records().GetImageCount(-1), 1);
}

} // namespace

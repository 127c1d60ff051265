// Image bitmaps on the real server with files made by ImageMagick, cjpeg and
// exiftool: a file read at a byte budget, files found under another
// extension and through the prefix map, EXIF orientation left alone, the
// auxiliary ladder and its draft copy, a mask that will not load, and the
// working bitmap's cache.
#include "document/tests/db/JobFixture.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "imaging/bitmap/Dib.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// True only for a tool that started, ended within 30 seconds and returned 0. The arguments reach
// the program as a list, without a shell, so paths need no quoting.
bool RunImageTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Gives each test its own job, a temporary folder for pictures and helpers that make a file and
// register it as an image. Tests insert their rows before the first request for the image, since
// records are cached once read.
class ImageBitmapDb : public JobFixture {
protected:
    ImageBitmapDb() : JobFixture(QStringLiteral("imagebitmaps")) {}

    // The draft size is a workstation option: leave it unset.
    ~ImageBitmapDb() override { backend->Images().Records().SetDraftSize(-1, 0); }

    // Adds an image of type -1 with number 1 and returns its id as text. The file need not exist,
    // which lets a test register a missing one; an empty path and name make an image without a
    // file.
    QString InsertImage(const QString& path, const QString& fileName, const QString& maskFile = QString()) {
        auto insert =
                connection->Prepare("INSERT INTO Images (JobID,Type,Number,Path,Filename) VALUES (?,-1,1,?,?)", 3);
        insert->BindValue(0, sql::Value(jobId));
        insert->BindValue(1, sql::Value::FromText(path));
        insert->BindValue(2, sql::Value::FromTextOrNull(fileName));
        insert->Execute();
        // Taken straight after the insert, before the mask row's statement.
        const QString id = Scalar("SELECT LAST_INSERT_ID()").ToQString();
        if (!maskFile.isEmpty())
            connection->Execute("INSERT INTO ImageMasks (ImageID,Filename) VALUES (" + id.toLatin1() + ",'" +
                                maskFile.toLatin1() + "')");
        return id;
    }

    // The output path goes last, and its extension chooses the format convert writes. A failed run
    // marks the test as failed but still returns the path, and a subfolder in the name must exist
    // already.
    QString Magick(const QString& name, const QStringList& arguments) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(RunImageTool(QStringLiteral("convert"), arguments + QStringList{path})) << name.toStdString();
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(ImageBitmapDb, AFileReadAtABudgetIsScaledToFitIt) {
    Magick(QStringLiteral("square.png"),
           {QStringLiteral("-size"), QStringLiteral("100x100"), QStringLiteral("xc:red")});
    const QString id = InsertImage(m_dir.path(), QStringLiteral("square.png"));
    // The picture needs 100 * 100 * 3 = 30000 bytes, so the factor is sqrt(65536 / 30000), about
    // 1.478; the sides become 147.8 and are cut to 147.
    const BitmapPtr bitmap = backend->Images().Records().LoadImageFileScaled(id, 65536);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 147); // enlarged: the factor is not limited
    EXPECT_EQ(bitmap->height(), 147);
}

TEST_F(ImageBitmapDb, FilesResolveUnderAnotherExtensionAndThroughThePrefixMap) {
    const QString ppm = Magick(QStringLiteral("red.ppm"),
                               {QStringLiteral("-size"), QStringLiteral("8x6"), QStringLiteral("xc:red")});
    QProcess cjpeg;
    // Without an output name cjpeg writes to standard output, which is caught in a file whose name
    // differs from the record's in both case and extension.
    cjpeg.setStandardOutputFile(m_dir.filePath(QStringLiteral("X.JPG")));
    cjpeg.start(QStringLiteral("cjpeg"), {ppm});
    ASSERT_TRUE(cjpeg.waitForFinished(30000));
    const QString missingPng = InsertImage(m_dir.path(), QStringLiteral("x.png"));
    EXPECT_EQ(backend->Images().Records().ResolveImageFile(missingPng), m_dir.filePath(QStringLiteral("X.JPG")));

    QDir(m_dir.path()).mkdir(QStringLiteral("Sub"));
    Magick(QStringLiteral("Sub/a.png"), {QStringLiteral("-size"), QStringLiteral("4x4"), QStringLiteral("xc:blue")});
    // The prefix map is reached through free functions, not the fixture, so the old one is put
    // back at the end for the tests that follow.
    const QList<PathPrefix> saved = GetPathPrefixMap();
    // Turns P:\sub\A.PNG into sub/A.PNG under the temporary folder, which then still has to be
    // matched to Sub/a.png despite the case.
    SetPathPrefixMap({{QStringLiteral("P:\\"), m_dir.path() + QLatin1Char('/')}});
    const QString windows = InsertImage(QStringLiteral("P:\\sub"), QStringLiteral("A.PNG"));
    // No prefix covers Q:, so this must stay unresolved although a file called a.png exists in
    // Sub.
    const QString unmapped = InsertImage(QStringLiteral("Q:\\sub"), QStringLiteral("a.png"));
    EXPECT_EQ(backend->Images().Records().ResolveImageFile(windows), m_dir.filePath(QStringLiteral("Sub/a.png")));
    EXPECT_EQ(backend->Images().Records().ResolveImageFile(unmapped), QString()); // never taken as relative
    SetPathPrefixMap(saved);
}

TEST_F(ImageBitmapDb, AnExifOrientationIsNotApplied) {
    const QString jpeg = Magick(QStringLiteral("wide.jpg"),
                                {QStringLiteral("-size"), QStringLiteral("40x20"), QStringLiteral("xc:green")});
    // Orientation 6 asks a viewer for a quarter turn, so a reader that obeyed it would give 20 by
    // 40 instead of 40 by 20.
    ASSERT_TRUE(
            RunImageTool(QStringLiteral("exiftool"), {QStringLiteral("-overwrite_original"),
                                                      QStringLiteral("-Orientation=6"), QStringLiteral("-n"), jpeg}));
    const QString id = InsertImage(m_dir.path(), QStringLiteral("wide.jpg"));
    const BitmapPtr original = backend->Images().Records().GetOriginalBitmap(id);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->width(), 40);
    EXPECT_EQ(original->height(), 20);
    // The budget is exactly the picture's size, 2400 bytes, so the factor is 1 and the width stays
    // 40; a turned picture would be 20 wide.
    const BitmapPtr scaled = backend->Images().Records().LoadImageFileScaled(id, 40 * 20 * 3);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width(), 40);
}

TEST_F(ImageBitmapDb, AnUnreadableMaskGivesThePictureAndIsReportedOnce) {
    Magick(QStringLiteral("face.png"), {QStringLiteral("-size"), QStringLiteral("10x10"), QStringLiteral("xc:white")});
    QFile mask(m_dir.filePath(QStringLiteral("face-mask.png")));
    ASSERT_TRUE(mask.open(QIODevice::WriteOnly));
    // A mask that exists but cannot be decoded: the file is found, and it is the loading that
    // fails.
    mask.write("not a picture");
    mask.close();
    const QString id = InsertImage(m_dir.path(), QStringLiteral("face.png"), QStringLiteral("face-mask.png"));

    // Has to be in place before the first load, or that load's report would not be counted.
    ScopedReportCapture reports;
    EXPECT_TRUE(backend->Images().Records().LoadImageFile(id, false));
    EXPECT_TRUE(backend->Images().Records().LoadImageFile(id, true));
    // Two loads meet the same bad mask, with and without adjustments, yet only the first one
    // reports it.
    EXPECT_EQ(reports.Count(), 1);

    // Unlike a bad mask, a missing picture is an error for the caller: the load throws instead of
    // returning null.
    const QString missing = InsertImage(m_dir.path(), QStringLiteral("gone.png"));
    try {
        backend->Images().Records().LoadImageFile(missing, false);
        ADD_FAILURE() << "a missing file loaded";
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), static_cast<HRESULT>(0x80040202u));
    }
}

TEST_F(ImageBitmapDb, TheDraftCopyIsTheLargestSizeNotAboveTheDraftSize) {
    const QString path = m_dir.filePath(QStringLiteral("Spring.auxiliary"));
    connection->Execute("INSERT INTO SubSamples (SubSampleID,Type,Description,IsDefault) VALUES (1,-1,'Studio',1)");
    // Two rungs for type -1: 1000 KiB at quality 90 and 300 KiB at quality 75.
    connection->Execute("INSERT INTO SubSampleSizes (SubSampleID,Size,Quality) VALUES (1,1000,90),(1,300,75)");
    ASSERT_TRUE(backend->CreateAuxiliary(QStringLiteral("Spring"), path, 0)); // type -1: 300 and 1000 KiB
    // Uncompressed this is 1200 * 900 * 3 = 3240000 bytes, about 3164 KiB, so it is above both
    // rungs and each copy has to be reduced.
    const QString source = Magick(QStringLiteral("big.png"),
                                  {QStringLiteral("-size"), QStringLiteral("1200x900"), QStringLiteral("xc:orange")});
    const QString id = InsertImage(QString(), QString()); // no file, no stored bitmaps
    BitmapPtr bitmap = pmvImage::Dib::make();
    ASSERT_TRUE(bitmap->loadFile(source).isOk());
    // These two checks stop the test early if the ladder or the image's type is not as set up,
    // since the copies written below depend on both.
    ASSERT_EQ(backend->Images().GetImageSizes(-1).size(), 2);
    ASSERT_EQ(backend->Images().Records().GetImageType(id), -1);
    ASSERT_TRUE(backend->Images().Records().WriteAuxiliaryBitmaps(id, bitmap));

    // Reads the auxiliary file with the sqlite3 program, so the rows are checked independently of
    // the store's own reading code.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT Size||':'||Quality FROM Images WHERE "
                                                                  "ExtImageID=") +
                                                           id + QStringLiteral(" ORDER BY Size")});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), QStringLiteral("300:75\n1000:90"));

    // Calls FetchImageBitmap directly, past the working bitmap cache, so that every change of
    // draft size shows at once. A width of 0 stands for no bitmap.
    auto fetchedWidth = [&](int draft) {
        backend->Images().Records().SetDraftSize(-1, draft);
        const BitmapPtr fetched = backend->Images().Records().FetchImageBitmap(id, false);
        return fetched ? fetched->width() : 0;
    };
    // 500 lies between the rungs and must give the 300 copy; 1000 equals the upper rung, which
    // still counts as within the draft size.
    const int small = fetchedWidth(500);
    const int large = fetchedWidth(1000);
    EXPECT_GT(small, 0);
    // The limit is on uncompressed bytes, with the height taken from the 4:3 shape: a width of 369
    // gives 369 * 276 * 3 = 305532, within 307200, while 370 would exceed it.
    EXPECT_LE(std::int64_t(small) * (small * 3 / 4) * 3, 300 * 1024);
    EXPECT_GT(large, small);
    EXPECT_EQ(fetchedWidth(200), 0); // below every copy: nothing else to read

    ASSERT_TRUE(backend->Images().Records().WriteAuxiliaryBitmaps(id, nullptr)); // no bitmap: every copy goes
    // The same draft size gave the large copy before, so 0 shows that the copies are really gone.
    EXPECT_EQ(fetchedWidth(1000), 0);
}

TEST_F(ImageBitmapDb, TheWorkingBitmapIsCachedAndFormsAreChecked) {
    Magick(QStringLiteral("thumb.png"), {QStringLiteral("-size"), QStringLiteral("30x20"), QStringLiteral("xc:gray")});
    QFile thumb(m_dir.filePath(QStringLiteral("thumb.png")));
    ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
    const QString id = InsertImage(QString(), QString());
    // Only the thumbnail column is filled, so the working bitmap has a source while a render has
    // no original to start from.
    auto insert = connection->Prepare("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (?,?)", 2);
    insert->BindValue(0, sql::Value::FromText(id));
    insert->BindValue(1, sql::Value::FromBlob(thumb.readAll()));
    insert->Execute();
    // Set before anything reads the record, so the cached record already holds the rotation.
    connection->Execute("UPDATE Images SET Rotate=900 WHERE ImageID=" + id.toLatin1());

    try {
        // Form 5 is past the last one. The form is checked before any fetch, so the refusal must
        // leave the working cache without this image.
        backend->Images().Records().GetImageBitmap(id, 5);
        ADD_FAILURE() << "form 5 was answered";
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), E_UNEXPECTED);
    }
    EXPECT_FALSE(backend->Images().Records().WorkingBitmaps().Contains(id)); // nothing was read

    const BitmapPtr turned = backend->Images().Records().GetImageBitmap(id, 1);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width(), 20); // a quarter turn
    EXPECT_EQ(turned->height(), 30);

    // The second request is served from the cache: the stored row is gone.
    connection->Execute("DELETE FROM ImageBitmaps WHERE ImageID=" + id.toLatin1());
    // Compares the pointers: the very same bitmap must come back, not an equal one made again.
    EXPECT_EQ(backend->Images().Records().GetImageBitmap(id, 1), turned);
    // The source form is measured, which the free rotation does not touch: 30 by 20, not 20 by 30.
    // With the stored row deleted, the size can only come from the cached source.
    EXPECT_EQ(backend->Images().Records().GetImageSize(id, false), QSize(30, 20));
    EXPECT_TRUE(backend->Images().Records().RenderImage(id) == nullptr); // no original anywhere
}

// Checks both the number of reads and that a thumbnail read ahead for a later image is handed to
// that image and no other.
TEST_F(ImageBitmapDb, ThumbnailsDownTheListComeInGrowingReadsEachWithItsOwnImage) {
    constexpr int kImages = 100;
    QStringList ids;
    auto insert = connection->Prepare("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (?,?)", 2);
    for (int i = 0; i < kImages; ++i) {
        ids.append(InsertImage(QString(), QString()));
        QImage picture(4, 4, QImage::Format_RGB32);
        // The grey level identifies the image: i * 2 runs from 0 to 198, within a byte, and PNG
        // keeps it exactly.
        picture.fill(qRgb(i * 2, i * 2, i * 2));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
        insert->BindValue(0, sql::Value::FromText(ids.back()));
        insert->BindValue(1, sql::Value::FromBlob(png));
        insert->Execute();
    }
    // Gives the red part of the first pixel, equal to the grey level, or -1, which no picture can
    // have, when there is no bitmap.
    const auto greyOf = [&](int i) {
        const BitmapPtr bitmap = backend->Images().Records().GetImageBitmap(ids[i], 1);
        return bitmap ? qRed(bitmap->image().pixel(0, 0)) : -1;
    };
    EXPECT_EQ(greyOf(0), 0); // the records, and the first 16 thumbnails
    // Counted from after the first request, so the statements that load the records and the first
    // 16 thumbnails stay out of the sum.
    const int before = SessionCounter("Com_select");
    // Images 1 to 15 need no statement; 16 starts a read of 64, up to 79, and 80 starts the last
    // one for the remaining 20.
    for (int i = 1; i < kImages; ++i)
        EXPECT_EQ(greyOf(i), i * 2) << i;
    // The 17th to the 80th in one read, the rest in another (less the
    // counter's own statement).
    EXPECT_EQ(SessionCounter("Com_select") - before - 1, 2);
}

} // namespace

namespace {

// Adds nothing to the fixture; it only gives the tests below a suite name of their own.
class ImageProviderDb : public ImageBitmapDb {};

TEST_F(ImageProviderDb, AProvidersKeyAppliesWhenTheImagesOwnIsOff) {
    Magick(QStringLiteral("key.png"), {QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:green")});
    QFile thumb(m_dir.filePath(QStringLiteral("key.png")));
    ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
    const QString id = InsertImage(QString(), QString());
    auto insert = connection->Prepare("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (?,?)", 2);
    insert->BindValue(0, sql::Value::FromText(id));
    insert->BindValue(1, sql::Value::FromBlob(thumb.readAll()));
    insert->Execute();

    // Unkeyed: the keyed form is the processed one.
    EXPECT_EQ(backend->Images().Records().GetImageBitmap(id, 2), backend->Images().Records().GetImageBitmap(id, 1));

    // Counts the provider's calls, to show that its answer is kept with the cached working bitmap.
    int asked = 0;
    backend->Images().Records().SetChromaKeyProvider([&asked](const QString&) {
        ++asked;
        ImageCacheParams key;
        key.IsOn = 1;
        key.KeyColor = 3; // hue keying
        return key;
    });
    EXPECT_FALSE(backend->Images().Records().WorkingBitmaps().Contains(id)); // installing empties the cache
    // The image has no key of its own switched on, so the provider's settings are used when the
    // bitmap is put in the cache.
    const BitmapPtr keyed = backend->Images().Records().GetImageBitmap(id, 2);
    ASSERT_TRUE(keyed);
    // Form 1 leaves the key out, so under a switched-on key the two forms must be different
    // bitmaps.
    EXPECT_NE(keyed, backend->Images().Records().GetImageBitmap(id, 1));
    // The request for form 1 was a cache hit, so the provider was not asked a second time.
    EXPECT_EQ(asked, 1);
}

TEST_F(ImageProviderDb, EventsReachOnlyABackEndsDocument) {
    backend->Images().Records().SetDraftSize(-1, 300);
    EXPECT_EQ(events.Count(QStringLiteral("ImageDraftSizeChanged")), 1);
    // Cleared so that the list checked at the end can only hold what the worker sends.
    events.Clear();
    // A second back-end on its own connection, given a null second argument: its change of draft
    // size must leave the fixture's event list empty.
    JobTestBackend worker(std::shared_ptr<sql::Server>(db.Connect()), nullptr);
    worker.Images().Records().SetDraftSize(-1, 0);
    EXPECT_TRUE(events.Names().isEmpty());
}

} // namespace

// The source size read from picture headers against the size of the decoded
// source form, over files made by ImageMagick: JPEG, PNG and TIFF, quarter
// turns of the adjustments, a free rotation, an EXIF turn, a stored thumbnail
// and a missing file.
#include "document/tests/db/JobFixture.h"

#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "imaging/bitmap/Dib.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Each test makes picture files in a temporary folder, points Images rows at them and compares two
// ways to the same size: GetImageSize, which should read the header only, and a full decode
// through GetImageBitmap. The expected size is taken from the decode, so the tests do not depend
// on the budget the source is scaled to.
class SourceSizeDb : public JobFixture {
protected:
    SourceSizeDb() : JobFixture(QStringLiteral("sourcesize")) {}

    QString InsertImage(const QString& fileName) {
        // An empty file name stores a NULL Filename, which gives a record without a file for the
        // thumbnail test.
        auto insert =
                connection->Prepare("INSERT INTO Images (JobID,Type,Number,Path,Filename) VALUES (?,-1,1,?,?)", 3);
        insert->BindValue(0, sql::Value(jobId));
        insert->BindValue(1, sql::Value::FromText(fileName.isEmpty() ? QString() : m_dir.path()));
        insert->BindValue(2, sql::Value::FromTextOrNull(fileName));
        insert->Execute();
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }

    bool Magick(const QString& name, const QStringList& arguments) {
        QProcess process;
        // The output file goes last, as ImageMagick expects, and its extension selects the format.
        // The tool must be on the search path.
        process.start(QStringLiteral("convert"), arguments + QStringList{m_dir.filePath(name)});
        // A tool that cannot be started, runs longer than 30 seconds or reports an error gives
        // false, and the callers stop at their assertion.
        return process.waitForFinished(30000) && process.exitCode() == 0;
    }

    // The size the decode gives: the source form of the working bitmap.
    QSize DecodedSize(const QString& id) {
        // This fills the working cache as a side effect, so a test that wants the header answer
        // must ask for it first.
        const BitmapPtr source =
                backend->Images().Records().GetImageBitmap(id, static_cast<int>(ImageBitmapForm::Source));
        return source ? QSize(source->width(), source->height()) : QSize(0, 0);
    }

    // The folder and its pictures are removed together with the fixture, after each test.
    QTemporaryDir m_dir;
};

TEST_F(SourceSizeDb, TheHeaderAnswerEqualsTheDecodedSource) {
    struct Case {
        const char* file;
        const char* size;
        QStringList extra;  // ImageMagick options before the output
        const char* update; // applied to the record, may be empty
    };
    // Orientation 1 and 3 are quarter turns that swap the sides, 2 is a half turn that keeps them,
    // and the EXIF value RightTop swaps them too. The sides of 301x300 differ by one pixel, where
    // a different rounding in the two ways would show.
    const Case cases[] = {
            {"wide.jpg", "300x200", {}, ""},
            {"small.png", "64x48", {}, ""}, // enlarged to the budget
            {"tall.tif", "50x120", {}, ""},
            {"quarter.png", "300x200", {}, "Orientation=1"},
            {"half.png", "300x200", {}, "Orientation=2"},
            {"three.jpg", "300x200", {}, "Orientation=3"},
            {"free.png", "300x200", {}, "Rotate=900"}, // not part of the source
            {"exif.jpg", "300x200", {QStringLiteral("-orient"), QStringLiteral("RightTop")}, ""},
            {"near.png", "301x300", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Magick(QLatin1String(c.file),
                           QStringList{QStringLiteral("-size"), QLatin1String(c.size), QStringLiteral("xc:gray")} +
                                   c.extra));
        const QString id = InsertImage(QLatin1String(c.file));
        // The update runs before the record is first read, so no cached orientation can get in the
        // way. An empty text means no update.
        if (*c.update)
            connection->Execute(QByteArray("UPDATE Images SET ") + c.update + " WHERE ImageID=" + id.toLatin1());
        // The order of the next steps matters: the size is read from the header, the cache is
        // checked to be still empty, and only then does the decode fill it.
        const QSize peeked = backend->Images().Records().GetImageSize(id, false);
        EXPECT_FALSE(backend->Images().Records().WorkingBitmaps().Contains(id)); // nothing was decoded
        EXPECT_EQ(peeked, DecodedSize(id));
        EXPECT_EQ(backend->Images().Records().GetImageSize(id, false), peeked); // from the working bitmap now
    }
}

TEST_F(SourceSizeDb, AStoredThumbnailAndAMissingFileAnswerAsTheDecode) {
    ASSERT_TRUE(Magick(QStringLiteral("thumb.jpg"),
                       {QStringLiteral("-size"), QStringLiteral("30x20"), QStringLiteral("xc:gray")}));
    QFile thumb(m_dir.filePath(QStringLiteral("thumb.jpg")));
    ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
    // Without a file name the stored thumbnail is the only picture this record has.
    const QString stored = InsertImage(QString());
    auto insert = connection->Prepare("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (?,?)", 2);
    insert->BindValue(0, sql::Value::FromText(stored));
    insert->BindValue(1, sql::Value::FromBlob(thumb.readAll()));
    insert->Execute();
    connection->Execute("UPDATE Images SET Orientation=1 WHERE ImageID=" + stored.toLatin1()); // stored turned
    // Orientation 1 would make 20x30 of a file, but a stored thumbnail already includes the turn
    // and keeps its 30x20.
    EXPECT_EQ(backend->Images().Records().GetImageSize(stored, false), QSize(30, 20));
    EXPECT_FALSE(backend->Images().Records().WorkingBitmaps().Contains(stored));
    EXPECT_EQ(DecodedSize(stored), QSize(30, 20));

    const QString missing = InsertImage(QStringLiteral("gone.png"));
    // Both ways have to fail alike: a size of 0x0 from the header would hide the missing file from
    // the caller.
    EXPECT_THROW(backend->Images().Records().GetImageSize(missing, false), CMyException);
    EXPECT_THROW(DecodedSize(missing), CMyException);
}

TEST_F(SourceSizeDb, AReplacedFileIsReadAgain) {
    const QString file = QStringLiteral("changing.png");
    ASSERT_TRUE(Magick(file, {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:gray")}));
    const QString id = InsertImage(file);
    const QSize wide = backend->Images().Records().GetImageSize(id, false);
    // The sides are compared with each other because the source is scaled, so 300x200 is not the
    // size to expect.
    EXPECT_GT(wide.width(), wide.height());
    QFile::remove(m_dir.filePath(file));
    ASSERT_TRUE(Magick(file, {QStringLiteral("-size"), QStringLiteral("200x330"), QStringLiteral("xc:gray")}));
    // Same id, same path and no reset in between: the new answer has to come from the new file.
    // Going from 300x200 to 200x330 swaps the longer side, so a remembered size would fail the
    // next check.
    const QSize tall = backend->Images().Records().GetImageSize(id, false);
    EXPECT_LT(tall.width(), tall.height());
    EXPECT_EQ(tall, DecodedSize(id));
}

} // namespace

// The Qt image readers on the real server: a scaled original read from a
// JPEG file, a stored thumbnail asked unoriented, and the original blob.
#include "document/tests/db/JobFixture.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/schema/JobSchema.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

class QtImageReadersDb : public JobFixture {
protected:
    QtImageReadersDb() : JobFixture(QStringLiteral("qtreaders")) {}

    // The shared auxiliary store with its real tables (and no copies).
    void SetUp() override {
        JobFixture::SetUp();
        connection->Execute("DROP DATABASE " + connection->QuoteIdentifier(auxiliaryDatabase));
        ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, db.Name()));
    }

    QString InsertImage(const QString& folder, const QString& file, int orientation) {
        connection->Execute("INSERT INTO Images (JobID,Type,Number,ImageKey,Path,Filename,Orientation) VALUES (" +
                            QByteArray::number(jobId) + ",-1,1,RandomUserKey()," +
                            (folder.isEmpty() ? QByteArray("NULL") : "'" + folder.toUtf8() + "'") + "," +
                            (file.isEmpty() ? QByteArray("NULL") : "'" + file.toUtf8() + "'") + "," +
                            QByteArray::number(orientation) + ")");
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }
    void StoreBitmaps(const QString& id, const QImage& thumbnail, const QImage& original) {
        auto insert = connection->Prepare("INSERT INTO ImageBitmaps (ImageID,Thumbnail,Original) VALUES (?,?,?)");
        insert->BindValue(0, sql::Value::FromText(id));
        insert->BindValue(1, thumbnail.isNull() ? sql::Value() : sql::Value::FromBlob(Png(thumbnail)));
        insert->BindValue(2, original.isNull() ? sql::Value() : sql::Value::FromBlob(Png(original)));
        insert->Execute();
    }
    static QByteArray Png(const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // Red on the left half, blue on the right.
    static QImage TwoHalves(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
        return image;
    }
};

TEST_F(QtImageReadersDb, ScaledOriginalsDecodeAtTheReducedSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(TwoHalves(4000, 3000).save(dir.filePath(QStringLiteral("big.jpg")), "JPEG", 80));
    const QString image = InsertImage(dir.path(), QStringLiteral("big.jpg"), 0);
    EXPECT_EQ(backend->Images().Edits().GetScaledOriginalImage(image, 0.5, true).size(), QSize(2000, 1500));
    EXPECT_EQ(backend->Images().Edits().GetOriginalImage(image, false).size(), QSize(4000, 3000));
    // With no stored copy the thumbnail comes from the file at the type's
    // default budget (524288 bytes for individual images).
    const QSize thumbnail = backend->Images().Edits().GetThumbnailImage(image, true).size();
    EXPECT_EQ(thumbnail, QSize(483, 362));
    EXPECT_EQ(backend->Images().Edits().GetLargestImage(image, false).size(), QSize(4000, 3000));

    const QString missing = InsertImage(dir.path(), QStringLiteral("gone.jpg"), 0);
    EXPECT_TRUE(backend->Images().Edits().GetScaledOriginalImage(missing, 0.5, true).isNull());
    EXPECT_TRUE(backend->Images().Edits().GetThumbnailImage(missing, true).isNull());
}

TEST_F(QtImageReadersDb, AStoredThumbnailAskedUnorientedIsTurnedBack) {
    // Orientation 1: the thumbnail is stored turned; taking it back turns it
    // by +90 degrees, so its top row (red) becomes the right column.
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    QPainter(&stored).fillRect(0, 0, 40, 5, Qt::red);
    const QString image = InsertImage(QString(), QString(), 1);
    StoreBitmaps(image, stored, TwoHalves(20, 40));
    const QImage asStored = backend->Images().Edits().GetThumbnailImage(image, true);
    EXPECT_EQ(asStored.size(), QSize(40, 20));
    const QImage unturned = backend->Images().Edits().GetThumbnailImage(image, false);
    ASSERT_EQ(unturned.size(), QSize(20, 40));
    EXPECT_EQ(QColor(unturned.pixel(19, 20)), QColor(Qt::red));
    EXPECT_EQ(QColor(unturned.pixel(0, 20)), QColor(Qt::blue));
    // The original blob is read at a scale and turned to the orientation.
    const QImage original = backend->Images().Edits().GetScaledOriginalImage(image, 0.5, true);
    EXPECT_EQ(original.size(), QSize(20, 10));
}

} // namespace

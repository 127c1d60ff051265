// Image records on the real server: stored rows load as the record rules
// say, batched and single loads agree, the loader follows a change of the
// image detail columns, and the look-ups by number, key and type.
#include "document/tests/db/JobFixture.h"

#include "base/errors/ErrorReport.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/records/ChromaText.h"
#include "document/images/FaceLandmarks.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Writes rows with plain SQL and reads them back through the image records of the backend, so each
// test checks the loading rules against what the server really stored, not against what the
// records wrote themselves.
class ImageRecordDb : public JobFixture {
protected:
    ImageRecordDb() : JobFixture(QStringLiteral("images")) {}

    // An Images row of the open job with the given extra columns; its id.
    QString InsertImage(const QByteArray& columns = QByteArray(), const QByteArray& values = QByteArray(),
                        int type = -1, int number = 1, int job = 0) {
        // The extra columns and values are pasted behind the fixed ones, so both texts must start
        // with a comma and have the same number of entries, such as ",CropX" with ",0.123". A job
        // of 0 means the open job.
        connection->Execute("INSERT INTO Images (JobID,Type,Number,ImageKey" + columns + ") VALUES (" +
                            QByteArray::number(job ? job : jobId) + "," + QByteArray::number(type) + "," +
                            QByteArray::number(number) + ",RandomUserKey()" + values + ")");
        // MySQL keeps the last insert id per connection and overwrites it with the next insert, so
        // it is read at once.
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }

    // Stores only the beginning of a PNG as the thumbnail. That is enough for rules that look at
    // the header, but the bytes cannot be decoded as a picture.
    void InsertThumbnailPrefix(const QString& id, int colourType) {
        // The length 25 is given because the text contains zero bytes, at which a plain char
        // pointer would end. It covers the PNG signature, the IHDR length and name, a width and
        // height of 1 and the bit depth 8.
        QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08", 25);
        // In a PNG the colour type follows the bit depth, so it is byte 25 counted from 0.
        png.append(static_cast<char>(colourType));
        // The padding brings the prefix to 36 bytes. No pixel data follows.
        png.append(QByteArray(10, '\0'));
        auto insert = connection->Prepare("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (?,?)", 2);
        insert->BindValue(0, sql::Value::FromText(id));
        insert->BindValue(1, sql::Value::FromBlob(png));
        insert->Execute();
    }
};

TEST_F(ImageRecordDb, StoredSettingsLoadAsTheRecordRulesSay) {
    // The columns and values go to InsertImage as they are; the other members are the values
    // expected after loading.
    struct Case {
        const char* columns;
        const char* values;
        int orientation;
        double x, y, scale;
    };
    // Orientation 7 falls back to 0, while 3 is kept. A CropX of 2.0 is limited to 1.5 and a Scale
    // of 0.1 is raised to 0.15. A CropX of 0.123 stored alone loads as 0.12, but 1.499 stored
    // together with a Scale keeps its third decimal.
    const Case cases[] = {
            {",Orientation", ",7", 0, 0.0, 0.0, 1.0},
            {",Orientation,CropX,CropY,Scale", ",3,2.0,0,1", 3, 1.5, 0.0, 1.0},
            {",CropX", ",0.123", 0, 0.12, 0.0, 1.0},
            {",CropX,Scale", ",2.0,0.1", 0, 1.5, 0.0, 0.15},
            {",CropX,Scale", ",1.499,0.1", 0, 1.499, 0.0, 0.15},
    };
    for (const Case& c : cases) {
        // Each case gets a row of its own, so no record cached for an earlier case can answer for
        // it. All of them share type -1 and number 1, which the table accepts.
        const QString id = InsertImage(c.columns, c.values);
        const ImageInfo& info = backend->Images().Records().GetImageInfo(id);
        SCOPED_TRACE(c.values);
        EXPECT_EQ(info.GetAdjustments().Rotation, c.orientation);
        EXPECT_DOUBLE_EQ(info.Crop.X, c.x);
        EXPECT_DOUBLE_EQ(info.Crop.Y, c.y);
        EXPECT_DOUBLE_EQ(info.Crop.Scale, c.scale);
        EXPECT_FALSE(info.Crop.HasTrim);
        // Expected in every case, even the first, whose orientation falls back to 0 and whose crop
        // stays at its defaults.
        EXPECT_TRUE(info.Flags & ImageFlagHasAdjustments);
    }

    // The two trim columns alone switch HasTrim on, whereas the cases above, which store none,
    // expect it off. They arrive as TrimWidth 4 and TrimHeight 5. The saturation of 40 is within
    // its range and stays as stored.
    const QString trimmed = InsertImage(",TrimX,TrimY,CcSaturation", ",4,5,40");
    EXPECT_TRUE(backend->Images().Records().GetImageInfo(trimmed).Crop.HasTrim);
    EXPECT_EQ(backend->Images().Records().GetImageInfo(trimmed).Crop.TrimWidth, 4);
    EXPECT_EQ(backend->Images().Records().GetImageInfo(trimmed).Crop.TrimHeight, 5);
    EXPECT_EQ(backend->Images().Records().GetImageInfo(trimmed).ColorCorrection.Saturation, 40);

    // One value out of range clamps all six, each to its own range.
    const QString clamped = InsertImage(",CcRed,CcGreen,CcContrast,CcSaturation", ",-50,12.9,25,-30");
    // Red goes from -50 to -40, contrast from 25 to 20 and saturation from -30 to -20. Green is
    // within its range but loses its fraction: 12.9 becomes 12, cut and not rounded.
    const ImageColorCorrection cc = backend->Images().Records().GetImageColorCorrection(clamped);
    EXPECT_EQ(cc.Red, -40);
    EXPECT_EQ(cc.Green, 12);
    EXPECT_EQ(cc.Contrast, 20);
    EXPECT_EQ(cc.Saturation, -20);
}

TEST_F(ImageRecordDb, FlagsComeFromTheColumnsAndTheThumbnailHeader) {
    // Four records cover the cases: a thumbnail with alpha, one without, a file name without a
    // thumbnail, and neither.
    const QString alpha = InsertImage(",IsTagged,Preference", ",1,2");
    // Colour type 6 is PNG truecolour with an alpha channel; 2, used for the next record, is
    // truecolour without one.
    InsertThumbnailPrefix(alpha, 6);
    const QString opaque = InsertImage();
    InsertThumbnailPrefix(opaque, 2);
    // The file does not have to exist: the flags and the joined path come from the columns alone.
    const QString fileOnly = InsertImage(",Path,Filename", ",'/photos','a.jpg'");
    const QString nothing = InsertImage();

    const std::uint32_t alphaFlags = backend->Images().Records().GetImageInfo(alpha).Flags;
    EXPECT_TRUE(alphaFlags & ImageFlagAlphaThumbnail);
    EXPECT_TRUE(alphaFlags & ImageFlagIsTagged);
    // The preference is a small number kept inside the flag bits. Masking and comparing with the
    // shifted 2 checks the value itself, where a plain bit test would also accept 3.
    EXPECT_EQ(alphaFlags & ImageFlagPreferenceMask, 2u << kImagePreferenceShift);
    EXPECT_TRUE(alphaFlags & ImageFlagIsInLab); // the column's default
    EXPECT_FALSE(backend->Images().Records().GetImageInfo(opaque).Flags & ImageFlagAlphaThumbnail);
    const ImageInfo& file = backend->Images().Records().GetImageInfo(fileOnly);
    // A file name is enough to count as having a picture, and without a thumbnail there is no
    // alpha to report.
    EXPECT_EQ(file.Flags & (ImageFlagNoPicture | ImageFlagAlphaThumbnail), 0u);
    EXPECT_TRUE(file.HasFile());
    EXPECT_EQ(file.PathFileName, QStringLiteral("/photos/a.jpg"));
    EXPECT_TRUE(backend->Images().Records().GetImageInfo(nothing).HasNoPicture());
}

TEST_F(ImageRecordDb, ExtrasViewsFacesMarksAndChromaKeyLoad) {
    const QString id = InsertImage();
    const QByteArray image = id.toLatin1();
    // Only the field name is given, so every value column stays NULL. The next row differs by its
    // IntegerValue of 3.
    connection->Execute("INSERT INTO ImageExtras (ImageID,FieldName) VALUES (" + image + ",'Retoucher')");
    connection->Execute("INSERT INTO ImageExtras (ImageID,FieldName,IntegerValue) VALUES (" + image + ",'Pose',3)");
    connection->Execute("INSERT INTO ImageViewSets (JobID,Code) VALUES (" + QByteArray::number(jobId) + ",'Wide')");
    const QByteArray view = Scalar("SELECT LAST_INSERT_ID()").ToAnsi();
    // There is no column list here, so the values must follow the order of the table's columns. A
    // column added to ImageViews would break this statement.
    connection->Execute("INSERT INTO ImageViews VALUES (" + image + "," + view + ",0.5,0.25,2.0)");
    // Head and Navel are stored and Feet is left NULL, which gives the test one set mark and one
    // unset mark to compare.
    connection->Execute("INSERT INTO ImageMarks (ImageID,Head,Navel) VALUES (" + image + ",0.2,0.6)");
    connection->Execute("INSERT INTO ImageFaceControls (ImageID) VALUES (" + image + ")");

    FaceLandmarks landmarks = EmptyLandmarks();
    // Only the first point is touched, and only its X is a number. The others keep what
    // EmptyLandmarks gave them, which the check on point 20 expects to be NaN.
    landmarks[0] = {0.25, std::numeric_limits<double>::quiet_NaN()};
    // Two placeholders are bound; the rest is literal. The left eye estimate is negative on
    // purpose and the right one is left out.
    auto face = connection->Prepare("INSERT INTO ImageFaces (ImageID,FaceIndex,CaptureX,Landmarks,LeftEyeEstimate) "
                                    "VALUES (?,0,0.5,?,-0.8)",
                                    2);
    face->BindValue(0, sql::Value::FromText(id));
    face->BindValue(1, sql::Value::FromBlob(EncodeLandmarks(landmarks)));
    face->Execute();
    // The profile and the opaque list are stored in the form EncodeChromaText gives them, so
    // loading has to undo that before the text can be read.
    auto chroma = connection->Prepare("INSERT INTO ImageChromaKeys (ImageID,IsOn,Profile,Opaque) VALUES (?,1,?,?)", 3);
    chroma->BindValue(0, sql::Value::FromText(id));
    chroma->BindValue(1, sql::Value::FromAnsi(EncodeChromaText("profile text")));
    // The text holds three groups of five numbers, each a kind followed by four values: 0 with 1
    // to 4, 1 with 5 to 8, and 2 with zeros.
    chroma->BindValue(2, sql::Value::FromAnsi(EncodeChromaText(" 0 1 2 3 4 1 5 6 7 8 2 0 0 0 0")));
    chroma->Execute();

    const ImageInfo& info = backend->Images().Records().GetImageInfo(id);
    // A named extra with every value NULL defines the field without a value.
    EXPECT_TRUE(info.ExtraFields.Contains(QStringLiteral("Retoucher")));
    // Definition and value are separate: a form can offer the field although this image holds
    // nothing in it.
    EXPECT_FALSE(info.ExtraValues.Contains(QStringLiteral("Retoucher")));
    EXPECT_EQ(info.ExtraValues.Lookup(QStringLiteral("Pose")).lVal, 3);
    // The view crops are keyed by the id of the view set as text, not by its code 'Wide'.
    ASSERT_EQ(info.ViewCrops->count(QString::fromLatin1(view)), 1u);
    EXPECT_DOUBLE_EQ(info.ViewCrops->at(QString::fromLatin1(view)).Scale, 0.5);
    EXPECT_FALSE(info.Marks.Head.Unset);
    EXPECT_DOUBLE_EQ(info.Marks.Head.Position, 0.2);
    EXPECT_TRUE(info.Marks.Feet.Unset);
    // An unset mark carries the position -1, outside the fractions used for real positions such as
    // 0.2.
    EXPECT_EQ(info.Marks.Feet.Position, -1.0);
    EXPECT_FALSE(info.FacesUnknown);
    ASSERT_EQ(info.Faces->size(), 1u);
    const ImageFace& loaded = info.Faces->front();
    // The stored -0.8 is split up: the sign gives the state 0 and the magnitude gives the value
    // 0.8. The right eye has no estimate in the row and gets the state -1.
    EXPECT_EQ(loaded.LeftEye.State, 0);
    EXPECT_DOUBLE_EQ(loaded.LeftEye.Value, 0.8);
    EXPECT_EQ(loaded.RightEye.State, -1);
    EXPECT_DOUBLE_EQ(loaded.Landmarks[0].X, 0.25);
    EXPECT_TRUE(std::isnan(loaded.Landmarks[0].Y)); // NaN survives the stored document
    EXPECT_TRUE(std::isnan(loaded.Landmarks[20].X));
    EXPECT_TRUE(info.ChromaKey.IsSwitchedOn());
    // Method is not among the inserted columns, so 1 is what a row without a stated method loads
    // with.
    EXPECT_EQ(info.ChromaKey.Method, 1);
    EXPECT_EQ(info.ChromaKey.Profile, QByteArray("profile text"));
    ASSERT_EQ(info.ChromaKey.Opaque.size(), 2u); // the third group's kind is above 1
    // Index 0 of a group is its kind, so index 4 of the second group is its last value, 8.
    EXPECT_EQ(info.ChromaKey.Opaque[1][4], 8);
}

TEST_F(ImageRecordDb, AChromaTextInflatingBeyondTheBoundLoadsWithoutItAndIsReportedOnce) {
    // 64 MiB of zeros compress to some 64 KB: stored, it would inflate whole.
    const QByteArray bomb = EncodeChromaText(QByteArray(64 * 1024 * 1024, '\0'));
    // Checks the premise of the test: the stored text is small, so its size in the table gives no
    // hint of the 64 MiB behind it.
    ASSERT_LT(bomb.size(), 200 * 1024);
    auto chroma = connection->Prepare("INSERT INTO ImageChromaKeys (ImageID,IsOn,Profile,Opaque) VALUES (?,1,?,?)", 3);
    QStringList ids;
    for (int n = 1; n <= 3; ++n) {
        ids << InsertImage(QByteArray(), QByteArray(), -1, n);
        chroma->BindValue(0, sql::Value::FromText(ids.last()));
        // Rows 1 and 2 carry the oversized text in both columns, and row 3 carries ordinary texts
        // in both.
        chroma->BindValue(1, sql::Value::FromAnsi(n == 3 ? EncodeChromaText("good profile") : bomb));
        chroma->BindValue(2, sql::Value::FromAnsi(n == 3 ? EncodeChromaText(" 0 1 2 3 4") : bomb));
        chroma->Execute();
    }
    // The capture must exist before the first GetImageInfo, because the report is raised while a
    // record loads.
    ScopedReportCapture reports;
    for (const QString& id : ids)
        backend->Images().Records().GetImageInfo(id);
    // A refused text leaves its own field empty and the record still loads. The third image shows
    // that ordinary texts are read after the refusals.
    EXPECT_TRUE(backend->Images().Records().GetImageInfo(ids[0]).ChromaKey.Profile.isEmpty());
    EXPECT_TRUE(backend->Images().Records().GetImageInfo(ids[1]).ChromaKey.Opaque.empty());
    EXPECT_EQ(backend->Images().Records().GetImageInfo(ids[2]).ChromaKey.Profile, QByteArray("good profile"));
    EXPECT_EQ(backend->Images().Records().GetImageInfo(ids[2]).ChromaKey.Opaque.size(), 1u);
    // Two images with two oversized texts each make four refusals but one report. The assertion
    // also guards the access to the first report below.
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_TRUE(reports.Reports()[0].text.contains(QStringLiteral("chroma key")))
            << reports.Reports()[0].text.toStdString();
}

TEST_F(ImageRecordDb, BatchedAndSingleLoadsGiveEqualRecords) {
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        // The file name and the note carry the loop index, so a batch that handed one image's
        // values to another would show up in the comparison.
        ids << InsertImage(",CropX,CcRed,Path,Filename", ",0.25,5,'/p','f" + QByteArray::number(i) + ".jpg'", -1,
                           i + 1);
        connection->Execute("INSERT INTO ImageMarks (ImageID,Feet) VALUES (" + ids.back().toLatin1() + ",0.9)");
        connection->Execute("INSERT INTO ImageExtras (ImageID,FieldName,TextValue) VALUES (" + ids.back().toLatin1() +
                            ",'Note','n" + QByteArray::number(i) + "')");
    }
    // Listing the type comes before the first GetImageInfo, so this backend knows all three ids
    // and can load them together. The fresh backend is never asked for a list.
    backend->Images().Records().GetImageIdsByType(-1);
    auto single = FreshBackend(); // lists nothing first: loads one record at a time
    for (const QString& id : ids) {
        // The two references come from different backends, so the second load cannot disturb the
        // first record.
        const ImageInfo& batched = backend->Images().Records().GetImageInfo(id);
        const ImageInfo& alone = single->Images().Records().GetImageInfo(id);
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(batched.Reference, alone.Reference);
        EXPECT_EQ(batched.Key, alone.Key);
        EXPECT_EQ(batched.PathFileName, alone.PathFileName);
        EXPECT_EQ(batched.Crop, alone.Crop);
        EXPECT_EQ(batched.ColorCorrection, alone.ColorCorrection);
        EXPECT_EQ(batched.Marks, alone.Marks);
        EXPECT_EQ(batched.Flags, alone.Flags);
        EXPECT_EQ(batched.ExtraValues.Lookup(QStringLiteral("Note")).bstrVal,
                  alone.ExtraValues.Lookup(QStringLiteral("Note")).bstrVal);
        EXPECT_EQ(batched.FacesUnknown, alone.FacesUnknown);
    }
}

TEST_F(ImageRecordDb, TheLoaderFollowsAChangeOfTheDetailColumns) {
    connection->Execute("ALTER TABLE ImageDetails ADD COLUMN Grade VARCHAR(8) NULL");
    // Sequence 2 leaves room for a field that is put in front later.
    connection->Execute("INSERT INTO Fields (FieldSet,Sequence,Name,Type) VALUES (4,2,'Grade',0)");
    // Detail values are looked up by the id of the field as text, not by the column name.
    const QString grade = Scalar("SELECT LAST_INSERT_ID()").ToQString();
    const QString first = InsertImage();
    const QString second = InsertImage();
    connection->Execute("INSERT INTO ImageDetails (ImageID,Grade) VALUES (" + first.toLatin1() + ",'5A'),(" +
                        second.toLatin1() + ",'6B')");
    // This read has to come before the change: it makes the loader take up the column list while
    // Grade is the only added field.
    ASSERT_EQ(backend->Images().Records().GetImageDetails(first).Lookup(grade).bstrVal, QStringLiteral("5A"));

    // A field defined while the job is open, ahead of the first one.
    connection->Execute("ALTER TABLE ImageDetails ADD COLUMN Teacher VARCHAR(32) NULL");
    // Sequence 1 places Teacher ahead of Grade, so the position of Grade among the details moves.
    // A field added at the end would not test that.
    connection->Execute("INSERT INTO Fields (FieldSet,Sequence,Name,Type) VALUES (4,1,'Teacher',0)");
    const QString teacher = Scalar("SELECT LAST_INSERT_ID()").ToQString();
    connection->Execute("UPDATE ImageDetails SET Teacher='Mrs Day' WHERE ImageID=" + second.toLatin1());
    // The SQL above went past the backend, so it has to be told to forget the field definitions it
    // read earlier.
    backend->Details().ResetDetailState();

    const DetailsValues details = backend->Images().Records().GetImageDetails(second);
    // Both values are checked because a loader still using the old positions could file one
    // field's value under the other's id.
    EXPECT_EQ(details.Lookup(grade).bstrVal, QStringLiteral("6B"));
    EXPECT_EQ(details.Lookup(teacher).bstrVal, QStringLiteral("Mrs Day"));
}

TEST_F(ImageRecordDb, NumbersKeysAndTypesAreLookedUp) {
    // The rows are inserted out of order, so the order by number differs from the order by id and
    // the list shows which one is used.
    const QString later = InsertImage(QByteArray(), QByteArray(), -1, 2);
    const QString first = InsertImage(QByteArray(), QByteArray(), -1, 1);
    const QString tieA = InsertImage(QByteArray(), QByteArray(), -1, 3);
    const QString tieB = InsertImage(QByteArray(), QByteArray(), -1, 3);
    EXPECT_EQ(backend->Images().Records().GetImageKeys(-1),
              (QStringList{first, later, tieA, tieB})); // equal numbers by ImageID
    EXPECT_EQ(backend->Images().Records().GetImageNumber(first), 1);
    // Two images are stored with number 3 and none with 4, yet 4 finds tieB: the number asked for
    // is the place in the ordered list, here the fourth of four.
    EXPECT_EQ(backend->Images().Records().GetImageByNumber(4, -1), tieB);
    try {
        backend->Images().Records().GetImageByNumber(0, -1);
        // Without this line the test would also pass if no exception came.
        ADD_FAILURE() << "number 0 was answered";
    } catch (const std::out_of_range& e) {
        // The message names the type, the number asked for and the range, whose end 4 is the count
        // of images of this type in the job.
        EXPECT_STREQ(e.what(), "No image of type -1 has the number 0 (they are numbered 1 to 4)");
    }

    const int otherJob = InsertJob(QStringLiteral("Other job"), QStringLiteral("OTHERJOB"));
    // Type and number equal those of an image in the open job, so only the job tells the two
    // apart.
    const QString foreign = InsertImage(QByteArray(), QByteArray(), -1, 1, otherJob);
    // The key is made by the server during the insert and has to be read back.
    const QString foreignKey = Scalar("SELECT ImageKey FROM Images WHERE ImageID=" + foreign.toLatin1()).ToQString();
    // The search limited to the open job answers with an empty id; the one over all jobs finds the
    // image.
    EXPECT_EQ(backend->Images().Records().FindImageKey(foreignKey), QString());
    EXPECT_EQ(backend->Images().Records().FindImageKeyInAnyJob(foreignKey), foreign);
    EXPECT_EQ(backend->Images().Records().GetImageJobId(foreign), otherJob);

    // A missing row answers 0 once and then from the cache: a row made
    // afterwards is not seen.
    const int missing = Scalar("SELECT MAX(ImageID)+100 FROM Images").ToInt();
    // The id lies 100 above the highest one, so no row has it yet. This call is what puts the
    // answer 0 into the cache.
    EXPECT_EQ(backend->Images().Records().GetImageType(QString::number(missing)), 0);
    connection->Execute("INSERT INTO Images (ImageID,JobID,Type) VALUES (" + QByteArray::number(missing) + "," +
                        QByteArray::number(jobId) + ",-2)");
    // The row now exists with type -2, so an answer of 0 can only come from the cache.
    EXPECT_EQ(backend->Images().Records().GetImageType(QString::number(missing)), 0);
    EXPECT_EQ(backend->Images().Records().GetImageNumber(QString::number(missing)), 0);
}

} // namespace

// Masks on the real server: one row per picture, the auxiliary copy
// replaced rather than added, texts read without the picture, pictures
// turned per orientation and cached, and an image's mask only while it is on.
#include "document/images/resources/tests/db/ResourceFixture.h"

namespace {

// AddMask stores a grey picture under a code and returns its id, and GetMaskImage takes that id
// with an orientation and a flag for the full copy. Reduced pictures come from the job database
// and full ones from the auxiliary store, which the tests also read and fill directly with
// sqlite3. GetImageMaskBitmap starts from an image instead and takes mask, orientation and on/off
// state from its row, so one test writes such rows itself. Sizes are chosen so that width and
// height show which copy was read and how it was turned.
class MaskStoreDb : public ResourceFixture {
protected:
    MaskStoreDb() : ResourceFixture(QStringLiteral("masks")) {}

    // Writes an image row directly and returns its id. Type and Number are fixed, so the images of
    // one test differ only in the mask, its switch and the orientation.
    QString InsertImage(const QString& maskId, bool maskOn, int orientation) {
        auto insert = connection->Prepare(
                "INSERT INTO Images (JobID,Type,Number,MaskOn,MaskID,Orientation) VALUES (?,-1,1,?,?,?)", 4);
        insert->BindValue(0, sql::Value(jobId));
        insert->BindValue(1, sql::Value(maskOn ? 1 : 0));
        insert->BindValue(2, sql::Value::FromText(maskId));
        insert->BindValue(3, sql::Value(orientation));
        insert->Execute();
        // LAST_INSERT_ID belongs to the connection that made the insert, so it must be asked there
        // and before another insert.
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }
};

TEST_F(MaskStoreDb, TheSamePictureTwiceWritesOnceAndTheAuxiliaryFileKeepsOneRowPerMask) {
    const QString store = AttachPrivateStore();
    auto other = FreshBackend(); // another workstation, its key map loaded before the add below
    ASSERT_TRUE(other->AttachAuxiliary(QStringLiteral("Fixture"), store));
    // This row is the first of the two counted below; the large oval is the second.
    other->ImageResources().AddMask(Picture(5, 5, 0, QImage::Format_Grayscale8), QStringLiteral("dot"));

    const BitmapPtr oval = Picture(800, 600, 128, QImage::Format_Grayscale8);
    const QString id = backend->ImageResources().AddMask(oval, QStringLiteral("masks\\Oval.tif"));
    // Taken directly before the repeated add, so that an unchanged value means the add ran no
    // prepared statement.
    const int executed = SessionCounter("Com_stmt_execute");
    EXPECT_EQ(backend->ImageResources().AddMask(Picture(800, 600, 128, QImage::Format_Grayscale8), QStringLiteral("x")),
              id);
    EXPECT_EQ(SessionCounter("Com_stmt_execute"), executed);
    // This backend loaded its keys before the oval existed, yet it must return the same id. Its
    // add also rewrites the auxiliary copy under the new name.
    EXPECT_EQ(other->ImageResources().AddMask(oval, QStringLiteral("again/Oval2.tif")), id);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Masks"), 2);

    // The count catches a second row and MAX shows the surviving name. Only the part after the
    // last separator is kept, from a code with a backslash at first and with a slash here.
    EXPECT_EQ(Sqlite(store, QStringLiteral("SELECT COUNT(*)||':'||MAX(Filename) FROM Masks WHERE ExtMaskID=") + id),
              QStringLiteral("1:Oval2.tif"));
    const BitmapPtr full = backend->ImageResources().GetMaskImage(id, 0, true);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 800);
    EXPECT_EQ(full->bitsPerPixel(), 8);
    const BitmapPtr reduced = backend->ImageResources().GetMaskImage(id, 0, false);
    ASSERT_TRUE(reduced);
    // The original has 800 * 600 = 480000 pixels of one byte, above the limit of 131072, so the
    // reduced copy must really be smaller.
    EXPECT_LE(reduced->width() * reduced->height(), 0x20000);
}

// Id 77 is written to the auxiliary file alone, which shows that a full read does not need a row
// in the job's own table.
TEST_F(MaskStoreDb, AFileWrittenWithDuplicateRowsReadsItsNewestAndAMissingPictureWritesNoRow) {
    const QString store = AttachPrivateStore();
    const QString older = m_dir.filePath(QStringLiteral("older.png"));
    const QString newer = m_dir.filePath(QStringLiteral("newer.png"));
    // The widths 10 and 30 tell the two rows apart; the row inserted last, 30 wide, has to win.
    Picture(10, 10, 0, QImage::Format_Grayscale8)->saveFile(older, pmvImage::FormatPng);
    Picture(30, 10, 0, QImage::Format_Grayscale8)->saveFile(newer, pmvImage::FormatPng);
    // What earlier programs left behind: REPLACE INTO added a row each time.
    ASSERT_EQ(Sqlite(store, QStringLiteral("INSERT INTO Masks (ExtMaskID,Filename,Image) VALUES "
                                           "(77,'a',readfile('%1')),(77,'b',readfile('%2'))")
                                    .arg(older, newer)),
              QString());
    const BitmapPtr read = backend->ImageResources().GetMaskImage(QStringLiteral("77"), 0, true);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width(), 30);

    // A picture without pixels still gets a mask row and an id, but nothing is put into the
    // auxiliary file for it.
    const QString none = backend->ImageResources().AddMask(pmvImage::Dib::make(), QStringLiteral("empty"));
    EXPECT_FALSE(none.isEmpty());
    EXPECT_EQ(Sqlite(store, QStringLiteral("SELECT COUNT(*) FROM Masks WHERE ExtMaskID=") + none), QStringLiteral("0"));
}

TEST_F(MaskStoreDb, TextsAloneAreNotCachedAndPicturesTurnPerOrientation) {
    const QString id =
            backend->ImageResources().AddMask(Picture(40, 20, 255, QImage::Format_Grayscale8), QStringLiteral("B"));
    // The codes are added in the order B, A, so a key list that starts with A is sorted by code
    // and not by id.
    backend->ImageResources().AddMask(Picture(30, 20, 1, QImage::Format_Grayscale8), QStringLiteral("A"));
    auto fresh = FreshBackend();
    // The text is asked for before the picture on purpose: an entry holding only the code must not
    // keep the later call from loading the bitmap.
    EXPECT_EQ(fresh->ImageResources().GetMaskCode(id), QStringLiteral("B"));
    EXPECT_EQ(fresh->ImageResources().GetMaskCode(QStringLiteral("999999")), QString());

    // Orientation 1 is a quarter turn, so 40x20 becomes 20x40.
    const BitmapPtr turned = fresh->ImageResources().GetMaskImage(id, 1, false);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width(), 20);
    EXPECT_EQ(turned->height(), 40);
    // The pointers are compared, so the second call must return the same turned bitmap and not
    // turn it again.
    EXPECT_EQ(fresh->ImageResources().GetMaskImage(id, 1, false), turned); // cached per orientation
    // Orientation 4 keeps the width of 40, and it must not be answered with the bitmap cached for
    // orientation 1.
    const BitmapPtr unturned = fresh->ImageResources().GetMaskImage(id, 4, false);
    ASSERT_TRUE(unturned);
    EXPECT_EQ(unturned->width(), 40);

    EXPECT_EQ(fresh->ImageResources().GetMaskKeys().size(), 2);
    EXPECT_EQ(fresh->ImageResources().GetMaskCode(fresh->ImageResources().GetMaskKeys().first()),
              QStringLiteral("A")); // by code

    fresh->ResetAuxiliaryState(); // no auxiliary store: no full mask
    EXPECT_FALSE(fresh->ImageResources().GetMaskImage(id, 0, true));
}

// Both images name the same mask, so the switch alone decides why one gives a bitmap and the other
// null.
TEST_F(MaskStoreDb, AnImagesMaskCountsOnlyWhileItIsOn) {
    const QString mask =
            backend->ImageResources().AddMask(Picture(40, 20, 255, QImage::Format_Grayscale8), QStringLiteral("m"));
    const QString on = InsertImage(mask, true, 3);
    const QString off = InsertImage(mask, false, 0);
    const BitmapPtr bitmap = backend->ImageResources().GetImageMaskBitmap(on, false);
    ASSERT_TRUE(bitmap);
    // An odd number of quarter turns swaps the sides, so the 40 wide mask comes out 20 wide.
    EXPECT_EQ(bitmap->width(), 20); // three quarter turns
    // The full copy works without a private file because the fixture starts the job on the shared
    // auxiliary store.
    EXPECT_TRUE(backend->ImageResources().GetImageMaskBitmap(on, true));
    EXPECT_FALSE(backend->ImageResources().GetImageMaskBitmap(off, false));
}

} // namespace

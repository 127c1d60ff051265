// Backgrounds on the real server: stored once per content key (the md5sum of
// the BGR rows), an empty key never shared, the auxiliary copy replaced
// rather than added, the full picture read from the store or the job's
// folders with the caller's retry policy, and a portal Source that points
// outside the job's folders left unopened.
#include "document/images/resources/tests/db/ResourceFixture.h"

#include "base/archive/Base64.h"
#include "base/errors/Exception.h"
#include "document/images/resources/ImageResourceHelpers.h"
#include "document/images/OnError.h"

#include <QFile>

namespace {

// The tests add pictures through one backend and read them back through the same interface, then
// check the result from outside with direct SQL counts, the sqlite3 tool and an md5sum run.
// AddBackground takes a bitmap, a code and an optional key, and returns the row's id, which the
// later getters take. AddBackgroundData makes a row from texts alone, so its full picture has to
// come from a file. A second backend from FreshBackend plays another workstation, with a key map
// of its own. Pictures differ in width or colour so that an assertion can tell which copy was
// read.
class BackgroundStoreDb : public ResourceFixture {
protected:
    BackgroundStoreDb() : ResourceFixture(QStringLiteral("backgrounds")) {}
};

// The key md5sum gives for the picture's rows written as BGR to a file.
QString Md5sumKey(const QImage& image, const QString& file) {
    // Format_RGB888 lays out red, green, blue in memory; the swap turns each triple into blue,
    // green, red before the bytes are written raw.
    const QImage bgr = image.convertToFormat(QImage::Format_RGB888).rgbSwapped();
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    // Rows are written one at a time because QImage pads each scan line to a multiple of 4 bytes.
    // A picture 5 pixels wide has 16-byte lines of which only 15 are pixels, and the padding would
    // change the digest.
    for (int y = 0; y < bgr.height(); ++y)
        out.write(reinterpret_cast<const char*>(bgr.constScanLine(y)), bgr.width() * 3);
    // Closing flushes the buffered rows; md5sum is another process and would otherwise digest a
    // shortened file.
    out.close();
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), {file});
    md5sum.waitForFinished();
    // md5sum prints 32 hex digits and then the file name. Cutting at 32 drops the name, and
    // fromHex packs the digits into the 16 raw bytes that EncodeKey reads.
    const QByteArray digest = QByteArray::fromHex(md5sum.readAllStandardOutput().left(32));
    QByteArray key;
    EncodeKey(key, reinterpret_cast<const unsigned char*>(digest.constData()));
    return QString::fromLatin1(key);
}

// Follows one 640x480 picture through three adds: the first stores it, the second is answered from
// the backend's own memory, and the third comes from a backend whose key map is older than the
// row.
TEST_F(BackgroundStoreDb, TheSameBitmapTwiceIsOneRowAndTheSecondAddRunsNoStatement) {
    const QString store = AttachPrivateStore();
    // Another workstation on the same job, its key map already loaded.
    auto other = FreshBackend();
    ASSERT_TRUE(other->AttachAuxiliary(QStringLiteral("Fixture"), store));
    // Asking for the keys loads this backend's map while the table is still empty, so the sky
    // picture added below by the first backend is not in it.
    EXPECT_TRUE(other->ImageResources().GetBackgroundKeys().empty());
    // This row belongs to the other workstation and accounts for one of the two rows counted
    // further down.
    other->ImageResources().AddBackground(Picture(4, 4, qRgb(0, 0, 0)), QStringLiteral("Black.png"), QString());
    const BitmapPtr sky = Picture(640, 480, qRgb(90, 160, 230));
    // The empty last argument leaves the key to be computed from the pixels, which is what the
    // comparison with md5sum then checks.
    const QString id =
            backend->ImageResources().AddBackground(sky, QStringLiteral("C:\\Backgrounds\\Sky.jpg"), QString());
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(backend->ImageResources().GetBackgroundKey(id),
              Md5sumKey(sky->image(), m_dir.filePath(QStringLiteral("rows.bgr"))));

    // Both counters are read directly before the second add, because a statement run in between on
    // this session would raise them and spoil the comparison.
    const int executed = SessionCounter("Com_stmt_execute");
    const int selected = SessionCounter("Com_select");
    // A separate bitmap with equal pixels and another code: the match is made on content, so
    // neither object identity nor the name matters.
    EXPECT_EQ(backend->ImageResources().AddBackground(Picture(640, 480, qRgb(90, 160, 230)),
                                                      QStringLiteral("Other.jpg"), QString()),
              id);
    EXPECT_EQ(SessionCounter("Com_stmt_execute"), executed);
    EXPECT_EQ(SessionCounter("Com_select"), selected);
    // This count runs a SELECT itself, so it has to come after the Com_select check.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Backgrounds"), 2);

    // The reduced copy fits 0x80000 bytes of 24-bit pixels; the full one is in
    // the auxiliary file under the code's file name.
    const BitmapPtr reduced =
            backend->ImageResources().GetBackgroundBitmap(id, static_cast<int>(BackgroundBitmapForm::Source));
    ASSERT_TRUE(reduced);
    // The source picture needs 640 * 480 * 3 = 921600 bytes, above the limit of 524288, so this
    // holds only if the stored copy was scaled down.
    EXPECT_LE(reduced->width() * reduced->height() * 3, 0x80000);
    // sqlite3 prints one line per matching row, so comparing the whole output with a single
    // "id:name" also proves that no second row exists for the id.
    const QString rows =
            QStringLiteral("SELECT ExtBackgroundID||':'||Filename FROM Backgrounds WHERE ExtBackgroundID=") + id;
    // Only the last part of the code's path is kept, and the repeated add as Other.jpg left the
    // name alone.
    EXPECT_EQ(Sqlite(store, rows), id + QStringLiteral(":Sky.jpg"));
    const BitmapPtr full = backend->ImageResources().GetBackgroundImage(id);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 640);

    // The other workstation adds the same picture: the row is found again and
    // the auxiliary copy replaced, one row per id.
    EXPECT_EQ(other->ImageResources().AddBackground(sky, QStringLiteral("Again.jpg"), QString()), id);
    EXPECT_EQ(Sqlite(store, rows), id + QStringLiteral(":Again.jpg"));
}

// A Dib without pixels has no rows to digest and so gets no key. Two such adds must stay two
// backgrounds, or unrelated broken pictures would be merged into one.
TEST_F(BackgroundStoreDb, AnEmptyKeyIsStoredAsNullAndNeverShared) {
    const QString first =
            backend->ImageResources().AddBackground(pmvImage::Dib::make(), QStringLiteral("broken1"), QString());
    const QString second =
            backend->ImageResources().AddBackground(pmvImage::Dib::make(), QStringLiteral("broken2"), QString());
    EXPECT_NE(first, second);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Backgrounds WHERE BackgroundKey IS NULL"), 2);
    // Searching for an empty key finds nothing although two keyless rows exist; they can still be
    // found by code, and the key list leaves them out.
    EXPECT_EQ(backend->ImageResources().FindBackgroundKey(QString()), QString());
    EXPECT_EQ(backend->ImageResources().FindBackgroundCode(QStringLiteral("broken2")), second);
    EXPECT_TRUE(backend->ImageResources().GetBackgroundKeys().empty());

    // Two pictures under one given key: the first keeps it.
    const QString given = backend->ImageResources().AddBackground(Picture(8, 8, qRgb(1, 1, 1)), QStringLiteral("a"),
                                                                  QStringLiteral("K"));
    EXPECT_EQ(backend->ImageResources().AddBackground(Picture(8, 8, qRgb(2, 2, 2)), QStringLiteral("b"),
                                                      QStringLiteral("K")),
              given);
    EXPECT_EQ(backend->ImageResources().GetBackgroundCode(given), QStringLiteral("a"));
}

// Forms 0, 2 and 4 give a bitmap while 1 and 3 throw. An unknown id is not an error: it gives an
// empty code and a null bitmap.
TEST_F(BackgroundStoreDb, BitmapFormsAndMissingRows) {
    const QString id =
            backend->ImageResources().AddBackground(Picture(20, 10, qRgb(5, 6, 7)), QStringLiteral("x"), QString());
    EXPECT_TRUE(backend->ImageResources().GetBackgroundBitmap(id, 0));
    // The pointers are compared, so forms 2 and 4 must hand out the same bitmap object and not two
    // equal copies.
    EXPECT_EQ(backend->ImageResources().GetBackgroundBitmap(id, 2),
              backend->ImageResources().GetBackgroundBitmap(id, 4));
    for (int form : {1, 3}) {
        try {
            backend->ImageResources().GetBackgroundBitmap(id, form);
            // Reached only when the call returns normally; without it a form that stopped throwing
            // would pass unnoticed.
            ADD_FAILURE() << "form " << form;
        } catch (const CMyException& error) {
            EXPECT_EQ(error.GetHResult(), E_UNEXPECTED);
        }
    }
    EXPECT_EQ(backend->ImageResources().GetBackgroundCode(QStringLiteral("999999")), QString());
    EXPECT_FALSE(backend->ImageResources().GetBackgroundBitmap(QStringLiteral("999999"), 0));
}

// The prompt callback stands in for the user. It creates the file during the first prompt, so the
// picture can be found only if Retry really searches the folders again.
TEST_F(BackgroundStoreDb, RetryReadsTheStoreAndFilesAgainAndIgnoreGivesNone) {
    backend->ResetAuxiliaryState(); // a job without an auxiliary store: the full picture is a file
    const QString folder = AddJobFolder(JobPathBackgrounds, QStringLiteral("backgrounds"));
    // The folder in this code is not used as it stands: the file is looked for by name in the
    // job's folder, and Meadow.png has to match meadow.PNG despite the case.
    const QString id = backend->ImageResources().AddBackground(Picture(30, 20, qRgb(9, 9, 9)),
                                                               QStringLiteral("C:\\old\\Meadow.png"), QString());
    QStringList messages;
    ErrorPromptRunner().Set([&](const QString& message) {
        messages << message;
        // The message is appended before the test, so size 1 means the first prompt. Every later
        // prompt answers Ignore, which also keeps the search from retrying for ever.
        if (messages.size() == 1) {
            Picture(30, 20, qRgb(9, 9, 9))->saveFile(folder + QStringLiteral("/meadow.PNG"), pmvImage::FormatPng);
            return ErrorChoice::Retry;
        }
        return ErrorChoice::Ignore;
    });
    OnErrorAbortRetryIgnore policy;
    const BitmapPtr found = document.GetBackgroundImage(id, policy);
    EXPECT_TRUE(found);
    // Exactly one message shows that the second attempt succeeded without asking again. The text
    // quotes the stored code in full, not just the file name.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cannot access background image file C:\\old\\Meadow.png")});

    const QString missing = backend->ImageResources().AddBackground(Picture(3, 3, qRgb(1, 2, 3)),
                                                                    QStringLiteral("Nowhere.png"), QString());
    // No file is made for this one, so the callback's second call answers Ignore and the result is
    // null instead of an exception.
    EXPECT_FALSE(document.GetBackgroundImage(missing, policy));
    EXPECT_EQ(messages.size(), 2);
    OnErrorIgnore ignore;
    EXPECT_FALSE(document.GetBackgroundImage(missing, ignore));
    // The runner outlives this test while the callback holds references to the local messages and
    // folder, so it must be cleared before they go out of scope.
    ErrorPromptRunner().Set(ErrorPrompt());
}

// The pictures are 11, 13 and 17 pixels wide, so the width alone tells whether the outside file,
// the followed Source or the file found by name was read.
TEST_F(BackgroundStoreDb, APortalSourceIsFollowedOnlyInsideTheJobsFolders) {
    const QString folder = AddJobFolder(JobPathBackgrounds, QStringLiteral("backgrounds"));
    // This folder lies beside the background folder and is never listed in Paths, which is what
    // makes it foreign to the job.
    QDir().mkpath(m_dir.filePath(QStringLiteral("outside")));
    const QString outside = m_dir.filePath(QStringLiteral("outside/Beach.png"));
    // The outside file really exists and is readable, so the error expected below comes from its
    // location and not from its absence.
    Picture(11, 7, qRgb(1, 1, 1))->saveFile(outside, pmvImage::FormatPng);
    const QString inside = folder + QStringLiteral("/Forest.png");
    Picture(13, 5, qRgb(2, 2, 2))->saveFile(inside, pmvImage::FormatPng);

    const QString followed =
            backend->ImageResources().AddBackgroundData(QStringLiteral("k1"), QStringLiteral("Forest"), inside, {});
    ASSERT_TRUE(backend->ImageResources().GetBackgroundImage(followed));
    EXPECT_EQ(backend->ImageResources().GetBackgroundImage(followed)->width(), 13);

    // At this point the background folder holds no Beach.png, so the search by name finds nothing
    // either and the read ends in the not-found error.
    const QString refused =
            backend->ImageResources().AddBackgroundData(QStringLiteral("k2"), QStringLiteral("Beach"), outside, {});
    try {
        backend->ImageResources().GetBackgroundImage(refused);
        ADD_FAILURE() << "a file outside the job's folders was opened";
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_CANNOT_FIND_IMAGE_FILE);
    }

    // Its file name is still looked for in the background folders.
    Picture(17, 5, qRgb(3, 3, 3))->saveFile(folder + QStringLiteral("/Beach.png"), pmvImage::FormatPng);
    // A new key makes a new row with the same code and Source as the refused one. Width 17 instead
    // of 11 proves that the copy in the job's folder was taken.
    const QString byName =
            backend->ImageResources().AddBackgroundData(QStringLiteral("k3"), QStringLiteral("Beach"), outside, {});
    ASSERT_TRUE(backend->ImageResources().GetBackgroundImage(byName));
    EXPECT_EQ(backend->ImageResources().GetBackgroundImage(byName)->width(), 17);

    // A file found but unreadable ends the search.
    QFile junk(folder + QStringLiteral("/Junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    const QString unreadable =
            backend->ImageResources().AddBackgroundData(QStringLiteral("k4"), QStringLiteral("Junk.png"), {}, {});
    try {
        backend->ImageResources().GetBackgroundImage(unreadable);
        ADD_FAILURE() << "an unreadable file gave a picture";
    } catch (const CMyException& error) {
        // The code differs from the not-found case above, so callers can tell a damaged file from
        // an absent one.
        EXPECT_EQ(error.GetHResult(), E_CANNOT_OPEN_IMAGE_FILE);
    }
}

} // namespace

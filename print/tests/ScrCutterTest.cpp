/*
 * Checks the cutter's batches from the settings to the finished information file, and the bar code
 * and header page that go with them. A batch runs from Begin, which takes a number and a path or
 * keeps the text in memory, through BeginOrder and WriteItemLine to End, which keeps or drops the
 * file. The settings are global and are reset around each fixture test, since a cutter changes
 * them and stores them when it is destroyed.
 */
#include "PrintFixtures.h"

#include "print/backends/CutterHeaderPage.h"
#include "print/backends/ScrCutter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>

namespace {

// An order that answers text fields by name.
class OrderFields : public CInfoSource {
public:
    explicit OrderFields(QMap<QString, QString> texts) : m_texts(std::move(texts)) {}
    // Matches the field's name exactly and ignores the object and the kind asked for.
    bool GetValue(const QString*, const QString& field, int, VARIANT& result, int) override {
        if (!m_texts.contains(field))
            return false;
        result = VARIANT::FromBstr(m_texts.value(field));
        return true;
    }

private:
    QMap<QString, QString> m_texts;
};

// A file that is missing or cannot be opened reads as empty, so a comparison with expected bytes
// fails rather than the read itself.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ScrCutter : public PrintProfileFixture {
protected:
    void SetUp() override {
        PrintProfileFixture::SetUp();
        // Starts from default settings, so that what an earlier test left in the global object
        // cannot decide this one. TearDown does the same for whatever runs next.
        TheScrCutterSettings() = ScrCutterSettings();
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override {
        TheScrCutterSettings() = ScrCutterSettings();
        PrintProfileFixture::TearDown();
    }
    QString Folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

} // namespace

// The information file byte for byte: CR LF, Windows-1252, the envelope
// lines only on an order's first piece, lines that stay single whatever the
// order data holds.
TEST_F(ScrCutter, InformationFileHoldsOneLinePerPiece) {
    // Tabs part the envelope lines, so this sets four of them, the last two empty. An entry such
    // as @first is filled from the order's field of that name.
    Write({{"Print/Cutter/SCR/Path", Folder() + "/cut"},
           {"Print/Cutter/SCR/Lines", QStringLiteral("@first\t@second\t\t")}});
    CSCRCutter cutter;
    ASSERT_TRUE(cutter.Begin(QStringLiteral("job"), false));
    EXPECT_EQ(Folder() + "/cut/32767.TXT", cutter.GetOutputPath());
    EXPECT_TRUE(cutter.WriteItemLine(QStringLiteral("header"), 5.0, 1)); // the header page: no line
    OrderFields first({{"first", "A"}, {"second", "B"}});
    ASSERT_TRUE(cutter.BeginOrder(&first));
    cutter.WriteItemLine(QString(), 6.0, 1);
    cutter.WriteItemLine(QString(), 6.0, 1);
    // The accented e exists in Windows-1252 and becomes the byte e9; the omega does not and
    // becomes a question mark. The comma, the carriage return, the line feed and the tab would
    // split the line or the record, so each turns into an underscore, and CR LF gives two.
    OrderFields second({{"first", QStringLiteral("Caf\u00e9 \u03a9")}, {"second", "North, Gate 4\r\nBack\tdoor"}});
    ASSERT_TRUE(cutter.BeginOrder(&second));
    cutter.WriteItemLine(QString(), 2.995, 3);
    // The text in memory starts with the order's number, is parted by tabs and still holds the
    // omega, because the conversion to Windows-1252 only shows in the file.
    EXPECT_EQ(QStringLiteral("2\tCaf\u00e9 \u03a9\tNorth_ Gate 4__Back_door\t\t"), cutter.GetOrderLines());
    EXPECT_TRUE(cutter.End(true));
    // The first column counts pieces through the batch and the second counts orders, which gives
    // 1,1 then 2,1 then 3,2. The third is the length in hundredths of an inch, and the number
    // passed with the piece stands just before the four envelope lines.
    EXPECT_EQ(QByteArray("1,1,600,0,1,0,0,0,0,0,0,1,A,B,,\r\n"
                         "2,1,600,0,1,0,0,0,0,0,0,1,,,,\r\n"
                         "3,2,300,0,1,0,0,0,0,0,0,3,Caf\xe9 ?,North_ Gate 4__Back_door,,\r\n"),
              FileBytes(Folder() + "/cut/32767.TXT"));
}

TEST_F(ScrCutter, EnvelopeLinesAndLengths) {
    EXPECT_EQ(QString(80, 'x'), CSCRCutter::MakeEnvelopeLine(QString(100, 'x')));
    // Three control characters, one of them above the ASCII range, each become one underscore. The
    // literal is split so that the letters after the escapes are not read as further hex digits.
    EXPECT_EQ(QStringLiteral("a_b_c_d"), CSCRCutter::MakeEnvelopeLine(QStringLiteral("a\x7f"
                                                                                     "b\x1b"
                                                                                     "c\u0085d")));

    // Lengths are rounded to the nearest hundredth: 2.995 inches gives 300, 2.994 gives 299, and
    // 0.004 drops to 0.
    const struct {
        double inches;
        const char* length;
    } lengths[] = {{2.995, "300"}, {2.994, "299"}, {6.0, "600"}, {0.004, "0"}};
    CSCRCutter cutter;
    ASSERT_TRUE(cutter.Begin(QString(), true));
    // Written before any order has begun, so it adds no line, and the count of four below holds
    // for the table alone.
    cutter.WriteItemLine(QString(), 1, 1);
    cutter.BeginOrder(nullptr);
    for (const auto& c : lengths)
        cutter.WriteItemLine(QString(), c.inches, 1);
    // The text ends with CR LF, which would otherwise yield an empty fifth part.
    const QStringList lines = cutter.GetMemoryText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(4, lines.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QString::fromLatin1(lengths[i].length), lines[i].section(',', 2, 2)) << lengths[i].inches;
    EXPECT_TRUE(cutter.End(true));
}

// Batch numbers run from "Batch Next" and wrap to "Batch From"; a failed
// batch leaves no file; the description escapes what would split it.
TEST_F(ScrCutter, BatchesWrapAndAFailedBatchLeavesNoFile) {
    // A range of two numbers that starts at its upper end, so the first batch takes 101 and the
    // next number wraps to 100. The folder's name holds the characters that separate the parts of
    // the description.
    Write({{"Print/Cutter/SCR/Path", Folder() + "/a=b|c%1"},
           {"Print/Cutter/SCR/Batch From", 100},
           {"Print/Cutter/SCR/Batch To", 101},
           {"Print/Cutter/SCR/Batch Next", 101},
           {"Print/Cutter/SCR/Other Side", 1}});
    {
        CSCRCutter cutter;
        // The equals sign and the bar in the path are escaped. Both arguments go into one arg
        // call, which replaces in a single pass, so the %1 inserted as part of the path is not
        // taken for a placeholder.
        EXPECT_EQ(QStringLiteral("other-side=1|header-width=5|path=%1/a&equals;b&upright;c%2|batch=101")
                          .arg(Folder(), QStringLiteral("%1")),
                  cutter.GetInfoString());
        ASSERT_TRUE(cutter.Begin(QString(), false));
        EXPECT_EQ(101, cutter.GetBatchNumber());
        EXPECT_EQ(100, TheScrCutterSettings().BatchNext);
        const QString path = cutter.GetOutputPath();
        EXPECT_FALSE(QFile::exists(path)) << "the file appears whole, when its batch ends well";
        EXPECT_FALSE(cutter.End(false));
        EXPECT_FALSE(QFile::exists(path));
        // The failed batch has used up its number: the same cutter goes on with 100 instead of
        // trying 101 again.
        ASSERT_TRUE(cutter.Begin(QString(), false));
        EXPECT_EQ(100, cutter.GetBatchNumber());
        EXPECT_TRUE(cutter.End(true));
        EXPECT_TRUE(QFile::exists(cutter.GetOutputPath()));
        EXPECT_TRUE(cutter.End(true)); // no batch open: the given answer
        EXPECT_FALSE(cutter.End(false));
        TheScrCutterSettings().Lines = {"x", "y", "", "z"};
    }
    // The destructor stored the settings.
    QSettings stored(ProfileFile(), QSettings::IniFormat);
    EXPECT_EQ(101, stored.value("Print/Cutter/SCR/Batch Next").toInt());
    EXPECT_EQ(QStringLiteral("x\ty\t\tz"), stored.value("Print/Cutter/SCR/Lines").toString());
    // The header width was never changed from its default, so no key is stored for it.
    EXPECT_FALSE(stored.contains("Print/Cutter/SCR/Header Width"));
}

// Number 5 beside a 4 x 2 in rectangle drawn at 100 dots an inch: modules of
// 5 pixels, read along the code's direction of travel.
TEST(CutterBarcode, ModulesOfNumberFiveOnEachSide) {
    // There are 8 + 16 + 8 = 32 modules, with 1 for black. The middle 16 are the bits of 5,
    // highest first and inverted: 0000000000000101 becomes 1111111111111010.
    const QString expected = QStringLiteral("10101010"
                                            "1111111111111010"
                                            "01010101");
    const QRect rect(300, 300, 400, 200);
    const int module = 5;
    const int blackModules = expected.count('1');
    for (int code = 6; code <= 9; ++code) {
        QImage image(1000, 1000, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // The painter lives in its own block so that drawing has ended before the pixels are
            // read.
            DrawCutterBarcode(painter, rect, 4.0, 2.0, code, 5);
        }
        // The centre of module m along the direction of travel.
        auto centre = [&](int m) {
            // The code is 32 x 5 = 160 pixels long and centred on its side, hence the 80 either
            // way from the middle at 500, 400. It reads downwards on the left, upwards on the
            // right, right to left on top and left to right at the bottom, with the points two or
            // three pixels outside the rectangle.
            switch (code) {
            case 6:
                return QPoint(300 - 3, 400 - 80 + m * module + 2);
            case 7:
                return QPoint(700 + 2, 400 + 80 - module - m * module + 2);
            case 8:
                return QPoint(500 + 80 - module - m * module + 2, 300 - 3);
            default:
                return QPoint(500 - 80 + m * module + 2, 500 + 2);
            }
        };
        QString read;
        for (int m = 0; m < 32; ++m)
            read += image.pixel(centre(m)) == qRgb(0, 0, 0) ? '1' : '0';
        EXPECT_EQ(expected, read) << "code " << code;
        // Counts black over the whole picture: 22 black modules of 5 x 5 make 550 pixels. More
        // would mean that something was drawn outside the modules read above.
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                black += image.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_EQ(blackModules * module * module, black) << "code " << code;
    }
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawCutterBarcode(painter, QRect(20, 20, 60, 60), 1, 1, 5, 5); // no such side
    painter.end();
    EXPECT_EQ(image.pixel(19, 50), qRgb(255, 255, 255));
}

// The header page: the cutter's width when the back-end gives none, its
// caption, a hash by batch number alone, and "Batch 32767" as the golden
// picture shows it.
TEST_F(ScrCutter, HeaderPageOfABatch) {
    Write({{"Print/Cutter/SCR/Batch Next", 32767}, {"Print/Cutter/SCR/Header Width", "5.0"}});
    CSCRCutter cutter;
    ASSERT_TRUE(cutter.Begin(QString(), true));
    // A width of 0 means that the back-end gives none, so the 5.0 from the settings is used.
    const PrintablePagePtr page = cutter.MakeBatchHeaderPage(0);
    auto* header = dynamic_cast<CutterHeaderPage*>(page.get());
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(header, page->GetPage());
    const pmvImage::MeasuredSize size = header->GetPageSize();
    EXPECT_EQ(pmvImage::UnitsInch, size.units);
    EXPECT_DOUBLE_EQ(5.0, size.width);
    EXPECT_DOUBLE_EQ(3.5, size.height);
    EXPECT_EQ(QStringLiteral("Cutter batch 32767"), page->GetCaption());
    EXPECT_TRUE(header->GetCutMarks().IsEmpty());
    EXPECT_NE(nullptr, header->GetImage(2));

    // The hashed bytes are the prefix, a zero and the batch number in four bytes, lowest first:
    // 32767 is 7fff, so ff 7f 00 00. The length of 18 is given because the data holds zeros that
    // would end a plain string early.
    const QByteArray expectedHash =
            QCryptographicHash::hash(QByteArray("cutterheader/\0\xff\x7f\0\0", 18), QCryptographicHash::Md5);
    EXPECT_EQ(expectedHash, header->GetHash());
    // A different width gives the same hash, and the next lower batch number a different one.
    EXPECT_EQ(expectedHash, CutterHeaderPage(8.0, 32767).GetHash());
    EXPECT_NE(expectedHash, CutterHeaderPage(5.0, 32766).GetHash());

    const QImage picture = header->GetPicture().convertToFormat(QImage::Format_RGB32);
    // 5 x 3.5 inches at 300 dots an inch.
    EXPECT_EQ(QSize(1500, 1050), picture.size());
    const QString path = QStringLiteral(QUENVAR_SOURCE_DIR "/print/tests/golden/cutter-batch-32767.png");
    // Setting the variable to 1 overwrites the golden picture first, so the comparison below then
    // runs against the picture just saved.
    if (qEnvironmentVariableIntValue("QUENVAR_REGENERATE_GOLDEN") == 1)
        picture.save(path);
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    // Must hold before the loop reads both pictures at the same points. A golden file that cannot
    // be loaded has size 0 and stops the test here.
    ASSERT_EQ(golden.size(), picture.size());
    // The largest difference in any colour channel of any pixel; up to 2 of 255 is accepted.
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = golden.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2);
    EXPECT_TRUE(cutter.End(true));
}

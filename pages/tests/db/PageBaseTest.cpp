// The page base on the real server: holder images and their content keys,
// backgrounds, final-image modes and their cache, the run's storage and
// files, and the field-source side.
#include "base/errors/Exception.h"
#include "imaging/design/Graphics.h"
#include "imaging/persistence/MemoryStorage.h"
#include "imaging/persistence/Persistence.h"
#include "pages/FinalImages.h"
#include "pages/tests/db/PagesFixture.h"
#include "render/tests/FakeSource.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// The page is a member, so it is constructed with the fixture object, before SetUp seeds the
// images; it gets only the document's address at that point. Googletest builds a new fixture for
// each test, so no test sees another's page.
class PageBaseDb : public PagesFixture {
protected:
    // Null means either that the page returned nothing or that it returned a graphic of another
    // type, because the cast gives null for both.
    std::shared_ptr<pmvImage::BitmapGraphic> Load(const QString& image, const QString& view, const QString& background,
                                                  int kind) {
        return std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(page.LoadHolderImage(image, view, background, kind));
    }
    // MD5 of bytes a python script writes from a description of them.
    static QByteArray PythonMd5(const QString& script) {
        // The argument is a Python bytes expression, put into the script in place of %1. The
        // helper t encodes text as UTF-16 little endian without a terminator, and i packs a signed
        // 32-bit little endian number, so the expected digest comes from a description of the
        // bytes and not from the C++ code under test.
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QStringLiteral("import hashlib,struct\n"
                                                           "def t(s): return s.encode('utf-16-le')\n"
                                                           "def i(v): return struct.pack('<i', v)\n"
                                                           "print(hashlib.md5(%1).hexdigest())")
                                                    .arg(script)});
        // A failed start or a timeout is recorded here without ending the test; the caller's
        // comparison then runs on whatever output there is.
        EXPECT_TRUE(python.waitForFinished(30000));
        return python.readAllStandardOutput().trimmed();
    }

    TestPage page{&document, nullptr};
};

TEST_F(PageBaseDb, EmptyKeysGiveNothingAndABackgroundAloneItsPicture) {
    EXPECT_FALSE(page.LoadHolderImage(QString(), QString(), QString(), PageImageNormal));
    EXPECT_FALSE(page.LoadHolderImage(QStringLiteral("999"), QString(), QString(), PageImageNormal));
    const auto background = Load(QString(), QString(), sea, PageImageNormal);
    ASSERT_TRUE(background);
    // Loaded by itself, the background is the picture and has none behind it.
    EXPECT_FALSE(background->background());
    // The doubled backslash reaches Python as \0, a single zero byte that ends the tag before the
    // background's id.
    EXPECT_EQ(background->key().toHex(),
              PythonMd5(QStringLiteral("b'page/background/\\0' + t('%1') + i(-1) + i(1)").arg(sea)));
}

TEST_F(PageBaseDb, ContentKeysAreTheDigestOfImageViewBackgroundAndKind) {
    // Each pair is a background argument and a kind, and both go into the expected digest as
    // passed. The dash is hashed as ordinary text here, although it means no background when the
    // picture is put together.
    for (const auto& c :
         {std::make_pair(QString(), 0), std::make_pair(sea, 1), std::make_pair(QStringLiteral("-"), 0)}) {
        const auto image = Load(QStringLiteral("751"), QStringLiteral("V1"), c.first, c.second);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->key().toHex(), PythonMd5(QStringLiteral("b'page/image/\\0' + t('751') + i(0) + t('V1') + "
                                                                 "i(0) + t('%1') + i(-1) + i(%2)")
                                                          .arg(c.first)
                                                          .arg(c.second)));
        // These two must hold for each of the three pairs: neither the background nor the kind may
        // change the transform value or lose the mask that the fixture gives image 751.
        EXPECT_EQ(pmvImage::variantInt(image->namedValue(QStringLiteral("_Pelox_IcmTransform"))), -1);
        EXPECT_TRUE(image->mask());
    }
}

TEST_F(PageBaseDb, ADashDropsTheImagesOwnBackground) {
    // Image 751 is seeded with its own background switched on. An empty argument therefore keeps a
    // background, the dash removes it, and an id still yields one, in both kinds.
    for (int kind : {int(PageImageNormal), int(PageImageFinal)}) {
        EXPECT_TRUE(Load(QStringLiteral("751"), QString(), QString(), kind)->background()) << kind;
        EXPECT_FALSE(Load(QStringLiteral("751"), QString(), QStringLiteral("-"), kind)->background()) << kind;
        EXPECT_TRUE(Load(QStringLiteral("751"), QString(), sea, kind)->background()) << kind;
    }
}

TEST_F(PageBaseDb, FinalRenditionsShareTheFirstKeyOfTheirBackgroundOnly) {
    const auto scope = CPage::MakeFinalImageModeScope(&document, FinalImageFromFile);
    const auto first = Load(QStringLiteral("752"), QStringLiteral("V"), sea, PageImageFinal);
    const auto again = Load(QStringLiteral("752"), QStringLiteral("V"), sea, PageImageFinal);
    const auto other = Load(QStringLiteral("752"), QStringLiteral("V"), QStringLiteral("-"), PageImageFinal);
    // Under this mode each load makes a new object, so identity differs while the content key
    // stays the same. Both pointers are held, so the two addresses cannot coincide by reuse.
    EXPECT_NE(first, again);
    EXPECT_EQ(again->key(), first->key());
    EXPECT_NE(other->key(), first->key()) << "another background is another picture";
    EXPECT_EQ(first->namedValue(QStringLiteral("id")).bstrVal, QStringLiteral("752"));
    EXPECT_EQ(first->namedValue(QStringLiteral("reference")).bstrVal, m_dir.filePath(QStringLiteral("p2.png")));
}

TEST_F(PageBaseDb, ModeTwoTriesAFailingFileOnceAndEvictsTheLeastRecentOfNine) {
    const auto scope = CPage::MakeFinalImageModeScope(&document, FinalImageFromFileCached);
    const QString gone = m_dir.filePath(QStringLiteral("gone.png"));
    // Turns the outcome into a pair that can be compared, so the code and the text are checked
    // together; S_OK with no text stands for a load that did not throw.
    auto failure = [&] {
        try {
            page.LoadHolderImage(QStringLiteral("761"), QString(), QString(), PageImageFinal);
        } catch (const CMyException& error) {
            return std::make_pair(error.GetHResult(), error.GetText());
        }
        return std::make_pair(S_OK, QString());
    };
    const auto expected =
            std::make_pair(HRESULT(kBitmapFileNotFound), QStringLiteral("Cannot find bitmap image file ") + gone);
    EXPECT_EQ(failure(), expected);
    // The file appears, but the failure stands while the mode lasts: the
    // file is tried once, and every page that shows it hears of it.
    QImage late(10, 10, QImage::Format_RGB32);
    late.fill(Qt::red);
    ASSERT_TRUE(late.save(gone));
    EXPECT_EQ(failure(), expected);

    // The second load must return the very same object, which shows that it came from the cache
    // and was not read again.
    const auto first = page.LoadHolderImage(QStringLiteral("751"), QString(), QString(), PageImageFinal);
    EXPECT_EQ(page.LoadHolderImage(QStringLiteral("751"), QString(), QString(), PageImageFinal), first);
    for (int i = 2; i <= 9; ++i) // eight more pictures: the failure and the first one leave
        ASSERT_TRUE(page.LoadHolderImage(QString::number(750 + i), QString(), QString(), PageImageFinal));
    // Images 752 to 759 are eight entries newer than 751, so 751 is pushed out only while the
    // capacity is at most eight. A larger kCacheCapacity needs more pictures in the loop.
    EXPECT_EQ(CPage::FinalImages::CachedEntryCount(), CPage::FinalImages::kCacheCapacity);
    // The variable first still owns the evicted picture, so a new one cannot be allocated at its
    // address and the pointer comparison is conclusive.
    EXPECT_NE(page.LoadHolderImage(QStringLiteral("751"), QString(), QString(), PageImageFinal), first);
}

TEST_F(PageBaseDb, NestedScopesRestoreTheirModesAndTheLastClearsTheCache) {
    const auto state = CPage::FinalImages::Of(&document);
    {
        const auto outer = CPage::MakeFinalImageModeScope(&document, FinalImageFromFileCached);
        // Puts one entry into the cache, so that the counts below can tell a kept cache from a
        // cleared one. The count is asked of the class, not of state, so the exact 1 needs a cache
        // that was empty at the start.
        ASSERT_TRUE(page.LoadHolderImage(QStringLiteral("753"), QString(), QString(), PageImageFinal));
        {
            const auto inner = CPage::MakeFinalImageModeScope(&document, FinalImageWorking);
            EXPECT_EQ(state->ModeFor(ObjectKindSubject), FinalImageWorking);
        }
        // The inner scope has ended here, and its end must bring back the outer mode and not the
        // default.
        EXPECT_EQ(state->ModeFor(ObjectKindSubject), FinalImageFromFileCached);
        EXPECT_EQ(CPage::FinalImages::CachedEntryCount(), 1) << "cleared only by the last active scope";
    }
    EXPECT_TRUE(state->Modes().empty());
    EXPECT_EQ(CPage::FinalImages::CachedEntryCount(), 0);
}

TEST_F(PageBaseDb, FinalPicturesGoIntoTheRunsStorageOnce) {
    auto storage = std::make_shared<pmvImage::MemoryStorage>();
    // A stream already stored under the image's id must survive the load of 753 below; only 752,
    // which has none, gets a new one.
    storage->writeStream(QStringLiteral("753"), QByteArray("earlier"));
    page.SetImageStorage(storage);
    ASSERT_TRUE(page.LoadHolderImage(QStringLiteral("752"), QString(), QString(), PageImageFinal));
    ASSERT_TRUE(page.LoadHolderImage(QStringLiteral("753"), QString(), QString(), PageImageFinal));
    EXPECT_EQ(storage->readStream(QStringLiteral("753")), QByteArray("earlier"));
    // Reading the stream back proves that it holds a whole picture: 80 x 60 is the size of the
    // fixture's PNG files.
    const auto bitmap = std::dynamic_pointer_cast<pmvImage::Dib>(pmvImage::loadFromStream(storage->readStream("752")));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(QSize(bitmap->width(), bitmap->height()), QSize(80, 60));
}

TEST_F(PageBaseDb, PicturesWithoutFilesAreWrittenIntoTheRunsOwnFolder) {
    // The second pass gives the page a new folder and expects the file there too, so a path
    // remembered from the first run would fail.
    for (int run = 0; run < 2; ++run) {
        auto folder = std::make_shared<QTemporaryDir>();
        page.SetImageFileFolder(folder);
        const auto image = page.LoadHolderImage(stored, QString(), QString(), PageImageFinal);
        ASSERT_TRUE(image);
        const QString path = image->namedValue(QStringLiteral("file")).bstrVal;
        EXPECT_EQ(path, QDir(folder->path()).filePath(stored + QStringLiteral(".jpg")));
        EXPECT_EQ(QImage(path).size(), QSize(70, 50)) << run;
        // A picture with a file of its own is not written.
        const auto withFile = page.LoadHolderImage(QStringLiteral("752"), QString(), QString(), PageImageFinal);
        // Image 752 has p2.png on disk, so the named value for a written file stays unset.
        EXPECT_EQ(withFile->namedValue(QStringLiteral("file")).vt, VT_EMPTY);
    }
}

TEST_F(PageBaseDb, OwnFieldsComeFirstThenTheAttachedSourcesInOrder) {
    auto first = std::make_shared<FakeSource>();
    auto second = std::make_shared<FakeSource>();
    first->texts = {{"a", "1"}};
    second->texts = {{"a", "2"}, {"b", "3"}};
    auto picture = pmvImage::BitmapGraphic::make();
    second->holders["b"] = picture;
    // Asked before a source is attached, so this query cannot count towards first->holderAsks
    // below.
    EXPECT_FALSE(page.QueryHolder(HolderPageGroup, QStringLiteral("x"), {}));
    page.AddInfoSource(first);
    page.AddInfoSource(second);
    VARIANT value;
    // Both sources know "a"; the answer 1 shows that the one attached first wins over the 2 of the
    // second.
    ASSERT_TRUE(page.GetValue(nullptr, QStringLiteral("a"), 0, value, FieldKindText));
    EXPECT_EQ(value.bstrVal, QStringLiteral("1"));
    ASSERT_TRUE(page.GetHolderValue({}, nullptr, QStringLiteral("b"), 0, value, FieldKindHolder));
    EXPECT_EQ(value.punkVal, picture);
    // The first source has no holder "b", yet it must have been asked exactly once before the
    // second one answered.
    EXPECT_EQ(first->holderAsks, 1);
}

} // namespace

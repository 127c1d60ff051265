// Content keys of backgrounds, masks and graphics, graphic object keys, and
// graphic files found and read without a job.
#include "document/images/resources/ContentKeys.h"

#include "base/archive/Base64.h"
#include "base/errors/Exception.h"
#include "document/images/resources/GraphicFiles.h"
#include "document/images/resources/ImageResourceStore.h"
#include "document/images/OnError.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/Metafile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The one differing pixel has three unequal channels, so swapping red and blue changes the digest
// even when the fill is grey, as with (9, 9, 9).
BitmapPtr KeyedPicture(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgb(10, 20, 30));
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(image);
    return dib;
}

// What md5sum says of the picture's rows written as BGR, in key form.
QString KeyOfBgrRows(const QImage& image) {
    // RGB888 stores red first in memory, so swapping the channels gives the blue, green, red byte
    // order that the keys digest.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888).rgbSwapped();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Rows are hashed one at a time because QImage pads each scan line to a multiple of 4 bytes: a
    // row 7 pixels wide has 21 bytes of pixels in a line of 24, and the padding must not count.
    for (int y = 0; y < rgb.height(); ++y)
        hash.addData(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    QByteArray key;
    EncodeKey(key, reinterpret_cast<const unsigned char*>(hash.result().constData()));
    return QString::fromLatin1(key);
}

TEST(ContentKeysTest, ABitmapsKeyIsTheUrlSafeDigestOfItsBgrRows) {
    const BitmapPtr colour = KeyedPicture(7, 5, qRgb(200, 100, 50));
    const QImage before = colour->image();
    const QString key = CalcBackgroundKey(colour);
    EXPECT_EQ(key, KeyOfBgrRows(before));
    // An MD5 digest has 16 bytes, or 128 bits; at 6 bits a character that takes 22 characters
    // without padding.
    EXPECT_EQ(key.size(), 22);
    EXPECT_EQ(colour->image(), before); // the digest leaves the pixels alone

    auto grey = pmvImage::Dib::make();
    grey->create(4, 3, 8);
    // An 8-bit picture is digested as BGR too, so each row of 4 pixels counts as 12 bytes.
    EXPECT_EQ(CalcBackgroundKey(grey), KeyOfBgrRows(grey->image()));

    // Blue is 51 instead of 50: one step in one channel must already give another key.
    EXPECT_NE(CalcBackgroundKey(KeyedPicture(7, 5, qRgb(200, 100, 51))), key);

    // The same rows as the bitmap's own process run digests, for each pixel
    // format it keeps.
    QImage alpha(6, 4, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 128));
    auto translucent = pmvImage::Dib::make();
    translucent->attachBitmap(alpha);
    // pixelKey gives the raw digest bytes, so they go through EncodeKey before they can be
    // compared with the text from CalcBackgroundKey.
    for (const BitmapPtr& bitmap : {colour, grey, translucent}) {
        QByteArray key;
        const QByteArray digest = bitmap->pixelKey();
        EncodeKey(key, reinterpret_cast<const unsigned char*>(digest.constData()));
        EXPECT_EQ(CalcBackgroundKey(bitmap), QString::fromLatin1(key));
    }
    // FindStoredPicture skips the lookup for an empty key, so a missing picture cannot match a
    // stored one.
    EXPECT_EQ(CalcBackgroundKey(nullptr), QString());
    EXPECT_EQ(CalcBackgroundKey(pmvImage::Dib::make()), QString()); // no pixels, nothing to save
}

TEST(ContentKeysTest, GraphicKeysDigestPixelsVectorAndMask) {
    const BitmapPtr pixels = KeyedPicture(3, 3, qRgb(1, 2, 3));
    GraphicInfo plain(ImagingObjectRef(pixels, ContentKey{}));
    // Without a mask colour only the rows count.
    EXPECT_EQ(ImageResourceStore::CalcGraphicKey(plain), KeyOfBgrRows(pixels->image()));

    GraphicInfo red = plain;
    red.MaskColor = 0x0000FF;
    GraphicInfo blue = plain;
    blue.MaskColor = 0xFF0000;
    // The mask colour is part of the key, so the same pixels with different mask colours count as
    // different graphics, and having a colour differs from having none.
    EXPECT_NE(ImageResourceStore::CalcGraphicKey(red), ImageResourceStore::CalcGraphicKey(blue));
    EXPECT_NE(ImageResourceStore::CalcGraphicKey(red), ImageResourceStore::CalcGraphicKey(plain));

    // A mask bitmap stands in for the colour.
    auto mask = pmvImage::Dib::make();
    mask->create(3, 3, 8);
    GraphicInfo masked(ImagingObjectRef(pixels, mask, ContentKey{}));
    GraphicInfo maskedRed = masked;
    maskedRed.MaskColor = 0x0000FF;
    // Both graphics carry the same mask bitmap, so the colour set on one of them must not change
    // its key.
    EXPECT_EQ(ImageResourceStore::CalcGraphicKey(masked), ImageResourceStore::CalcGraphicKey(maskedRed));
    EXPECT_NE(ImageResourceStore::CalcGraphicKey(masked), ImageResourceStore::CalcGraphicKey(plain));

    auto drawing = pmvImage::Metafile::make();
    ASSERT_TRUE(drawing->loadBytes("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>").isOk());
    // The expected digest is made from what save() returns, not from the SVG text that was loaded,
    // because a vector graphic's key covers its saved bytes.
    const QByteArray saved = drawing->save();
    Md5Context context;
    context.Update(saved.constData(), static_cast<std::size_t>(saved.size()));
    EXPECT_EQ(ImageResourceStore::CalcGraphicKey(GraphicInfo(ImagingObjectRef(drawing, ContentKey{}))),
              KeyOfDigest(context));
}

TEST(ContentKeysTest, ObjectKeysDigestPrefixZeroAndUtf16Text) {
    // The digested bytes are the 8 of the prefix, one zero byte, then the text as little-endian
    // UTF-16: K is 4B 00 and U+00E9 is E9 00, 13 bytes in all. The length 4 is given because the
    // literal contains zero bytes, at the first of which QByteArray would otherwise stop.
    const QByteArray bytes = QByteArray("graphic/") + '\0' + QByteArray("K\0\xE9\0", 4);
    ContentKey expected{};
    Md5Digest(expected.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    EXPECT_EQ(GraphicObjectKey("graphic/", QStringLiteral("K\u00E9")), expected);
    // The prefix is part of the digest, so one name under two prefixes gives two object keys.
    EXPECT_NE(GraphicObjectKey("sql/graphic/aux/", QStringLiteral("K\u00E9")), expected);
}

TEST(ContentKeysTest, StoredPathsAndCodeFileNames) {
    // A drive letter alone does not make a path full: "C:sky.jpg" has no separator after the
    // colon, so it counts as relative, yet its file name still loses the drive.
    const struct {
        const char* text;
        bool full;
        const char* fileName;
    } cases[] = {
            {"C:\\bg\\sky.jpg", true, "sky.jpg"},
            {"\\\\server\\share\\a.png", true, "a.png"},
            {"/srv/bg/a.png", true, "a.png"},
            {"//srv/a.png", true, "a.png"},
            {"C:sky.jpg", false, "sky.jpg"},
            {"bg/sky.jpg", false, "sky.jpg"},
            {"sky", false, "sky"},
            {"ab", false, "ab"},
    };
    for (const auto& c : cases) {
        // The cases share the same expectation lines, so the trace names the path that failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsFullStoredPath(QString::fromLatin1(c.text)), c.full);
        EXPECT_EQ(CodeFileName(QString::fromLatin1(c.text)), QString::fromLatin1(c.fileName));
    }
}

TEST(ContentKeysTest, GraphicFilesAreFoundUnderTheFourExtensionsAndReadAsBitmapOrVector) {
    QTemporaryDir dir;
    // Only the .TIF form exists, so the bare name CREST is found only once that extension has been
    // appended.
    KeyedPicture(5, 4, qRgb(9, 9, 9))->saveFile(dir.filePath(QStringLiteral("CREST.TIF")), pmvImage::FormatTiff);
    QFile svg(dir.filePath(QStringLiteral("Lines.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
    svg.close();
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    QFile wmf(dir.filePath(QStringLiteral("old.wmf")));
    ASSERT_TRUE(wmf.open(QIODevice::WriteOnly));
    wmf.write(QByteArray::fromHex("d7cdc69a0000") + QByteArray(40, '\0'));
    wmf.close();
    QDir(dir.path()).mkdir(QStringLiteral("inner"));
    // The empty folder comes first, so a lookup must go on to the second one to find anything.
    const QStringList folders{dir.filePath(QStringLiteral("inner")), dir.path()};
    const auto find = [&](const QString& name) { return FindGraphicFileIn(name, folders); };

    const GraphicInfo crest = ReadNamedGraphic(QStringLiteral("CREST"), find);
    EXPECT_EQ(crest.Kind, ImagingObjectRef::BitmapKind);
    // Path is the file that was found, while Source keeps the name as it was asked for; the object
    // key is made from the path, not from the name.
    EXPECT_EQ(crest.Path, dir.filePath(QStringLiteral("CREST.TIF")));
    EXPECT_EQ(crest.Source, QStringLiteral("CREST"));
    EXPECT_EQ(crest.Key, GraphicObjectKey("graphic/", crest.Path));

    EXPECT_EQ(ReadNamedGraphic(QStringLiteral("Lines.svg"), find).Kind, ImagingObjectRef::VectorKind);
    // A file that is found but cannot be read gives the same kind as a name that finds no file.
    EXPECT_EQ(ReadNamedGraphic(QStringLiteral("junk.png"), find).Kind, ImagingObjectRef::NoGraphic);
    EXPECT_EQ(ReadNamedGraphic(QStringLiteral("old.wmf"), find).Kind, ImagingObjectRef::NoGraphic);
    EXPECT_EQ(ReadNamedGraphic(QStringLiteral("missing"), find).Kind, ImagingObjectRef::NoGraphic);

    // A name is tried by its file-name part first; one that climbs out of a
    // folder is not tried there.
    EXPECT_EQ(FindGraphicFileIn(QStringLiteral("elsewhere/CREST.TIF"), folders),
              dir.filePath(QStringLiteral("CREST.TIF")));
    EXPECT_EQ(FindGraphicFileIn(QStringLiteral("../") + QDir(dir.path()).dirName() + QStringLiteral("/x"),
                                {dir.filePath(QStringLiteral("inner"))}),
              QString());
    // A full path to an existing file is found even with no folders to search.
    EXPECT_EQ(FindGraphicFileIn(dir.filePath(QStringLiteral("junk.png")), {}),
              dir.filePath(QStringLiteral("junk.png")));
}

TEST(ContentKeysTest, TheAbortRetryIgnorePolicyFollowsThePrompt) {
    ErrorChoice answer = ErrorChoice::Retry;
    QStringList asked;
    // The lambda reads answer by reference, so each assignment below decides what the next prompt
    // returns.
    ErrorPromptRunner().Set([&](const QString& message) {
        asked << message;
        return answer;
    });
    bool aborted = false;
    OnErrorAbortRetryIgnore withFlag(&aborted);
    EXPECT_TRUE(withFlag.Retry(QStringLiteral("one")));
    answer = ErrorChoice::Ignore;
    EXPECT_FALSE(withFlag.Retry(QStringLiteral("two")));
    EXPECT_FALSE(aborted);
    answer = ErrorChoice::Abort;
    // Ignore and Abort both make Retry return false; only the flag tells the caller that the user
    // chose Abort.
    EXPECT_FALSE(withFlag.Retry(QStringLiteral("three")));
    EXPECT_TRUE(aborted);
    // With no flag to set, Abort has to reach the caller as an exception carrying E_ABORT.
    OnErrorAbortRetryIgnore withoutFlag;
    try {
        withoutFlag.Retry(QStringLiteral("four"));
        ADD_FAILURE() << "Abort without a flag must throw";
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_ABORT);
    }
    // Each of the four Retry calls above prompted exactly once, including the one that threw.
    EXPECT_EQ(asked.size(), 4);
    // The runner outlives this test, while its lambda refers to the locals answer and asked, so it
    // must be cleared before they go out of scope.
    ErrorPromptRunner().Set(ErrorPrompt());
    // OnErrorIgnore gives false even with no prompt set.
    EXPECT_FALSE(OnErrorIgnore().Retry(QStringLiteral("five")));
}

} // namespace

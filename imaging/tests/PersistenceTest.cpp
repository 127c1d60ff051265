/*
 * Checks that pictures, look-up tables, drawings and graphics survive being written to bytes and
 * read back, and that damaged input is refused with the module's own error. The golden tests
 * compare fixed sample objects with stored files byte for byte, then read and rewrite them. The
 * persistence tests change saved streams at known offsets and load the result. In a saved LUT the
 * root's class id fills bytes 0 to 15 and a header bytes 16 to 31; the object follows with its
 * class id at 32 and its length at 48. Other tests cover keys and format detection.
 */
#include "Fixtures.h"
#include "imaging/design/Graphics.h"
#include "imaging/codecs/DibCodecs.h"
#include "imaging/codecs/ImageFile.h"
#include "imaging/bitmap/Lut.h"
#include "imaging/codecs/Metafile.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

namespace {

// These exact bytes go into the golden metafile and are compared again after a round trip, so even
// a change of white space here breaks the stored file.
const QByteArray kSvg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                        "<rect width=\"20\" height=\"10\" fill=\"#c00\"/></svg>\n";

std::shared_ptr<Dib> goldenRgb() {
    auto dib = dibOf(colourPicture());
    dib->setResolution(300, 300);
    return dib;
}

std::shared_ptr<Dib> goldenGreyWithMask() {
    auto dib = dibOf(greyPicture());
    dib->setTransparentColour(0x00FF00);
    QImage mask(dib->width(), dib->height(), QImage::Format_Grayscale8);
    // The mask steps by 60 per column: 0, 60, 120, 180, 240. From column 5 on the cast keeps the
    // low eight bits, so 300 would be stored as 44.
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.scanLine(y)[x] = static_cast<uchar>(x * 60);
    dib->setMaskImage(mask);
    return dib;
}

// The curves differ from each other so that swapped or shifted curves show up; curve 2 stays the
// identity. Changing a value changes lut.pmvo and can upset the numbers expected by the LUT test.
std::shared_ptr<pmv::Lut> goldenLut() {
    auto lut = pmv::Lut::make();
    lut->setMode(2);
    LutValues v = LutValues::identity();
    for (int i = 0; i < 256; ++i) {
        v.curves[0][i] = static_cast<std::uint8_t>(255 - i);
        v.curves[1][i] = static_cast<std::uint8_t>(i / 2);
        v.curves[3][i] = static_cast<std::uint8_t>(std::min(255, i + 10));
    }
    lut->setValues(v);
    return lut;
}

// Golden file check: the deterministic writer gives the stored bytes, and
// reading them back and writing again gives them once more.
void checkGolden(const QString& name, const QByteArray& built,
                 const std::function<QByteArray(const QByteArray&)>& reread) {
    const QString path = goldenPath(name);
    // With regeneration on, the fresh bytes are stored first and read back below, so the
    // comparison with built then proves nothing new; the reread check still does.
    if (regenerateGolden()) {
        ASSERT_TRUE(writeFile(path, built)) << qPrintable(path);
    }
    const QByteArray stored = readFile(path);
    // A fatal assertion leaves only this helper, so the calling test goes on with its next golden
    // file.
    ASSERT_FALSE(stored.isEmpty()) << "missing golden file " << qPrintable(path);
    EXPECT_EQ(built, stored) << qPrintable(name) << ": the writer's bytes changed";
    EXPECT_EQ(reread(stored), stored) << qPrintable(name) << ": read and rewritten differs";
}

QByteArray rewriteDib(const QByteArray& bytes, int format) {
    Dib dib;
    const Status status = dib.loadBytes(bytes);
    EXPECT_TRUE(status.isOk()) << qPrintable(status.text());
    return dib.saveBytes(format, -1);
}

} // namespace

TEST(Golden, PmvbTiffTga) {
    checkGolden("rgb.pmvb", goldenRgb()->saveBytes(FormatPmvb, -1),
                [](const QByteArray& b) { return rewriteDib(b, FormatPmvb); });
    checkGolden("grey-mask.pmvb", goldenGreyWithMask()->saveBytes(FormatPmvb, -1),
                [](const QByteArray& b) { return rewriteDib(b, FormatPmvb); });
    checkGolden("argb.pmvb", dibOf(alphaPicture())->saveBytes(FormatPmvb, -1),
                [](const QByteArray& b) { return rewriteDib(b, FormatPmvb); });
    checkGolden("rgb.tif", goldenRgb()->saveBytes(FormatTiff),
                [](const QByteArray& b) { return rewriteDib(b, FormatTiff); });
    checkGolden("argb.tga", dibOf(alphaPicture())->saveBytes(FormatTga),
                [](const QByteArray& b) { return rewriteDib(b, FormatTga); });

    // The stored pictures hold what was written.
    Dib grey;
    // Equal bytes alone would not notice a mistake that writer and reader share, so one file is
    // also compared with the pictures it was built from.
    ASSERT_TRUE(grey.loadFile(goldenPath("grey-mask.pmvb")).isOk());
    EXPECT_TRUE(samePixels(grey.image(), greyPicture()));
    EXPECT_TRUE(samePixels(grey.maskImage(), goldenGreyWithMask()->maskImage()));
    EXPECT_EQ(grey.transparentColour(), 0x00FF00);
}

// Files of earlier versions still read: the first (one zlib stream, rows as
// they are) and the second (zlib strips of difference-coded rows). They hold
// the same pictures, written again in the current version.
TEST(Golden, PmvbEarlierVersionsStillRead) {
    const struct {
        const char* name;
        std::shared_ptr<Dib> expected;
    } pictures[] = {
            {"rgb.pmvb", goldenRgb()}, {"grey-mask.pmvb", goldenGreyWithMask()}, {"argb.pmvb", dibOf(alphaPicture())}};
    // Nothing here writes the files under v1/ and v2/: regeneration covers only the current ones,
    // so the old files have to be kept as they are.
    for (const int version : {1, 2})
        for (const auto& c : pictures) {
            const QString old = QStringLiteral("v%1/").arg(version) + QLatin1String(c.name);
            const QByteArray bytes = readFile(goldenPath(old));
            // The version is a 16-bit little-endian number after the four-byte signature. The
            // check makes sure that the old folder really holds an old file and the test does not
            // pass on the current format.
            ASSERT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 4), version) << qPrintable(old);
            Dib dib;
            const Status status = dib.loadBytes(bytes);
            ASSERT_TRUE(status.isOk()) << qPrintable(old) << ": " << qPrintable(status.text());
            EXPECT_TRUE(samePixels(dib.image(), c.expected->image())) << qPrintable(old);
            EXPECT_TRUE(samePixels(dib.maskImage(), c.expected->maskImage())) << qPrintable(old);
            EXPECT_EQ(dib.transparentColour(), c.expected->transparentColour()) << qPrintable(old);
            EXPECT_EQ(dib.dpiX(), c.expected->dpiX()) << qPrintable(old);
            // Saving again has to give the current golden file exactly, so whatever that file
            // stores must have been read from the old one.
            EXPECT_EQ(dib.saveBytes(FormatPmvb, -1), readFile(goldenPath(QLatin1String(c.name)))) << qPrintable(old);
        }
}

TEST(Golden, StandAloneForms) {
    checkGolden("dib.pmvo", saveToStream(goldenRgb()),
                [](const QByteArray& b) { return saveToStream(loadFromStream(b)); });

    auto metafile = Metafile::make();
    ASSERT_TRUE(metafile->loadBytes(kSvg).isOk());
    checkGolden("metafile.pmvo", metafile->save(), [](const QByteArray& b) {
        Metafile m;
        m.load(b, 0);
        return m.save();
    });

    checkGolden("lut.pmvo", saveToStream(goldenLut()),
                [](const QByteArray& b) { return saveToStream(loadFromStream(b)); });

    // The stand-alone form starts with the root's class id.
    EXPECT_EQ(readFile(goldenPath("lut.pmvo")).left(16), guidBytes(pmv::Lut::ClassId));
    // The literal pins class id and byte order: after a regeneration the line above would accept
    // any id, this one would not.
    EXPECT_EQ(guidBytes(pmv::Lut::ClassId).toHex(), QByteArray("105eb6121c17d311bd0f0080c8e4afc3"));

    const auto lut = std::dynamic_pointer_cast<pmv::Lut>(loadFromStream(readFile(goldenPath("lut.pmvo"))));
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->mode(), 2);
    EXPECT_EQ(lut->values().toBytes(), goldenLut()->values().toBytes());
    const auto dib = std::dynamic_pointer_cast<Dib>(loadFromStream(readFile(goldenPath("dib.pmvo"))));
    ASSERT_TRUE(dib);
    EXPECT_TRUE(samePixels(dib->image(), colourPicture()));
    EXPECT_EQ(dib->dpiX(), 300);
}

// The strip height of the saved picture in the golden Dib document, changed:
// a height beyond the picture's rows means one strip of all of them (our
// writer states more rows than a small picture has); none is damage. Neither
// escapes as anything but the module's own error.
TEST(Persistence, SavedPictureStripHeightsBeyondAnyCastAreReadOrRefused) {
    const QByteArray good = readFile(goldenPath("dib.pmvo"));
    // The picture is stored inside the document as a whole PMVB block, found by its signature; the
    // strip height lies 36 bytes after the start of that block.
    const int rowsPerStrip = good.indexOf("PMVB") + 36;
    // 0x80000000 is one above the largest signed 32-bit value and 0xFFFFFFFF would turn into -1,
    // so a plain cast to int would make both negative.
    const struct {
        quint32 rows;
        bool loads;
    } cases[] = {{0xFFFFFFFFu, true}, {0x80000000u, true}, {5, true}, {0, false}};
    for (const auto& c : cases) {
        QByteArray changed = good;
        qToLittleEndian<quint32>(c.rows, changed.data() + rowsPerStrip);
        try {
            const auto dib = std::dynamic_pointer_cast<Dib>(loadFromStream(changed));
            ASSERT_TRUE(dib && c.loads) << c.rows;
            EXPECT_TRUE(samePixels(dib->image(), colourPicture())) << c.rows;
        } catch (const Error& e) {
            EXPECT_FALSE(c.loads) << c.rows << ": " << e.what();
            EXPECT_EQ(e.text().toStdString(), "Truncated or corrupt PMVB image data");
        }
        // The same bytes go straight to the decoder, which reports damage by its status instead of
        // throwing. Going back 36 bytes finds the signature again.
        Decoded decoded;
        const Status status = decodePmvb(changed.mid(rowsPerStrip - 36), &decoded);
        EXPECT_EQ(status.isOk(), c.loads) << c.rows;
    }
}

TEST(Persistence, DamagedForeignAndNewerDocumentsFailClearly) {
    const QByteArray good = saveToStream(goldenLut());
    // The lengths cut at different places: nothing at all, inside the root's class id, right after
    // it, inside the header at 20 and 30, inside the object's class id at 40, and one byte short
    // of the end.
    for (int keep : {0, 10, 16, 20, 30, 40, good.size() - 1}) {
        try {
            loadFromStream(good.left(keep));
            ADD_FAILURE() << "accepted " << keep << " bytes";
        } catch (const Error& e) {
            EXPECT_EQ(e.hr(), E_FAIL) << keep;
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
    QByteArray newer = good;
    newer[20] = 2; // major version
    try {
        loadFromStream(newer);
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("newer imaging format")));
    }
    QByteArray minor = good;
    minor[22] = 7; // a newer minor version is read
    EXPECT_NO_THROW(loadFromStream(minor));
    QByteArray mismatch = good;
    // The class id is stored twice, at the start of the stream and in the root object. Changing
    // only the first makes them disagree.
    mismatch[0] = 0x11;
    EXPECT_THROW(loadFromStream(mismatch), Error);
    EXPECT_THROW(loadFromStream(QByteArray("a text file, not an imaging stream")), Error);
    Metafile m;
    EXPECT_THROW(m.load(good, 0), Error); // a LUT is not a drawing
}

namespace {

// Loads from a copy of the bytes that is wiped as soon as the load is done,
// so that nothing the objects keep can point into the document.
std::shared_ptr<Persistent> loadFromWipedCopy(const QByteArray& stream) {
    // The constructor taking pointer and size makes a deep copy. A plain QByteArray copy would
    // share its buffer, fill would then detach, and a stale pointer would still see the old bytes.
    QByteArray copy(stream.constData(), stream.size());
    auto loaded = loadFromStream(copy);
    copy.fill('\0');
    return loaded;
}

} // namespace

TEST(Persistence, UnknownTagsAndClassesSurvive) {
    // A LUT with a field from a later version, and a root of an unknown class.
    QByteArray doc = saveToStream(goldenLut()).mid(16);
    // Append field {0x7777, 3 bytes} to the only object and fix its length.
    const QByteArray extra = fieldU16(0x7777) + fieldU32(3) + QByteArray("xyz");
    // doc lacks the leading class id, so it begins with 16 bytes of header and 16 of the object's
    // class id; the object's length comes next.
    const quint32 length = qFromLittleEndian<quint32>(doc.constData() + 16 + 16);
    // The extra field takes 2 bytes of tag, 4 of length and 3 of data, so the length grows by 9.
    // Left as it was, it would end the object before the new field.
    doc.replace(16 + 16, 4, fieldU32(length + extra.size()));
    doc += extra;
    const QByteArray stream = guidBytes(pmv::Lut::ClassId) + doc;
    EXPECT_EQ(saveToStream(loadFromWipedCopy(stream)), stream);

    QByteArray foreign = stream;
    const QUuid someClass("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // Both copies of the class id are replaced, at 0 and at 32, since a stream in which they
    // differ is refused.
    foreign.replace(0, 16, guidBytes(someClass));
    foreign.replace(32, 16, guidBytes(someClass));
    const auto unknown = loadFromWipedCopy(foreign);
    EXPECT_EQ(unknown->classId(), someClass);
    EXPECT_EQ(saveToStream(unknown), foreign);
}

// Fields kept from a later version are written back whole, but a content
// digest leaves identity fields out of them as out of any other.
TEST(Persistence, DigestsLeaveIdentityOutOfKeptFields) {
    const auto withFields = [](const QByteArray& fields) {
        QByteArray doc = saveToStream(goldenLut()).mid(16);
        const quint32 length = qFromLittleEndian<quint32>(doc.constData() + 16 + 16);
        doc.replace(16 + 16, 4, fieldU32(length + quint32(fields.size())));
        return loadFromStream(guidBytes(pmv::Lut::ClassId) + doc + fields);
    };
    const QByteArray later = fieldU16(0x7777) + fieldU32(3) + QByteArray("xyz");
    const QByteArray identity = fieldU16(TagSourceId) + fieldU32(2) + QByteArray("id");
    const auto plain = withFields(later);
    const auto identified = withFields(identity + later);
    EXPECT_TRUE(saveToStream(identified).endsWith(identity + later));
    EXPECT_EQ(contentDigest(identified), contentDigest(plain));
    EXPECT_NE(contentDigest(plain), contentDigest(goldenLut()));
}

TEST(Persistence, SharedObjectsStaySharedAndCyclesAreRefused) {
    auto dib = goldenRgb();
    auto graphic = BitmapGraphic::make();
    graphic->setBitmap(dib);
    graphic->setBackground(dib);
    const auto loaded = std::dynamic_pointer_cast<BitmapGraphic>(loadFromStream(saveToStream(graphic)));
    ASSERT_TRUE(loaded);
    // Comparing pointers, not pixels, shows that the shared bitmap came back as one object and not
    // as two equal ones.
    EXPECT_EQ(loaded->bitmap(), loaded->background());
    EXPECT_EQ(loaded->sourceId(), graphic->sourceId());

    // A saved graphic whose bitmap reference points back at itself.
    QByteArray doc = saveToStream(graphic);
    // A reference is a field like any other: two bytes of tag, four of length, then the four-byte
    // object number at + 6. Number 0 is the root, the graphic itself.
    const int at = doc.indexOf(fieldU16(0x0131) + fieldU32(4));
    ASSERT_GT(at, 0);
    doc.replace(at + 6, 4, fieldU32(0));
    try {
        loadFromStream(doc);
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("cycle")) || e.text().contains(QStringLiteral("another kind")))
                << qPrintable(e.text());
    }
}

TEST(Graphics, KeysAreDeterministicAndExplicitKeysWin) {
    auto a = BitmapGraphic::make();
    a->setBitmap(dibOf(colourPicture()));
    auto b = BitmapGraphic::make();
    b->setBitmap(dibOf(colourPicture().convertToFormat(QImage::Format_RGB888)));
    EXPECT_EQ(a->key().size(), 16);
    EXPECT_EQ(a->key(), b->key()); // same pixels, same key; source ids differ
    EXPECT_NE(a->sourceId(), b->sourceId());
    // Anything that changes the picture changes the key: alpha, a mask.
    auto c = BitmapGraphic::make();
    QImage seeThrough = colourPicture().convertToFormat(QImage::Format_ARGB32);
    seeThrough.setPixel(0, 0, qRgba(5, 3, 0, 10));
    c->setBitmap(dibOf(seeThrough));
    EXPECT_NE(a->key(), c->key());
    c->setBitmap(dibOf(colourPicture()));
    EXPECT_EQ(a->key(), c->key());
    // The bitmap is changed in place, without a call on the graphic, and the key still has to
    // follow.
    c->bitmap()->setTransparentColour(0);
    EXPECT_NE(a->key(), c->key());
    b->setAdjust(0.5, 0, 2);
    EXPECT_NE(a->key(), b->key());
    b->setAdjust(9, -9, 0); // clamped to the valid ranges
    EXPECT_EQ(b->cropX(), 1.5);
    EXPECT_EQ(b->cropY(), -1.5);
    EXPECT_EQ(b->scale(), 0.15);

    const QByteArray explicitKey(16, '\x42');
    a->setKey(explicitKey);
    EXPECT_EQ(a->key(), explicitKey);
    EXPECT_THROW(a->setKey(QByteArray(5, 'x')), Error);
    const auto copy = std::dynamic_pointer_cast<BitmapGraphic>(a->clone());
    EXPECT_EQ(copy->key(), explicitKey);
    EXPECT_EQ(copy->sourceId(), a->sourceId());
    EXPECT_NE(copy->bitmap(), a->bitmap()); // an independent copy
    copy->bitmap()->invert();
    EXPECT_TRUE(samePixels(a->bitmap()->image(), colourPicture()));
    a->setBitmap(nullptr); // releases the pixels
    EXPECT_FALSE(a->bitmap());

    auto v1 = VectorGraphic::make();
    auto v2 = VectorGraphic::make();
    auto m = Metafile::make();
    ASSERT_TRUE(m->loadBytes(kSvg).isOk());
    v1->setMetafile(m);
    v2->setMetafile(std::make_shared<Metafile>(*m));
    EXPECT_EQ(v1->key(), v2->key());
    v2->setFillMode(2);
    EXPECT_NE(v1->key(), v2->key());
    EXPECT_THROW(v2->setFillMode(4), Error);
    const auto vcopy = std::dynamic_pointer_cast<VectorGraphic>(loadFromStream(saveToStream(v2)));
    ASSERT_TRUE(vcopy);
    EXPECT_EQ(vcopy->fillMode(), 2);
    EXPECT_EQ(vcopy->metafile()->bytes(), kSvg);
}

TEST(Metafile, RecognisesSvgRefusesWmfEmfAndAnswersNotThisKind) {
    // Only the marks of the headers are filled in: the magic at the start for WMF, record type 1
    // at 0 and the signature at 40 for EMF. The rest stays zero.
    QByteArray wmf(22, '\0');
    wmf.replace(0, 4, QByteArray("\xD7\xCD\xC6\x9A", 4));
    QByteArray emf(88, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    struct Case {
        QByteArray bytes;
        HRESULT hr;
        Metafile::Format format;
    };
    // E_FAIL means recognised but refused, S_FALSE not a drawing of this kind. The HTML text
    // contains the word svg and still must not count as one.
    const Case cases[] = {
            {kSvg, S_OK, Metafile::Svg},
            {wmf, E_FAIL, Metafile::None},
            {emf, E_FAIL, Metafile::None},
            {dibOf(colourPicture())->saveBytes(FormatPng), S_FALSE, Metafile::None},
            {QByteArray("<html><body>svg</body></html>"), S_FALSE, Metafile::None},
            {QByteArray(), S_FALSE, Metafile::None},
    };
    for (const auto& c : cases) {
        Metafile m;
        const Status status = m.loadBytes(c.bytes);
        EXPECT_EQ(status.hr(), c.hr) << c.bytes.left(8).toHex().constData();
        EXPECT_EQ(m.format(), c.format);
        if (c.hr == E_FAIL) {
            EXPECT_TRUE(status.text().contains(QStringLiteral("SVG"))) << qPrintable(status.text());
        }
    }
    Metafile missing;
    EXPECT_TRUE(missing.loadFile(QStringLiteral("/nonexistent.svg")).failed());
}

TEST(ImageFile, ReadsFormatDepthAndSizeFromTheHeader) {
    QTemporaryDir dir;
    struct Case {
        QImage image;
        int format;
        int bpp;
    };
    const Case cases[] = {
            {colourPicture(33, 21), FormatJpeg, 24}, {greyPicture(9, 4), FormatJpeg, 8},
            {alphaPicture(12, 5), FormatPng, 32},    {colourPicture(8, 3), FormatBmp, 24},
            {greyPicture(7, 2), FormatTiff, 8},      {colourPicture(5, 5), FormatTga, 24},
            {alphaPicture(4, 6), FormatPmvb, 32},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The file names have no extension, so the format can only come from the content.
        const QString path = dir.path() + QStringLiteral("/f%1").arg(n++);
        dibOf(c.image)->saveFile(path, c.format);
        ImageFile file;
        const Status status = file.open(path);
        ASSERT_TRUE(status.isOk()) << c.format << ": " << qPrintable(status.text());
        EXPECT_EQ(file.format(), c.format);
        EXPECT_EQ(file.bitsPerPixel(), c.bpp) << c.format;
        EXPECT_EQ(file.width(), c.image.width()) << c.format;
        EXPECT_EQ(file.height(), c.image.height()) << c.format;
    }
    const QString text = dir.path() + QStringLiteral("/notes.txt");
    writeFile(text, "just some words");
    ImageFile file;
    EXPECT_TRUE(file.open(text).failed());
    EXPECT_EQ(file.width(), 0);
    EXPECT_TRUE(file.open(dir.path() + QStringLiteral("/missing.jpg")).failed());
}

TEST(Lut, ModesAndVariant) {
    auto lut = pmv::Lut::make();
    EXPECT_THROW(lut->setMode(3), Error);
    const Variant v = goldenLut()->valuesVariant();
    EXPECT_EQ(v.Type(), VT_ARRAY | VT_UI1);
    ASSERT_EQ(SafeArrayGetDim(v.Array()), 2u);
    std::int32_t upper = 0;
    SafeArrayGetUBound(v.Array(), 1, &upper);
    EXPECT_EQ(upper, 255);
    SafeArrayGetUBound(v.Array(), 2, &upper);
    EXPECT_EQ(upper, 3);
    // SAFEARRAY indices are given with the first dimension leftmost: input first, curve second.
    // Curve 1 halves its input, so 100 gives 50.
    std::int32_t index[2] = {100, 1}; // input 100 of the red curve
    std::uint8_t element = 0;
    SafeArrayGetElement(v.Array(), index, &element);
    EXPECT_EQ(element, 50);
    const QByteArray bytes = variantBytes(v);
    // Four curves of 256 bytes. The first dimension varies fastest in memory, so each curve is
    // contiguous and byte 0 is the master curve at input 0, which is 255 - 0.
    ASSERT_EQ(bytes.size(), 1024);
    EXPECT_EQ(static_cast<uchar>(bytes[0]), 255); // master curve first, contiguous
    lut->setValuesVariant(v);
    EXPECT_EQ(lut->values().toBytes(), bytes);
    EXPECT_THROW(lut->setValuesVariant(bytesVariant(QByteArray(10, 'x'), 10)), Error);
    EXPECT_THROW(lut->setValuesVariant(Variant::FromI4(3)), Error);
}

TEST(Persistence, MutatedStreamsNeverCrash) {
    auto graphic = BitmapGraphic::make();
    graphic->setBitmap(goldenRgb());
    graphic->setMask(goldenGreyWithMask());
    const QByteArray streams[] = {saveToStream(goldenLut()), saveToStream(graphic), Metafile::make()->save()};
    // A fixed seed lets a failure be repeated with the same changes. The unsigned arithmetic wraps
    // at 2^32 by definition.
    quint32 seed = 777;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    for (const QByteArray& good : streams) {
        for (int round = 0; round < 300; ++round) {
            QByteArray bad = good;
            // The new value is shifted by 8 because the low bits of such a generator repeat after
            // few steps.
            bad[static_cast<int>(next() % quint32(bad.size()))] = static_cast<char>(next() >> 8);
            // A changed byte may be harmless, or even equal to the old one, so loading without an
            // error is accepted as well. What must not happen is a crash or an exception of
            // another type.
            try {
                loadFromStream(bad);
            } catch (const Error& e) {
                EXPECT_FALSE(e.text().isEmpty());
            }
        }
    }
}

/*
 * Saves fixture pictures through Dib in several file formats and reads the bytes back, comparing
 * pixels, depth, resolution and masks. The usual path is a QImage from the fixtures, wrapped by
 * dibOf, encoded by saveBytes and decoded by loadBytes into a second Dib. The two directions
 * report trouble differently: loading returns a Status, while saving throws Error, and the tests
 * hold both to that. Other tests patch bytes at fixed offsets in a good file, or cut it short, and
 * expect a refusal that has a text. No state is shared between tests, so they can run in any
 * order.
 */
#include "Fixtures.h"
#include "imaging/codecs/DibCodecs.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <tuple>

using namespace pmvImage;
using namespace fixtures;

TEST(DibCodecs, QualityCodeTable) {
    // The pairs follow 100 - 5 * code, held between 5 and 95: code 3 gives 85 and code 19 gives
    // exactly 5. Code 0 would give 100 and -3 would give 115, so both stop at 95; code 30 would be
    // negative and stops at 5.
    const std::pair<int, int> cases[] = {{0, 95}, {1, 95}, {2, 90}, {3, 85}, {10, 50}, {19, 5}, {30, 5}, {-3, 95}};
    for (const auto& c : cases)
        EXPECT_EQ(jpegQualityForCode(c.first), c.second) << c.first;
}

TEST(DibCodecs, LosslessFormatsRoundTripEveryDepth) {
    struct Case {
        const char* name;
        QImage image;
    };
    // One picture for each kind of pixel the codecs must keep apart: colour, colour with alpha,
    // and grey. The name is there for the failure messages.
    const Case pictures[] = {{"rgb", colourPicture()}, {"argb", alphaPicture()}, {"grey", greyPicture()}};
    // JPEG is absent because it is lossy and could not pass an exact pixel comparison.
    const int formats[] = {FormatTiff, FormatTga, FormatPmvb, FormatPng, FormatBmp};
    for (const auto& picture : pictures) {
        for (int format : formats) {
            if (format == FormatBmp && picture.image.hasAlphaChannel())
                continue; // BMP carries no alpha
            const auto dib = dibOf(picture.image);
            const QByteArray bytes = dib->saveBytes(format);
            // Detection gets just the first 64 bytes, so a format has to be recognisable from its
            // beginning, without the rest of the file.
            EXPECT_EQ(detectFormat(bytes.left(64)), format) << picture.name << " " << format;
            Dib back;
            const Status status = back.loadBytes(bytes);
            // A fatal check, because the comparisons below mean nothing if no picture was loaded.
            ASSERT_TRUE(status.isOk()) << picture.name << " " << format << ": " << qPrintable(status.text());
            EXPECT_TRUE(samePixels(back.image(), picture.image)) << picture.name << " " << format;
            // Depth is compared for TIFF, TGA and PMVB. BMP and PNG are held to their pixel values
            // alone, so a change of depth on the way through them does not fail the test.
            if (format != FormatBmp && format != FormatPng) {
                EXPECT_EQ(back.bitsPerPixel(), dib->bitsPerPixel()) << picture.name << " " << format;
            }
        }
    }
}

// The second argument of loadBytes picks the depth of the loaded bitmap: 0 keeps what the file
// has, here including alpha, while 24 and 8 convert. All loads use the same PNG, so the
// differences come from the argument.
TEST(DibCodecs, LoadBitsPerPixelArgument) {
    const QByteArray png = dibOf(alphaPicture())->saveBytes(FormatPng);
    Dib keep, rgb, grey;
    ASSERT_TRUE(keep.loadBytes(png, 0).isOk());
    EXPECT_TRUE(keep.hasAlpha());
    ASSERT_TRUE(rgb.loadBytes(png, 24).isOk());
    EXPECT_EQ(rgb.bitsPerPixel(), 24);
    ASSERT_TRUE(grey.loadBytes(png, 8).isOk());
    EXPECT_EQ(grey.bitsPerPixel(), 8);
    Dib bad;
    // 12 is not a depth a Dib can have. The load answers with a Status carrying E_INVALIDARG
    // instead of throwing.
    EXPECT_EQ(bad.loadBytes(png, 12).hr(), E_INVALIDARG);
}

TEST(DibCodecs, PmvbKeepsMaskColourAndResolution) {
    auto dib = dibOf(colourPicture());
    // The two densities differ so that swapped axes would show.
    dib->setResolution(300, 150);
    // The colour is a COLORREF, with red in the low byte, so 0x0000FF is pure red.
    dib->setTransparentColour(0x0000FF);
    // The mask is 8-bit grey and has the size of the picture. Its even value of 200 is neither of
    // the extremes 0 and 255, so a mask reduced to on and off would be noticed.
    QImage mask(dib->width(), dib->height(), QImage::Format_Grayscale8);
    mask.fill(200);
    dib->setMaskImage(mask);
    Dib back;
    ASSERT_TRUE(back.loadBytes(dib->saveBytes(FormatPmvb, -1)).isOk());
    EXPECT_EQ(back.dpiX(), 300);
    EXPECT_EQ(back.dpiY(), 150);
    EXPECT_EQ(back.transparentColour(), 0x0000FF);
    EXPECT_TRUE(samePixels(back.maskImage(), mask));
    // Saving the loaded bitmap again must give the same bytes. This also catches stored values
    // that the checks above do not ask for one by one.
    EXPECT_EQ(back.saveBytes(FormatPmvb, -1), dib->saveBytes(FormatPmvb, -1));
}

// The JFIF header's unit and densities: a bitmap's resolution, or none
// stated (unit 0, square pixels) when it has none, whatever the picture it
// was made from said.
TEST(DibCodecs, JpegDensityIsTheBitmapsResolution) {
    // Reads fixed offsets of a JFIF file: 2 bytes of start marker, 2 of APP0 marker, 2 of length,
    // 5 of identifier and 2 of version put the unit at byte 13. The densities follow as big-endian
    // 16-bit numbers at 14 and 16. It holds only while APP0 is the first segment and the data has
    // at least 18 bytes.
    const auto header = [](const QByteArray& jpeg) {
        const auto* p = reinterpret_cast<const uchar*>(jpeg.constData());
        return std::make_tuple(int(p[13]), qFromBigEndian<quint16>(p + 14), qFromBigEndian<quint16>(p + 16));
    };
    QImage picture = colourPicture();
    // QImage counts dots per metre: 3937 * 0.0254 = 99.9998, so the conversion has to round;
    // cutting off the fraction would give 99.
    picture.setDotsPerMeterX(3937); // 100 dpi
    picture.setDotsPerMeterY(3937);
    const auto dib = dibOf(picture);
    // Unit 1 means dots per inch.
    EXPECT_EQ(header(dib->saveBytes(FormatJpeg)), std::make_tuple(1, 100, 100));
    dib->setResolution(300, 150);
    EXPECT_EQ(header(dib->saveBytes(FormatJpeg)), std::make_tuple(1, 300, 150));
    // Zero clears the resolution. The 100 dpi of the picture must not come back; the header falls
    // back to unit 0 with a 1 to 1 ratio.
    dib->setResolution(0, 0);
    EXPECT_EQ(header(dib->saveBytes(FormatJpeg)), std::make_tuple(0, 1, 1));
}

TEST(DibCodecs, TruncatedAndForeignStreamsFailCleanly) {
    const auto dib = dibOf(colourPicture(40, 30));
    const int formats[] = {FormatTiff, FormatTga, FormatPmvb, FormatPng, FormatJpeg, FormatBmp};
    for (int format : formats) {
        // The third argument is the JPEG quality code; 2 stands for quality 90 in the table tested
        // above.
        const QByteArray bytes = dib->saveBytes(format, 0, 2);
        // The cuts leave nothing, part of a signature, part of the leading data, half the file,
        // and all but the last byte.
        for (int keep : {0, 3, 20, bytes.size() / 2, bytes.size() - 1}) {
            Dib target;
            // The target already holds another picture, so a failed load that touched it would be
            // seen in the last check of the loop.
            target.attachBitmap(greyPicture());
            const Status status = target.loadBytes(bytes.left(keep));
            // Some decoders accept a picture cut short after the header; they
            // must still never crash, and a failure must leave the Dib as it was.
            if (!status.isOk()) {
                // isOk and failed are asked separately: a result that is not OK has to count as a
                // failure too, not as something in between.
                EXPECT_TRUE(status.failed()) << format << " " << keep;
                EXPECT_FALSE(status.text().isEmpty()) << format << " " << keep;
                EXPECT_TRUE(samePixels(target.image(), greyPicture())) << format << " " << keep;
            }
        }
    }
    // The formats with exact lengths always notice a cut.
    for (int format : {FormatTiff, FormatTga, FormatPmvb}) {
        // Saved here with the default arguments, then shortened by a single byte, the smallest cut
        // there is.
        const QByteArray bytes = dib->saveBytes(format);
        Dib target;
        EXPECT_TRUE(target.loadBytes(bytes.left(bytes.size() - 1)).failed()) << format;
    }
    Dib foreign;
    // Bytes that begin like a PDF match none of the known formats, so the answer is the general
    // text and not the complaint of one decoder.
    const Status status = foreign.loadBytes(QByteArray("%PDF-1.4 not a picture at all"));
    EXPECT_EQ(status.hr(), E_FAIL);
    EXPECT_EQ(status.text(), QStringLiteral("Unknown image format"));
    // Empty input and a missing file are reported through the Status as well; an exception here
    // would fail the test.
    EXPECT_TRUE(foreign.loadBytes(QByteArray()).failed());
    EXPECT_TRUE(foreign.loadFile(QStringLiteral("/nonexistent/picture.jpg")).failed());
}

// Pictures of one strip, of many strips, and of rows each longer than a
// strip aims at, with and without a mask: the pixels come back, and damage
// to a strip or its table fails cleanly.
TEST(DibCodecs, PmvbStripsRoundTripAndNoticeDamage) {
    struct Case {
        QImage picture;
        bool masked;
    };
    // At three bytes a pixel one row takes 210,000 bytes. The width is also above 65535, so it
    // would not survive being stored in 16 bits.
    QImage wide = colourPicture(70000, 3);
    const Case cases[] = {{colourPicture(1, 1), false},
                          {greyPicture(900, 600), true},
                          {colourPicture(700, 400), false},
                          {alphaPicture(700, 400), true},
                          {wide, true}};
    for (const Case& c : cases) {
        auto dib = dibOf(c.picture);
        QImage mask;
        if (c.masked) {
            mask = QImage(c.picture.width(), c.picture.height(), QImage::Format_Grayscale8);
            // The values wrap at 256, as in x = 40, y = 0, where 280 becomes 24. Neighbouring rows
            // differ by 3, so rows put back in the wrong place do not compare equal.
            for (int y = 0; y < mask.height(); ++y)
                for (int x = 0; x < mask.width(); ++x)
                    mask.scanLine(y)[x] = static_cast<uchar>(x * 7 + y * 3);
            dib->setMaskImage(mask);
        }
        const QByteArray bytes = dib->saveBytes(FormatPmvb, -1);
        Dib back;
        ASSERT_TRUE(back.loadBytes(bytes).isOk()) << c.picture.width() << " x " << c.picture.height();
        EXPECT_TRUE(samePixels(back.image(), dib->image())) << c.picture.width();
        if (c.masked) {
            EXPECT_TRUE(samePixels(back.maskImage(), mask)) << c.picture.width();
        }
        // Encoding has to be repeatable: the same picture and mask give the same strips and table,
        // byte for byte.
        EXPECT_EQ(back.saveBytes(FormatPmvb, -1), bytes);

        QByteArray damagedStrip = bytes;
        // XOR with a value other than zero changes the byte whatever it was, so the damage is real
        // for every picture in the list. The file keeps its length, so the loader cannot notice it
        // by size alone.
        damagedStrip[damagedStrip.size() - 2] = static_cast<char>(damagedStrip[damagedStrip.size() - 2] ^ 0x5A);
        QByteArray damagedTable = bytes;
        // Raising the count by one makes the table disagree with the data that follows. Moving
        // fields in the PMVB header means changing this offset too.
        damagedTable[40] = static_cast<char>(damagedTable[40] + 1); // the strip count
        for (const QByteArray& damaged : {damagedStrip, damagedTable}) {
            Dib target;
            const Status status = target.loadBytes(damaged);
            EXPECT_TRUE(status.failed()) << c.picture.width();
            // Both kinds of damage give the same text, so callers see one message for a corrupt
            // PMVB file.
            EXPECT_EQ(status.text(), QStringLiteral("Truncated or corrupt PMVB image data"));
        }
    }
}

TEST(DibCodecs, PmvbRefusesNewerVersion) {
    QByteArray bytes = dibOf(colourPicture())->saveBytes(FormatPmvb);
    // Byte 4 holds the format version. The rest of the file stays valid, so the refusal can come
    // only from this number; once version 4 becomes readable, the test needs a higher one.
    bytes[4] = 4;
    Dib target;
    const Status status = target.loadBytes(bytes);
    EXPECT_EQ(status.hr(), E_FAIL);
    EXPECT_TRUE(status.text().contains(QStringLiteral("newer imaging format")));
}

TEST(DibCodecs, SaveErrors) {
    // A Dib that was never given a picture has nothing to encode, and saving it throws.
    Dib empty;
    EXPECT_THROW(empty.saveBytes(FormatPng), Error);
    const auto dib = dibOf(colourPicture());
    try {
        dib->saveBytes(42);
        // Reached only when saveBytes did not throw. FAIL records the failure and returns from the
        // test.
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.hr(), E_INVALIDARG);
    }
    // The folder does not exist. Unlike loadFile, which returns a failed Status for a missing
    // path, saveFile throws.
    EXPECT_THROW(dib->saveFile(QStringLiteral("/nonexistent/dir/x.png"), FormatPng), Error);
}

// Independent readers accept what the module writes.
TEST(DibCodecs, ExternalToolsReadOurFiles) {
    // The folder and the files in it are removed when the object goes out of scope, so the tools
    // have to run inside this test. It needs djpeg, pngcheck and identify on the machine.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto colour = dibOf(colourPicture(64, 48));
    const auto alpha = dibOf(alphaPicture(32, 16));
    const auto grey = dibOf(greyPicture(20, 10));
    struct Case {
        std::shared_ptr<Dib> dib;
        int format;
        const char* file;
        QString program;
        QStringList args;
        // Text that has to occur somewhere in the output of the tool. An empty one means that the
        // exit code alone decides.
        QString expect;
    };
    const QString base = dir.path() + QLatin1Char('/');
    // The file column and the path inside the arguments must name the same file, since the loop
    // writes the first and the tool reads the second. For a.tif the expected text ends in a space:
    // %A prints the alpha state after it, and that word is left open.
    const Case cases[] = {
            {colour, FormatJpeg, "c.jpg", "djpeg", {"-outfile", "/dev/null", base + "c.jpg"}, QString()},
            {grey, FormatJpeg, "g.jpg", "djpeg", {"-outfile", "/dev/null", base + "g.jpg"}, QString()},
            {colour, FormatPng, "c.png", "pngcheck", {base + "c.png"}, "OK"},
            {alpha, FormatPng, "a.png", "pngcheck", {base + "a.png"}, "RGB+alpha"},
            {colour, FormatJpeg, "c2.jpg", "identify", {base + "c2.jpg"}, "JPEG 64x48"},
            {colour, FormatTiff, "c.tif", "identify", {base + "c.tif"}, "TIFF 64x48"},
            {alpha, FormatTiff, "a.tif", "identify", {"-format", "%m %wx%h %A", base + "a.tif"}, "TIFF 32x16 "},
            {grey, FormatTiff, "g.tif", "identify", {base + "g.tif"}, "TIFF 20x10"},
            {colour, FormatTga, "c.tga", "identify", {base + "c.tga"}, "TGA 64x48"},
            {alpha, FormatTga, "a.tga", "identify", {base + "a.tga"}, "TGA 32x16"},
            {colour, FormatBmp, "c.bmp", "identify", {base + "c.bmp"}, "BMP3 64x48"},
    };
    for (const auto& c : cases) {
        const QString path = base + QLatin1String(c.file);
        // Quality code 2 is passed for every format.
        c.dib->saveFile(path, c.format, 0, 2);
        const ToolResult result = runTool(c.program, c.args);
        EXPECT_EQ(result.exitCode, 0) << c.file << ": " << qPrintable(result.output);
        if (!c.expect.isEmpty()) {
            EXPECT_TRUE(result.output.contains(c.expect)) << c.file << ": " << qPrintable(result.output);
        }
    }
    // ImageMagick's own reading of the pixels matches ours.
    const ToolResult pixel = runTool("identify", {"-format", "%[pixel:p{3,2}]", base + "c.tif"});
    const QRgb expected = colourPicture(64, 48).pixel(3, 2);
    // The whole output is compared, so anything printed besides the colour would fail here.
    EXPECT_EQ(pixel.output,
              QStringLiteral("srgb(%1,%2,%3)").arg(qRed(expected)).arg(qGreen(expected)).arg(qBlue(expected)));
}

TEST(DibCodecs, JpegQualityCodeChangesTheFile) {
    const auto dib = dibOf(colourPicture(64, 64));
    // A higher code means lower quality: code 2 gives 90 and code 10 gives 50, so the second file
    // must be smaller.
    EXPECT_GT(dib->saveBytes(FormatJpeg, 0, 2).size(), dib->saveBytes(FormatJpeg, 0, 10).size());
    Dib back;
    // The alternative JPEG format number must also produce a file that loads. Only the width is
    // compared, as JPEG does not keep pixels exactly.
    ASSERT_TRUE(back.loadBytes(dib->saveBytes(FormatJpegAlt, 0, 0)).isOk());
    EXPECT_EQ(back.width(), 64);
}

TEST(DibCodecs, StreamsAndDraftDecode) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.jpg");
    dibOf(colourPicture(400, 240))->saveFile(path, FormatJpeg, 0, 2);

    Dib draft;
    // The number is the least width wanted. From 400 pixels, a quarter gives exactly 100 while an
    // eighth would give 50, so the decoder stops at a quarter and the height becomes 240 / 4 = 60.
    ASSERT_TRUE(draft.loadFileDraft(path, 100).isOk());
    EXPECT_EQ(draft.width(), 100); // 1/4 in the DCT still reaches 100
    EXPECT_EQ(draft.height(), 60);
    Dib small;
    // Asking for more than the file holds gives the full 400 pixels; a draft is never enlarged.
    ASSERT_TRUE(small.loadFileDraft(path, 1000).isOk());
    EXPECT_EQ(small.width(), 400);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    draft.saveStream(buffer, FormatPng);
    // Closing and opening again puts the read position back at the start; after writing it stands
    // at the end of the data.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    Dib back;
    ASSERT_TRUE(back.loadStream(buffer).isOk());
    EXPECT_TRUE(samePixels(back.image(), draft.image()));
}

TEST(DibCodecs, HeadersPromisingHugePicturesFailCleanly) {
    // PMVB claiming 60000 x 60000 ARGB pixels in a few bytes.
    QByteArray pmvb = dibOf(alphaPicture())->saveBytes(FormatPmvb);
    // Bytes 6 to 13 hold width and height as little-endian 32-bit numbers, and 0x0000EA60 is
    // 60000. At four bytes a pixel that is 14.4 billion bytes, more than 32 bits can count. The
    // length 8 is given because the text contains zero bytes, at which a plain C string would end.
    pmvb.replace(6, 8, QByteArray("\x60\xEA\x00\x00\x60\xEA\x00\x00", 8));
    Dib target;
    Status status = target.loadBytes(pmvb);
    EXPECT_EQ(status.hr(), E_FAIL);
    // TGA (run-length) claiming 65535 x 65535 pixels.
    QByteArray tga(18, '\0');
    // Type 10 is run-length coded true colour. Bytes 12 to 15 are width and height, 16 bits each,
    // and byte 16 is the depth.
    tga[2] = 10;
    tga[12] = tga[13] = tga[14] = tga[15] = '\xFF';
    tga[16] = 24;
    // One packet: the top bit of 0xFF marks a run and the low seven bits give 127 + 1 = 128 pixels
    // of one colour. That is far short of the 4.29 billion pixels the header announces.
    tga += QByteArray("\xFF\x01\x02\x03", 4);
    status = target.loadBytes(tga);
    EXPECT_EQ(status.hr(), E_FAIL);
    // Neither failed load may leave a half-made bitmap behind.
    EXPECT_TRUE(target.isNull());
}

// A directory entry may hold any 32-bit number: those beyond the int range
// are refused with a text, never narrowed.
TEST(DibCodecs, TiffEntriesBeyondTheIntRangeFailCleanly) {
    const QByteArray good = dibOf(colourPicture())->saveBytes(FormatTiff);
    struct Case {
        quint16 tag;
        quint32 value;
        // Null means that any text will do, as long as there is one.
        const char* loadText;
        // Whether readImageHeader still succeeds. It refuses a bad width, height or sample count,
        // but accepts a compression or photometric value that only a full load rejects.
        bool headerOk;
    };
    // Narrowed to a signed int, 0xFFFFFFFF would become -1, and 0x80000000, the first value past
    // the range, would become the lowest negative number.
    const Case cases[] = {
            {256, 0xFFFFFFFFu, "Invalid TIFF image size", false}, // width
            {257, 0x80000000u, "Invalid TIFF image size", false}, // height
            {259, 0xFFFFFFFFu, nullptr, true},                    // compression
            {262, 0x80000000u, nullptr, true},                    // photometric
            {277, 0xFFFFFFFFu, nullptr, false},                   // samples per pixel
    };
    for (const Case& c : cases) {
        // Our writer's entries start at byte 10, 12 bytes each; the value is
        // rewritten as a single LONG.
        QByteArray bad = good;
        int entry = 10;
        // The search has no end condition, so each tag in the list must be one our writer puts
        // into the file.
        while (qFromLittleEndian<quint16>(bad.constData() + entry) != c.tag)
            entry += 12;
        // An entry is a 2-byte tag, a 2-byte type, a 4-byte count and a 4-byte value. Type 4 is
        // LONG, and a single LONG fits in the value field, so the number is read from the entry
        // itself and not from an offset.
        qToLittleEndian<quint16>(4, bad.data() + entry + 2);
        qToLittleEndian<quint32>(1, bad.data() + entry + 4);
        qToLittleEndian<quint32>(c.value, bad.data() + entry + 8);

        Dib target;
        target.attachBitmap(greyPicture());
        const Status status = target.loadBytes(bad);
        EXPECT_EQ(status.hr(), E_FAIL) << c.tag;
        if (c.loadText) {
            EXPECT_EQ(status.text().toStdString(), c.loadText) << c.tag;
        } else {
            EXPECT_FALSE(status.text().isEmpty()) << c.tag;
        }
        EXPECT_TRUE(samePixels(target.image(), greyPicture())) << c.tag;

        HeaderInfo header;
        EXPECT_EQ(readImageHeader(bad, &header).isOk(), c.headerOk) << c.tag;
    }
}

TEST(DibCodecs, ErrorsAreComErrors) {
    try {
        // The same call is caught as Error in SaveErrors, so one exception has to answer to both
        // types.
        Dib().saveBytes(FormatPng);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), E_UNEXPECTED);
        EXPECT_EQ(e.Description(), QStringLiteral("The bitmap is empty"));
        // The source names the shared save step and not saveBytes, the method that was called.
        EXPECT_EQ(e.Source(), QStringLiteral("Dib::save"));
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("The bitmap is empty")));
    }
}

// Damaged files must give an answer, never a crash.
TEST(DibCodecs, MutatedFilesNeverCrash) {
    const auto dib = dibOf(alphaPicture(23, 17));
    const auto grey = dibOf(greyPicture(19, 11));
    // The fixed seed makes each run damage the same bytes, so a failing round can be repeated.
    quint32 seed = 12345;
    // A linear congruential generator; the unsigned product wraps at 32 bits by design.
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    for (int format : {FormatTiff, FormatTga, FormatPmvb, FormatPng, FormatBmp, FormatJpeg}) {
        for (const auto& source : {dib, grey}) {
            const QByteArray good = source->saveBytes(format, 0, 3);
            for (int round = 0; round < 150; ++round) {
                QByteArray bad = good;
                const int changes = 1 + static_cast<int>(next() % 4);
                // Takes the new byte from bits 8 to 15, since the lowest bits of such a generator
                // repeat after few steps. A change may hit the same place twice or write the value
                // already there, so some rounds may load an undamaged file.
                for (int c = 0; c < changes; ++c)
                    bad[static_cast<int>(next() % quint32(bad.size()))] = static_cast<char>(next() >> 8);
                Dib target;
                const Status status = target.loadBytes(bad);
                // Success is allowed, because a changed pixel can still make a valid picture. Only
                // a failure without a text is wrong.
                if (!status.isOk()) {
                    EXPECT_FALSE(status.text().isEmpty());
                }
            }
        }
    }
}

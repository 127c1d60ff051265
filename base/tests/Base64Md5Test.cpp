/*
 * Checks the MD5, Base64 and object key functions against published vectors and against
 * independent tools. The helpers wrap the raw pointer interfaces in QByteArray, and the tests
 * compare their results with fixed texts or with the output of md5sum, python3 and basenc, which
 * must be installed where the tests run. Some inputs are random, so a failure may not recur with
 * the same bytes. The key tests build on the other two parts, since a key is 16 bytes in URL-safe
 * text and an ordinary text becomes a key through its MD5 digest.
 */
#include "base/archive/Base64.h"
#include "base/archive/Md5.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QByteArray Digest(const QByteArray& bytes) {
    unsigned char out[16];
    // The function also returns the buffer it was given, and this checks that along with filling
    // it.
    EXPECT_EQ(Md5Digest(out, bytes.constData(), static_cast<std::size_t>(bytes.size())), out);
    return QByteArray(reinterpret_cast<const char*>(out), 16);
}

QByteArray Encode(const QByteArray& bytes, bool urlSafe) {
    QByteArray out;
    Base64Encode(out, bytes.constData(), static_cast<std::size_t>(bytes.size()), urlSafe);
    return out;
}

// Decodes, or gives "<invalid>" when the text is refused.
QByteArray Decode(const QByteArray& text) {
    // The old content shows whether decoding replaces the output instead of appending to it, and
    // whether a refusal clears it.
    QByteArray out("junk");
    if (!Base64Decode(text.constData(), static_cast<std::size_t>(text.size()), out)) {
        EXPECT_TRUE(out.isEmpty());
        // The marker keeps a refused text apart from an empty one, which decodes successfully to
        // no bytes.
        return "<invalid>";
    }
    return out;
}

// Runs a tool with the bytes on its standard input and gives its output.
QByteArray RunTool(const QString& program, const QStringList& arguments, const QByteArray& input) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
    process.write(input);
    // The tools read until end of input, so without closing the channel they would wait for more
    // and never finish.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished());
    return process.readAllStandardOutput();
}

QByteArray SomeBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Only a pointer is passed on, so the array must hold at least 16 bytes.
QString KeyOf(const QByteArray& sixteenBytes) {
    QByteArray key;
    EncodeKey(key, reinterpret_cast<const unsigned char*>(sixteenBytes.constData()));
    return QString::fromLatin1(key);
}

} // namespace

// The 62-character message leaves no room for the 8-byte length in its block and so needs a second
// one; the 80-character message fills more than one block by itself.
TEST(Md5, Rfc1321Vectors) {
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
            {"", "d41d8cd98f00b204e9800998ecf8427e"},
            {"a", "0cc175b9c0f1b6a831c399e269772661"},
            {"abc", "900150983cd24fb0d6963f7d28e17f72"},
            {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
            {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
            {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
            {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
             "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Digest(c.message).toHex(), c.digest) << c.message;
}

TEST(Md5, IncrementalUpdatesMatchOneShotAndMd5sum) {
    // 1000 bytes in steps of 37 make 27 full pieces and a last one of a single byte, which qMin
    // cuts to size.
    const QByteArray data = SomeBytes(1000);
    Md5Context context;
    context.Init();
    // Pieces that straddle the 64-byte blocks.
    for (int at = 0; at < data.size(); at += 37)
        context.Update(data.constData() + at, static_cast<std::size_t>(qMin(37, data.size() - at)));
    unsigned char out[16];
    context.Final(out);
    const QByteArray incremental(reinterpret_cast<const char*>(out), 16);
    EXPECT_EQ(incremental, Digest(data));
    // md5sum prints a file name after the digest, so only the 32 hex digits are compared.
    EXPECT_EQ(RunTool("md5sum", {}, data).left(32), incremental.toHex());
}

// Final does not reset the context. Its padding and length count as part of the message, so a
// later Update continues from there, and only Init begins a new message.
TEST(Md5, AFinishGoesOnWithThePaddedMessage) {
    // Lengths around the 56-byte padding boundary; python3 pads by hand.
    for (const int length : {0, 55, 56, 63, 64, 100}) {
        const QByteArray first = SomeBytes(length);
        const QByteArray more("more bytes");
        Md5Context context;
        context.Init();
        context.Update(first.constData(), static_cast<std::size_t>(first.size()));
        unsigned char out[16];
        context.Final(out);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out), 16), Digest(first));
        context.Update(more.constData(), static_cast<std::size_t>(more.size()));
        context.Final(out);
        // The padding is 0x80, zeros up to 56 modulo 64, and the bit length in 8 bytes. For length
        // 55 the script adds no zeros and reaches 64 bytes; for 56 it computes -1 % 64 = 63 zeros
        // and reaches 128.
        const QByteArray script = "import hashlib,struct,sys\n"
                                  "m=sys.stdin.buffer.read()\n"
                                  "p=b'\\x80'+b'\\0'*((55-len(m))%64)+struct.pack('<Q',len(m)*8)\n"
                                  "print(hashlib.md5(m+p+b'more bytes').hexdigest())";
        EXPECT_EQ(RunTool("python3", {QStringLiteral("-c"), QString::fromLatin1(script)}, first).trimmed(),
                  QByteArray(reinterpret_cast<const char*>(out), 16).toHex())
                << length;
        // Init starts afresh.
        context.Init();
        context.Update(more.constData(), static_cast<std::size_t>(more.size()));
        context.Final(out);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out), 16), Digest(more));
    }
}

// The first four bytes are printed in reverse as one number, the next two pairs are each reversed,
// and the last eight bytes keep their order. The digits are upper case, without braces or hyphens.
TEST(Md5, HexFormReadsTheDigestAsAGuid) {
    const unsigned char digest[16] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                      0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0xf0};
    EXPECT_EQ(FormatDigestHex(digest), "0403020106050807090A0B0C0D0E0FF0");
}

TEST(Base64, Rfc4648VectorsAndAlphabets) {
    const struct {
        QByteArray bytes;
        const char* standard;
        const char* urlSafe;
    } cases[] = {
            {"", "", ""},
            {"f", "Zg==", "Zg=="},
            {"fo", "Zm8=", "Zm8="},
            {"foo", "Zm9v", "Zm9v"},
            {"foob", "Zm9vYg==", "Zm9vYg=="},
            {"fooba", "Zm9vYmE=", "Zm9vYmE="},
            {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
            {"abc", "YWJj", "YWJj"},
            {"\xfb\xff", "+/8=", "-_8="}, // values 62, 63 and 60
    };
    // The URL-safe form keeps its "=" padding, and the decoder takes either alphabet without being
    // told which one it gets.
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.bytes, false), c.standard);
        EXPECT_EQ(Encode(c.bytes, true), c.urlSafe);
        EXPECT_EQ(Decode(c.standard), c.bytes) << c.standard;
        EXPECT_EQ(Decode(c.urlSafe), c.bytes) << c.urlSafe;
    }
}

TEST(Base64, UrlSafeEncodingMatchesBasenc) {
    const QByteArray data = SomeBytes(200);
    // basenc wraps its output at 76 columns unless told not to.
    const QByteArray expected = RunTool("basenc", {"--base64url", "-w0"}, data);
    // An empty output means the tool did not do its work, so the test stops here instead of
    // comparing against nothing.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Encode(data, true), expected);
    EXPECT_EQ(Decode(expected), data);
}

TEST(Base64, DecodeAcceptsLooseFormsAndRejectsBadTexts) {
    // Each character carries 6 bits, so three left over hold two bytes, but a single one cannot
    // fill a byte and is refused. In "Y=Jj" the values 24, 0, 9 and 35 join to 24 bits, which are
    // the bytes 60 02 63.
    const struct {
        const char* text;
        QByteArray bytes;
    } cases[] = {
            {"", ""},
            {"YWI=", "ab"},
            {"YWI", "ab"},                           // padding is optional
            {"YWI===", "ab"},                        // every trailing "=" is dropped
            {"-_8", "\xfb\xff"},                     // URL-safe alphabet
            {"+_8", "\xfb\xff"},                     // both alphabets in one text
            {"Y=Jj", QByteArray("\x60\x02\x63", 3)}, // an inner "=" is zero bits
            {"YWJj\n", "<invalid>"},                 // line break
            {"YW Jj", "<invalid>"},                  // blank
            {"Y", "<invalid>"},                      // a single character
            {"====", "<invalid>"},                   // padding only
            {"YWJjZ", "<invalid>"},                  // five characters leave one over
            {"YW*j", "<invalid>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
}

TEST(Keys, KeyTextsAre22UrlSafeCharacters) {
    // 128 bits at 6 bits a character need 22 characters, and zero bits are written as "A".
    EXPECT_EQ(KeyOf(QByteArray(16, '\0')), QString(22, 'A'));

    QSet<QString> keys;
    for (int i = 0; i < 100; ++i) {
        const QString key = NewObjectKey();
        ASSERT_EQ(key.size(), 22);
        EXPECT_EQ(key.indexOf(QRegularExpression("[^A-Za-z0-9_-]")), -1) << key.toStdString();
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 100);
}

// An ordinary text becomes the key form of its MD5 digest, with the digest bytes in their plain
// order. A text that already has the form of a key is returned unchanged, so converting twice
// gives the same key.
TEST(Keys, TextsTurnIntoKeyForm) {
    EXPECT_EQ(KeyFromText("abc"), KeyOf(QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72")));
    const QString already = "ABCDEFGHIJKLMNOPQRSTUV";
    EXPECT_EQ(KeyFromText(already), already);
    // Non-ASCII texts are hashed as UTF-8.
    const QString name = QString::fromUtf8("Müller");
    EXPECT_EQ(KeyFromText(name), KeyOf(Digest(name.toUtf8())));
}

#include "OleTools.h"

#include "imaging/Error.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"
#include "templates/file/CompoundWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cfile;

namespace {

QByteArray writerPattern(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

QString writtenMd5Line(const QByteArray& bytes) {
    return QStringLiteral("%1\t%2")
            .arg(bytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
}

HRESULT codeOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const pmvImage::Error& error) {
        return error.hr();
    }
    return S_OK;
}

} // namespace

// Big streams go to the file at once, small ones are held and may change
// until close; the result reads back through olefile, gsf and our layer.
TEST(CompoundWriterTest, WrittenFileReadsBackEverywhere) {
    QTemporaryDir dir;
    const QString path = dir.filePath("job.wqd");
    auto writer = CompoundWriter::create(path);
    CompoundWriterStorage* images = writer->root().createStorage("@Images");
    CompoundWriterStorage* bitmaps = writer->root().createStorage("@Bitmaps");
    images->writeStream("@Dir", writerPattern(20, 1));
    images->writeStream("I00000", writerPattern(300000, 2));
    bitmaps->writeStream("17", writerPattern(100000, 3));
    images->writeStream("P00000", writerPattern(5000, 4));
    images->writeStream("@Dir", writerPattern(40, 5)); // rewritten: held
    writer->root().writeStream("@Header", writerPattern(700, 6));
    EXPECT_EQ(S_OK, codeOf([&] { images->readStream("@Dir"); }));
    EXPECT_EQ(STG_E_ACCESSDENIED, codeOf([&] { images->writeStream("I00000", writerPattern(10, 0)); }));
    EXPECT_EQ(STG_E_ACCESSDENIED, codeOf([&] { images->readStream("I00000"); }));
    EXPECT_EQ(STG_E_INVALIDNAME, codeOf([&] { images->writeStream("a/b", writerPattern(10, 0)); }));
    writer->close();
    EXPECT_EQ(STG_E_ACCESSDENIED, codeOf([&] { writer->root().writeStream("late", writerPattern(1, 0)); }));

    const QMap<QString, QString> listed = oletest::oleList(path);
    EXPECT_EQ(writtenMd5Line(writerPattern(40, 5)), listed.value("@Images/@Dir"));
    EXPECT_EQ(writtenMd5Line(writerPattern(300000, 2)), listed.value("@Images/I00000"));
    EXPECT_EQ(writtenMd5Line(writerPattern(5000, 4)), listed.value("@Images/P00000"));
    EXPECT_EQ(writtenMd5Line(writerPattern(100000, 3)), listed.value("@Bitmaps/17"));
    EXPECT_EQ(writtenMd5Line(writerPattern(700, 6)), listed.value("@Header"));
    EXPECT_EQ(5, listed.size());
    EXPECT_TRUE(oletest::gsfListNames(path).contains("@Header"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(32);
    EXPECT_EQ(9, static_cast<unsigned char>(head[30])); // sector shift: 512 bytes

    auto read = CompoundFile::open(path, OpenMode::Read);
    EXPECT_EQ(writerPattern(300000, 2), read->root().openStorage("@Images")->readStream("I00000"));
}

// An existing name is never overwritten; a writer dropped before close, or
// one whose close fails, leaves no file; temporary names are unique.
TEST(CompoundWriterTest, NoFileSurvivesAnAbandonedWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("taken.wqd");
    {
        QFile taken(path);
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("mine");
    }
    EXPECT_EQ(STG_E_FILEALREADYEXISTS, codeOf([&] { CompoundWriter::create(path); }));
    QFile taken(path);
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("mine"), taken.readAll());

    {
        auto writer = CompoundWriter::createTemporary(path);
        auto second = CompoundWriter::createTemporary(path);
        EXPECT_NE(writer->path(), second->path());
        EXPECT_TRUE(QFileInfo(writer->path()).fileName().startsWith(QLatin1Char('.')));
        writer->root().createStorage("@Images")->writeStream("I00000", writerPattern(200000, 1));
    }
    EXPECT_EQ(QStringList{"taken.wqd"}, QDir(dir.path()).entryList(QDir::Files | QDir::Hidden));

    const QString missing = dir.filePath("missing/job.wqd");
    EXPECT_EQ(STG_E_ACCESSDENIED, codeOf([&] { CompoundWriter::createTemporary(missing); }));
}

// A file of many sectors' worth of allocation tables: big streams in two
// storages as they come, small ones held, read back whole.
TEST(CompoundWriterTest, LargeFilesReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("large.wqd");
    auto writer = CompoundWriter::create(path);
    CompoundWriterStorage* images = writer->root().createStorage("@Images");
    CompoundWriterStorage* bitmaps = writer->root().createStorage("@Bitmaps");
    const int count = 120;
    for (int i = 0; i < count; ++i) {
        images->writeStream(QStringLiteral("I%1").arg(i, 5, 10, QLatin1Char('0')), writerPattern(1200000 + i, i));
        images->writeStream(QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')),
                            writerPattern(3000 + 100 * i, i + 1));
        if (i % 10 == 0)
            bitmaps->writeStream(QString::number(i), writerPattern(300000, i + 2));
        images->writeStream("@Dir", writerPattern(20 * (i + 1), 0));
    }
    writer->root().writeStream("@Header", writerPattern(9000, 3));
    writer->close();

    auto read = CompoundFile::open(path, OpenMode::Read);
    CompoundStorage* readImages = read->root().openStorage("@Images");
    for (int i = 0; i < count; i += 17)
        EXPECT_EQ(writerPattern(1200000 + i, i),
                  readImages->readStream(QStringLiteral("I%1").arg(i, 5, 10, QLatin1Char('0'))));
    EXPECT_EQ(writerPattern(20 * count, 0), readImages->readStream("@Dir"));
    const QMap<QString, QString> listed = oletest::oleList(path);
    EXPECT_EQ(writtenMd5Line(writerPattern(1200000 + 119, 119)), listed.value("@Images/I00119"));
    EXPECT_EQ(writtenMd5Line(writerPattern(300000, 112)), listed.value("@Bitmaps/110"));
}

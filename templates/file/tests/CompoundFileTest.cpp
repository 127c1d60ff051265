#include "OleTools.h"

#include "base/archive/Archive.h"
#include "imaging/Error.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace cfile;

namespace {

QByteArray pattern(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return bytes;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString md5Line(const QByteArray& bytes) {
    return QStringLiteral("%1\t%2")
            .arg(bytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
}

// A file with small and big streams (small ones live in the mini stream) and
// a nested storage.
void makeSample(const QString& path) {
    auto file = CompoundFile::create(path);
    file->root().writeStream("@Header", pattern(40, 1));
    file->root().writeStream("@Attributes", QByteArray("\x00\x01", 2));
    CompoundStorage* images = file->root().createStorage("@Images");
    images->writeStream("@Dir", pattern(300, 2));
    images->writeStream("0001", pattern(70000, 3));
    images->writeStream("0002", pattern(5000, 4));
    images->createStorage("Nested")->writeStream("deep", pattern(10, 5));
    file->save();
}

class CompoundFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(CompoundFileTest, IndependentReadersSeeWhatWasWritten) {
    const QString file = path("sample.cf");
    makeSample(file);

    const QStringList names = oletest::gsfListNames(file);
    for (const char* name : {"@Header", "@Attributes", "@Images"})
        EXPECT_TRUE(names.contains(name)) << name << " not in " << names.join(',').toStdString();

    const auto streams = oletest::oleList(file);
    EXPECT_EQ(streams.value("@Header"), md5Line(pattern(40, 1)));
    EXPECT_EQ(streams.value("@Images/0001"), md5Line(pattern(70000, 3)));
    EXPECT_EQ(streams.value("@Images/0002"), md5Line(pattern(5000, 4)));
    EXPECT_EQ(streams.value("@Images/Nested/deep"), md5Line(pattern(10, 5)));
    EXPECT_EQ(streams.size(), 6);
}

TEST_F(CompoundFileTest, InPlaceSaveRewritesChangesAndCopiesTheRest) {
    const QString file = path("sample.cf");
    makeSample(file);
    const auto before = oletest::oleList(file);

    auto cf = CompoundFile::open(file, OpenMode::ReadWrite);
    ASSERT_FALSE(cf->isReadOnly());
    cf->root().writeStream("@Header", pattern(44, 9));
    CompoundStorage* images = cf->root().openStorage("@Images");
    ASSERT_NE(images, nullptr);
    images->remove("0002");
    images->writeStream("0003", pattern(9000, 7));
    cf->save();

    const auto after = oletest::oleList(file);
    EXPECT_EQ(after.value("@Header"), md5Line(pattern(44, 9)));
    EXPECT_FALSE(after.contains("@Images/0002"));
    EXPECT_EQ(after.value("@Images/0003"), md5Line(pattern(9000, 7)));
    for (const char* untouched : {"@Attributes", "@Images/@Dir", "@Images/0001", "@Images/Nested/deep"})
        EXPECT_EQ(after.value(untouched), before.value(untouched)) << untouched;

    // The saved file is the source now; the same object reads and saves again.
    EXPECT_EQ(images->readStream("0003"), pattern(9000, 7));
    EXPECT_EQ(images->streamNames(), QStringList({"0001", "0003", "@Dir"}));
    images->writeStream("0001", pattern(10, 8));
    cf->save();
    EXPECT_EQ(oletest::oleRead(file, "@Images/0001"), pattern(10, 8));
}

TEST_F(CompoundFileTest, FailedSaveLeavesThePreviousFileWhole) {
    const QString file = path("sample.cf");
    makeSample(file);
    const QByteArray original = fileBytes(file);

    auto cf = CompoundFile::open(file, OpenMode::ReadWrite);
    cf->root().writeStream("@Header", pattern(50, 11));
    cf->setSaveHook([](const QString& element) {
        if (element == "@Images/0001")
            throw pmvImage::Error(STG_E_WRITEFAULT, "save", "disk full");
    });
    try {
        cf->save();
        FAIL() << "the save went through";
    } catch (const pmvImage::Error& error) {
        EXPECT_EQ(error.hr(), STG_E_WRITEFAULT);
        EXPECT_TRUE(error.text().contains("disk full")) << error.text().toStdString();
    }
    EXPECT_EQ(fileBytes(file), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sample.cf"}); // no temporary left
    EXPECT_EQ(CompoundFile::open(file, OpenMode::Read)->root().readStream("@Header"), pattern(40, 1));

    // The change is still there and a later save writes it.
    cf->setSaveHook({});
    cf->save();
    EXPECT_EQ(oletest::oleRead(file, "@Header"), pattern(50, 11));
}

TEST_F(CompoundFileTest, MemorySourceIsReadOnlyUntilGivenATarget) {
    const QString file = path("sample.cf");
    makeSample(file);
    auto cf = CompoundFile::openBytes(fileBytes(file));
    EXPECT_TRUE(cf->isReadOnly());
    EXPECT_EQ(cf->root().readStream("@Header"), pattern(40, 1));
    try {
        cf->root().writeStream("@Header", "x");
        FAIL() << "a memory source took a write";
    } catch (const pmvImage::Error& error) {
        EXPECT_EQ(error.hr(), STG_E_ACCESSDENIED);
    }
    EXPECT_THROW(cf->save(), pmvImage::Error);

    const QString copy = path("copy.cf");
    cf->setTarget(copy);
    cf->root().writeStream("@Header", "x");
    cf->save();
    EXPECT_EQ(cf->sourcePath(), copy);
    const auto streams = oletest::oleList(copy);
    EXPECT_EQ(streams.value("@Header"), md5Line("x"));
    EXPECT_EQ(streams.value("@Images/0001"), md5Line(pattern(70000, 3)));
}

TEST_F(CompoundFileTest, StreamsWorkThroughArchives) {
    const QString file = path("archive.cf");
    {
        auto cf = CompoundFile::create(file);
        IStream* stream = nullptr;
        ASSERT_EQ(cf->root().openStream("@Data", StreamAccess::Read, &stream), STG_E_FILENOTFOUND);
        ASSERT_EQ(cf->root().createStream("@Data", &stream), S_OK);
        {
            ArchiveStream archive(stream);
            archive.WriteWord(0x0100);
            archive.WriteString(QStringLiteral("Größe"));
            archive.WriteInt(-7);
        }
        stream->Release();
        cf->save();
    }
    auto cf = CompoundFile::open(file, OpenMode::Read);
    EXPECT_TRUE(cf->isReadOnly());
    IStream* stream = nullptr;
    ASSERT_EQ(cf->root().openStream("@Data", StreamAccess::ReadWrite, &stream), STG_E_ACCESSDENIED);
    ASSERT_EQ(cf->root().openStream("@Data", StreamAccess::Read, &stream), S_OK);
    ArchiveStream archive(stream);
    stream->Release();
    EXPECT_EQ(archive.ReadWord(), 0x0100);
    EXPECT_EQ(archive.ReadString(), QStringLiteral("Größe"));
    EXPECT_EQ(archive.ReadInt(), -7);
    EXPECT_THROW(archive.ReadInt(), Archive::EndOfFile);
}

TEST_F(CompoundFileTest, MissingFileAndBadNamesAreRefused) {
    try {
        CompoundFile::open(path("none.cf"), OpenMode::Read);
        FAIL();
    } catch (const pmvImage::Error& error) {
        EXPECT_EQ(error.hr(), STG_E_FILENOTFOUND);
    }
    auto cf = CompoundFile::create(path("n.cf"));
    for (const QString& name : {QString(), QString(32, 'a'), QStringLiteral("a/b"), QStringLiteral("a\\b")})
        EXPECT_THROW(cf->root().writeStream(name, "x"), pmvImage::Error) << name.toStdString();
    EXPECT_NO_THROW(cf->root().writeStream(QString(31, 'a'), "x"));
}

TEST_F(CompoundFileTest, OneRootStreamIsReadAloneOrFoundMissing) {
    const QString file = path("sample.cf");
    makeSample(file);
    EXPECT_EQ(CompoundFile::readRootStream(file, "@Header"), pattern(40, 1));
    // Neither a storage nor a stream of a sub-storage is a root stream.
    for (const char* absent : {"@Images", "@Dir", "none"})
        EXPECT_FALSE(CompoundFile::readRootStream(file, absent).has_value()) << absent;

    QFile foreign(path("foreign.cf"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray(4096, 'x'));
    foreign.close();
    const struct {
        QString path;
        HRESULT expected;
    } failures[] = {{path("none.cf"), STG_E_FILENOTFOUND}, {foreign.fileName(), STG_E_INVALIDHEADER}};
    for (const auto& failure : failures) {
        try {
            CompoundFile::readRootStream(failure.path, "@Header");
            ADD_FAILURE() << failure.path.toStdString() << " was read";
        } catch (const pmvImage::Error& error) {
            EXPECT_EQ(error.hr(), failure.expected) << failure.path.toStdString();
        }
    }
}

// Reads every stream of every storage; any failure must be a pmvImage::Error.
void readEverything(CompoundStorage& storage, int depth = 0) {
    for (const QString& name : storage.streamNames())
        storage.readStream(name);
    if (depth < 8)
        for (const QString& name : storage.storageNames())
            if (CompoundStorage* child = storage.openStorage(name))
                readEverything(*child, depth + 1);
}

// Opens bytes and reads them whole; true when that worked, false on a clean
// error. A crash or another exception fails the test run.
bool openAndReadAll(const QByteArray& bytes) {
    try {
        auto cf = CompoundFile::openBytes(bytes);
        readEverything(cf->root());
        return true;
    } catch (const pmvImage::Error&) {
        return false;
    }
}

TEST_F(CompoundFileTest, ForeignAndDamagedDataFailsCleanly) {
    const QString file = path("sample.cf");
    makeSample(file);
    const QByteArray good = fileBytes(file);
    ASSERT_TRUE(openAndReadAll(good));

    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    const QByteArray zip = QByteArray::fromHex("504b0304140000000800") + QByteArray(100, 'z');
    for (const QByteArray& foreign : {QByteArray(), png, zip, QByteArray(4096, '\0')}) {
        try {
            CompoundFile::openBytes(foreign);
            ADD_FAILURE() << "foreign data opened";
        } catch (const pmvImage::Error& error) {
            EXPECT_EQ(error.hr(), STG_E_INVALIDHEADER);
        }
    }
    for (int cut = 0; cut < good.size(); cut += 257)
        openAndReadAll(good.left(cut));

    QRandomGenerator random(2024);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = good;
        const int hits = 1 + random.bounded(8);
        for (int i = 0; i < hits; ++i)
            damaged[random.bounded(damaged.size())] = static_cast<char>(random.bounded(256));
        openAndReadAll(damaged);
    }
}

TEST_F(CompoundFileTest, StreamSizeBeyondTheFileIsRefusedBeforeReading) {
    const QString file = path("sample.cf");
    makeSample(file);
    QByteArray bytes = fileBytes(file);
    // The directory entry of "0001": its UTF-16 name, then the size at 0x78.
    const QByteArray name = QByteArray("0\0"
                                       "0\0"
                                       "0\0"
                                       "1\0",
                                       8);
    const int entry = bytes.indexOf(name);
    ASSERT_GE(entry, 0);
    ASSERT_EQ(entry % 128, 0);
    const quint32 huge = 0x7FFFFF00u;
    for (int i = 0; i < 4; ++i)
        bytes[entry + 0x78 + i] = static_cast<char>((huge >> (8 * i)) & 0xFF);
    try {
        auto cf = CompoundFile::openBytes(bytes);
        cf->root().openStorage("@Images")->readStream("0001");
        FAIL() << "a stream larger than its file was read";
    } catch (const pmvImage::Error& error) {
        EXPECT_NE(error.hr(), S_OK);
    }
}

} // namespace

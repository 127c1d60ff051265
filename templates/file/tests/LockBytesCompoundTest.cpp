// Compound files made by another program (libgsf's `gsf createole`), opened
// from memory through lock-bytes and read back as `gsf cat` prints them.

#include "platform/Stream.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cfile;

namespace {

QByteArray lockBytesPattern(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed * 13) & 0xFF);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray gsfCat(const QString& file, const QString& stream) {
    QProcess gsf;
    gsf.start(QStringLiteral("gsf"), {QStringLiteral("cat"), file, stream});
    EXPECT_TRUE(gsf.waitForFinished(30000));
    EXPECT_EQ(gsf.exitCode(), 0) << gsf.readAllStandardError().toStdString();
    return gsf.readAllStandardOutput();
}

TEST(LockBytesCompoundFile, AForeignFileOpensFromMemoryAndReadsAsGsfCatsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Images")));
    // Streams in the mini stream and in big sectors, one in a storage.
    writeFile(dir.filePath(QStringLiteral("Header")), lockBytesPattern(60, 1));
    writeFile(dir.filePath(QStringLiteral("Body")), lockBytesPattern(70000, 2));
    writeFile(dir.filePath(QStringLiteral("Images/0001")), lockBytesPattern(5000, 3));
    QProcess create;
    create.setWorkingDirectory(dir.path());
    create.start(QStringLiteral("gsf"), {QStringLiteral("createole"), QStringLiteral("made.ole"),
                                         QStringLiteral("Header"), QStringLiteral("Body"), QStringLiteral("Images")});
    ASSERT_TRUE(create.waitForFinished(30000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
    const QString path = dir.filePath(QStringLiteral("made.ole"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    const QByteArray original = bytes;
    CBytes_ILockBytes lockBytes(&bytes);
    {
        auto compound = CompoundFile::openLockBytes(&lockBytes);
        EXPECT_TRUE(compound->isReadOnly());
        for (const QString& name : {QStringLiteral("Header"), QStringLiteral("Body")})
            EXPECT_EQ(compound->root().readStream(name), gsfCat(path, name)) << name.toStdString();
        CompoundStorage* images = compound->root().openStorage(QStringLiteral("Images"));
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->readStream(QStringLiteral("0001")), gsfCat(path, QStringLiteral("Images/0001")));
    }
    // Every reference the file took is given back; the bytes are untouched.
    EXPECT_EQ(lockBytes.AddRef(), 2u);
    EXPECT_EQ(lockBytes.Release(), 1u);
    EXPECT_EQ(bytes, original);

    // The byte-array form goes the same way.
    auto fromBytes = CompoundFile::openBytes(original);
    EXPECT_EQ(fromBytes->root().readStream(QStringLiteral("Body")), lockBytesPattern(70000, 2));
}

} // namespace

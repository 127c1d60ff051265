// Close and compact rewrites the file with the same streams, as read by
// olefile and gsf, or leaves it byte for byte as it was.
#include "designer/TemplateCompaction.h"
#include "imaging/Error.h"
#include "templates/file/CompoundStorage.h"

#include "OleTools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Byte i is seed + 7 * i cut to a char, so seed 1 gives 1, 8, 15 and so on, repeating after 256
// bytes. Another seed gives other content, which keeps the old and the new stream of a test file
// apart.
QByteArray Pattern(int size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

// A file that cannot be opened reads as an empty array, just like an empty file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A template-shaped file whose big stream was replaced by a small one.
QString MakeFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath("t.dsg");
    auto file = cfile::CompoundFile::create(path);
    file->root().writeStream("@Header", Pattern(300, 1));
    file->root().createStorage("@Images")->writeStream("I00000", Pattern(200000, 2));
    file->save();
    auto again = cfile::CompoundFile::open(path, cfile::OpenMode::ReadWrite);
    // 5000 bytes is still above the 4096-byte limit under which the compound format puts a stream
    // into its mini stream, so this stream stays in ordinary sectors while the 300-byte header is
    // a mini stream.
    again->root().openStorage("@Images")->writeStream("I00000", Pattern(5000, 3));
    again->save();
    return path;
}

// Gives the code of a thrown pmvImage::Error, or S_OK when nothing was thrown, so a failure that
// did not happen shows as a mismatch. Exceptions of other types pass through and fail the test.
HRESULT CodeOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const pmvImage::Error& error) {
        return error.hr();
    }
    return S_OK;
}

TEST(TemplateCompaction, KeepsEveryStream) {
    QTemporaryDir dir;
    const QString path = MakeFile(dir);
    const auto streams = oletest::oleList(path);
    const QStringList names = oletest::gsfListNames(path);
    // Two empty listings would also compare equal below, so the count is pinned first: @Header and
    // the one image stream.
    ASSERT_EQ(streams.size(), 2);

    CompactTemplateFile(path);
    EXPECT_EQ(oletest::oleList(path), streams);
    EXPECT_EQ(oletest::gsfListNames(path), names);
    EXPECT_FALSE(QFile::exists(path + ".cmp"));
}

TEST(TemplateCompaction, AFailureLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = MakeFile(dir);
    const QByteArray before = ReadAll(path);

    EXPECT_EQ(CodeOf([&] {
                  // The callback throws at the first element whose name starts with @Images, and
                  // its code must come out of CompactTemplateFile unchanged.
                  CompactTemplateFile(path, [](const QString& element) {
                      if (element.startsWith("@Images"))
                          pmvImage::fail(cfile::STG_E_WRITEFAULT, "test", "disk full");
                  });
              }),
              cfile::STG_E_WRITEFAULT);
    EXPECT_EQ(ReadAll(path), before);

    const QString text = dir.filePath("notes.dsg");
    QFile plain(text);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a template");
    // Closing flushes the buffered text, so the file is complete on disk when it is opened again
    // by path.
    plain.close();
    EXPECT_EQ(CodeOf([&] { CompactTemplateFile(text); }), cfile::STG_E_INVALIDHEADER);
    EXPECT_EQ(ReadAll(text), QByteArray("not a template"));
}

TEST(TemplateCompaction, AReadOnlyFolderIsReported) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    QTemporaryDir dir;
    const QString path = MakeFile(dir);
    const QByteArray before = ReadAll(path);
    // Only the folder loses its write permission; the file keeps its own. What is refused is
    // adding, renaming or removing entries in the folder.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(CodeOf([&] { CompactTemplateFile(path); }), STG_E_ACCESSDENIED);
    // Write permission must come back before the QTemporaryDir goes, or it could not delete the
    // file. The check above is an EXPECT, so this line runs even when it fails.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(path), before);
}

} // namespace

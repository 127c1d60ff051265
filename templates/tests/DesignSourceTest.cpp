#include "base/errors/Exception.h"
#include "templates/DesignErrors.h"
#include "templates/DesignHeader.h"
#include "templates/DesignSource.h"
#include "templates/DesignSourceHeader.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"
#include "templates/tests/GoldenFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString makeTemplate(const QTemporaryDir& dir, std::int32_t kind) {
    const QString path = dir.filePath(QStringLiteral("k%1.oht").arg(kind));
    auto file = cfile::CompoundFile::create(path);
    DesignHeader header;
    header.kind = kind;
    header.Description = "T";
    WriteDesignHeader(file->root(), header);
    file->save();
    return path;
}

TEST(DesignSource, OpenStorageBySourceKind) {
    QTemporaryDir dir;
    const QString path = makeTemplate(dir, DesignKindOrderHeader);

    auto fromFile = OpenDesignStorage(DesignSource::FromFile(path), true, true);
    EXPECT_FALSE(fromFile->isReadOnly());
    auto fromBytes = OpenDesignStorage(DesignSource::FromBytes(ReadFileBytes(path)), true, true);
    EXPECT_TRUE(fromBytes->isReadOnly());
    EXPECT_EQ(ReadDesignHeader(&fromBytes->root(), true).kind, DesignKindOrderHeader);

    const DesignSource notCompound = DesignSource::FromFile(kTemplatesGolden + "/multi.mlt");
    EXPECT_EQ(OpenDesignStorage(notCompound, false, false), nullptr);
    try {
        OpenDesignStorage(notCompound, false, true);
        FAIL();
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_FILE_INVALID);
    }
    try {
        OpenDesignStorage(DesignSource::FromFile(dir.filePath("none.oht")), false, true);
        FAIL();
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), STG_E_FILENOTFOUND);
        EXPECT_EQ(error.GetText(), dir.filePath("none.oht") + " could not be found.");
    }
    for (const DesignSource& missing : {DesignSource::FromResource(":/no/such.oht"), DesignSource::FromResource(path)})
        EXPECT_THROW(OpenDesignStorage(missing, false, true), CMyException);
    EXPECT_THROW(OpenDesignStorage(DesignSource(), false, true), CMyException);
}

TEST(DesignSource, Equality) {
    EXPECT_EQ(DesignSource::FromFile("/a/B.oht"), DesignSource::FromFile("/A/b.oht"));
    EXPECT_NE(DesignSource::FromResource(":/a"), DesignSource::FromResource(":/A"));
    EXPECT_EQ(DesignSource::FromBytes("ab"), DesignSource::FromBytes("ab"));
    EXPECT_NE(DesignSource::FromBytes("ab"), DesignSource::FromFile("ab"));
    EXPECT_NE(DesignSource(), DesignSource());
}

TEST(DesignSourceHeader, EachFileKindGivesItsHeader) {
    QTemporaryDir dir;
    const DesignHeader templ = ReadDesignSourceHeader(makeTemplate(dir, DesignKindPackage));
    EXPECT_EQ(templ.kind, DesignKindPackage);
    EXPECT_FALSE(templ.IsCompoundLayout || templ.IsMultiLayout);

    const DesignHeader compound = ReadDesignSourceHeader(kTemplatesGolden + "/compound.pct");
    EXPECT_EQ(compound.kind, DesignKindPackLayout);
    EXPECT_TRUE(compound.IsCompoundLayout);
    EXPECT_EQ(compound.ItemTags, "A;B");
    EXPECT_EQ(compound.PriceCode, "P1");

    const DesignHeader multi = ReadDesignSourceHeader(kTemplatesGolden + "/multi.mlt");
    EXPECT_TRUE(multi.IsMultiLayout);
    EXPECT_EQ(multi.Key, "FAM");

    // A template header with a kind that has no class, and a foreign file.
    EXPECT_FALSE(ReadDesignSourceHeader(makeTemplate(dir, 3)).IsTemplate());
    QFile png(dir.filePath("x.png"));
    png.open(QIODevice::WriteOnly);
    png.write(QByteArray::fromHex("89504e470d0a1a0a"));
    png.close();
    EXPECT_FALSE(ReadDesignSourceHeader(png.fileName()).IsTemplate());
}

} // namespace

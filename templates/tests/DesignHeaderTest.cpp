#include "OleTools.h"

#include "base/archive/Archive.h"
#include "base/errors/Exception.h"
#include "templates/layouts/CutMarks.h"
#include "templates/DesignErrors.h"
#include "templates/DesignHeader.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const GUID kId = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};

// Magic, then the version word given, kind 12, flags 0x10, the id, counter 5.
QByteArray prefix(const char* versionHex) {
    return QByteArray::fromHex(QByteArray("40716a7440") + versionHex +
                               "0c000000"
                               "10000000"
                               "33221100554477668899aabbccddeeff"
                               "05000000");
}

DesignHeader sampleHeader() {
    DesignHeader header;
    header.kind = DesignKindOrderHeader;
    header.flags = HeaderComponent;
    header.templateId = kId;
    header.saveCounter = 5;
    header.Description = "Desc";
    header.Key = "K1";
    return header;
}

QByteArray writeRecord(const DesignHeader& header) {
    ArchiveMemory archive;
    WriteDesignHeaderRecord(archive, header);
    QByteArray bytes(static_cast<int>(archive.Seek(0, 2)), '\0');
    archive.Seek(0, 0);
    archive.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

DesignHeader readRecord(QByteArray bytes, bool throwIfInvalid) {
    ArchiveMemory archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return ReadDesignHeaderRecord(archive, static_cast<std::uint64_t>(bytes.size()), throwIfInvalid);
}

bool sameHeader(const DesignHeader& a, const DesignHeader& b) {
    return a.kind == b.kind && a.flags == b.flags && a.templateId == b.templateId && a.saveCounter == b.saveCounter &&
           a.Description == b.Description && a.Key == b.Key && a.PriceCode == b.PriceCode && a.SizeCode == b.SizeCode &&
           a.ItemTags == b.ItemTags && a.DefaultItem == b.DefaultItem;
}

TEST(DesignHeaderRecord, GoldenBytesForEveryVersion) {
    struct Case {
        const char* optional; // which optional string is set: P, S, T, D or none
        const char* versionHex;
        const char* stringsHex; // Description "Desc", Key "K1", then the four optional strings
    };
    const Case cases[] = {
            {"", "0001",
             "0444657363"
             "024b31"
             "00"
             "00"
             "00"
             "00"},
            {"P", "1001",
             "0444657363"
             "024b31"
             "0150"
             "00"
             "00"
             "00"},
            {"S", "2001",
             "0444657363"
             "024b31"
             "00"
             "0153"
             "00"
             "00"},
            {"T", "3001",
             "0444657363"
             "024b31"
             "00"
             "00"
             "0154"
             "00"},
            {"D", "4001",
             "0444657363"
             "024b31"
             "00"
             "00"
             "00"
             "0144"},
    };
    for (const Case& c : cases) {
        DesignHeader header = sampleHeader();
        const QString which = QString::fromLatin1(c.optional);
        header.PriceCode = which == "P" ? "P" : "";
        header.SizeCode = which == "S" ? "S" : "";
        header.ItemTags = which == "T" ? "T" : "";
        header.DefaultItem = which == "D" ? "D" : "";
        const QByteArray golden = prefix(c.versionHex) + QByteArray::fromHex(c.stringsHex);
        EXPECT_EQ(writeRecord(header).toHex(), golden.toHex()) << c.versionHex;
        EXPECT_TRUE(sameHeader(readRecord(golden, true), header)) << c.versionHex;
    }
}

TEST(DesignHeaderRecord, EdgeTable) {
    const QByteArray strings = QByteArray::fromHex("0444657363024b31");
    const QByteArray good = prefix("0001") + strings;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    std::vector<Case> notTemplates = {
            {"six bytes", good.left(6)},
            {"version 0x0200", prefix("0002") + strings},
            {"version 0x00FF", prefix("ff00") + strings},
    };
    for (int i = 0; i < 5; ++i) {
        QByteArray bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x20);
        notTemplates.push_back({"magic byte differs", bad});
    }
    for (std::int32_t kind : {3, -1, -2, 14, 0x7FFFFFFF}) {
        QByteArray bad = good;
        for (int i = 0; i < 4; ++i)
            bad[7 + i] = static_cast<char>((static_cast<std::uint32_t>(kind) >> (8 * i)) & 0xFF);
        notTemplates.push_back({"kind without a class", bad});
    }
    for (const Case& c : notTemplates) {
        EXPECT_FALSE(readRecord(c.bytes, false).IsTemplate()) << c.what;
        try {
            readRecord(c.bytes, true);
            ADD_FAILURE() << c.what << " read as a template";
        } catch (const CMyException& error) {
            EXPECT_EQ(error.GetHResult(), E_FILE_INVALID) << c.what;
        }
    }

    // Version 256 leaves the optional strings empty, whatever follows.
    const DesignHeader v256 = readRecord(good + QByteArray::fromHex("0150015301540144"), true);
    EXPECT_EQ(v256.Key, "K1");
    EXPECT_TRUE(v256.PriceCode.isEmpty() && v256.SizeCode.isEmpty() && v256.ItemTags.isEmpty() &&
                v256.DefaultItem.isEmpty());
    // Any minor version of major 1 reads; 511 reads all six strings.
    const DesignHeader v511 = readRecord(prefix("ff01") + strings + QByteArray::fromHex("0150015301540144"), true);
    EXPECT_EQ(v511.DefaultItem, "D");
    // Cut short after the version: the archive's end-of-file error.
    EXPECT_THROW(readRecord(good.left(12), false), Archive::EndOfFile);
    EXPECT_THROW(readRecord(good.left(good.size() - 1), false), Archive::EndOfFile);

    // A template whose only optional string is SizeCode: 288 and six strings.
    DesignHeader sized = sampleHeader();
    sized.SizeCode = "S";
    EXPECT_EQ(HeaderVersionFor(sized), HeaderVersionSizeCode);
    EXPECT_EQ(writeRecord(sized).size(), prefix("2001").size() + strings.size() + 5);
}

TEST(DesignHeaderFile, IndependentReadersSeeHeaderCutMarksAndCounter) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.oht");
    DesignHeader header = sampleHeader();
    header.flags = 0;
    header.saveCounter = 0;
    CCutMarks marks;
    marks.marks = {{2.0, true, false}};
    marks.dirty = true;

    auto file = cfile::CompoundFile::create(path);
    for (int save = 1; save <= 3; ++save) {
        header.saveCounter = save;
        WriteDesignHeader(file->root(), header);
        file->root().writeStream("@Attributes", QByteArray::fromHex("0001"));
        WriteCutMarks(&file->root(), marks, save == 1);
        file->root().createStorage("@Images")->writeStream("@Dir", QByteArray(8, '\1'));
        file->save();
        EXPECT_EQ(oletest::oleHeader(path), QStringLiteral("@qjt@ 256 12 %1 %2").arg(kId.ToString()).arg(save));
    }
    const QStringList names = oletest::gsfListNames(path);
    for (const char* name : {"@Header", "@Attributes", "@CutMarks", "@Images"})
        EXPECT_TRUE(names.contains(name)) << name;

    auto reopened = cfile::CompoundFile::open(path, cfile::OpenMode::Read);
    EXPECT_TRUE(sameHeader(ReadDesignHeader(&reopened->root(), true), header));
    CCutMarks read;
    ReadCutMarks(&reopened->root(), read, false);
    EXPECT_EQ(read, marks);
}

TEST(DesignHeaderFile, MissingHeaderIsNotATemplate) {
    QTemporaryDir dir;
    auto file = cfile::CompoundFile::create(dir.filePath("x.cf"));
    file->root().writeStream("Other", "x");
    file->save();
    EXPECT_FALSE(ReadDesignHeader(&file->root(), false).IsTemplate());
    try {
        ReadDesignHeader(&file->root(), true);
        FAIL();
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_FILE_INVALID);
    }
    EXPECT_THROW(ReadDesignHeader(nullptr, false), CMyException);
}

} // namespace

// Lists of look-up tables in the program's profile: the stored bytes (equal
// to a golden file that a reader written from the layout alone reads), a
// damaged entry that keeps the entries before it and leaves the stored value
// alone, refused LUT bytes skipped, and every list emptied at exit.
#include "render/colour/LutList.h"

#include "SettingsFixture.h"
#include "base/archive/Archive.h"
#include "render/colour/ProgramProfile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kValue = QStringLiteral("Print");
const QString kGolden = QStringLiteral(QUENVAR_SOURCE_DIR "/render/tests/golden/lut-list.bin");

// Only an ArchiveMemory may be passed, as the cast is not checked. The bytes are copied, so the
// result outlives the archive.
QByteArray Bytes(const Archive& archive) {
    const auto& memory = static_cast<const ArchiveMemory&>(archive);
    return QByteArray(reinterpret_cast<const char*>(memory.Data()), int(memory.Length()));
}

QByteArray ListBytes(const std::vector<LutEntry>& entries) {
    ArchiveMemory archive;
    WriteLutList(archive, entries);
    return Bytes(archive);
}

LutEntry Entry(const QString& id, const QString& name, bool withLut) {
    LutEntry entry;
    entry.Id = id;
    entry.Name = name;
    if (withLut) {
        // The mode is set before the object is asked for, and the values are then written into
        // that object. An entry built without this block counts as empty.
        entry.SetMode(LutEntry::kLevelsMode);
        pmvImage::LutValues values = pmvImage::LutValues::identity();
        // Halving gives each value from 0 to 127 twice, so the curve adds up to 2 * 8128 = 16256,
        // against 32640 for an identity curve. The first test finds these sums in the independent
        // reader's output.
        for (int i = 0; i < 256; ++i)
            values.curves[3][i] = std::uint8_t(i / 2);
        entry.GetObject()->setValues(values);
    }
    return entry;
}

// Two entries: a LUT, then one without.
std::vector<LutEntry> TwoEntries() {
    return {Entry(QStringLiteral("AAECAwQFBgcICQoLDA0ODw"), QStringLiteral("Warm"), true),
            Entry(QStringLiteral("EBESExQVFhcYGRobHB0eHw"), QStringLiteral("Plain"), false)};
}

// Writes raw bytes past LutList, so that a test can plant damaged lists and see later whether they
// were touched.
void Store(const QByteArray& bytes) {
    ProgramProfile(QStringLiteral("LUTs")).settings().setValue(kValue, bytes);
}
QByteArray Stored() {
    return ProgramProfile(QStringLiteral("LUTs")).settings().value(kValue).toByteArray();
}

class LutListTest : public SettingsFixture {};

TEST_F(LutListTest, StoredBytesMatchTheGoldenFileAndItsIndependentReader) {
    const QByteArray bytes = ListBytes(TwoEntries());
    QFile golden(kGolden);
    // When regenerating, the file is written from the current bytes, so the comparison below
    // cannot fail; the independent reader still checks the layout.
    if (qEnvironmentVariableIntValue("QUENVAR_REGENERATE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(bytes);
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, golden.readAll());

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(QUENVAR_SOURCE_DIR "/render/tests/read_lut_list.py"), kGolden});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Mode 1 of the entry is the LUT's mode 2; the blue curve halves.
    const QStringList first = lines[0].split('|');
    // An entry with a LUT gives six fields. One without ends after the third, a 0, as the second
    // line shows.
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first[0], QStringLiteral("AAECAwQFBgcICQoLDA0ODw"));
    EXPECT_EQ(first[1], QStringLiteral("Warm"));
    EXPECT_EQ(first[3], QStringLiteral("{12B65E10-171C-11D3-BD0F-0080C8E4AFC3}"));
    EXPECT_EQ(first[4], QStringLiteral("2"));
    EXPECT_EQ(first[5], QStringLiteral("32640,32640,32640,16256"));
    EXPECT_EQ(lines[1], QStringLiteral("EBESExQVFhcYGRobHB0eHw|Plain|0"));

    std::vector<LutEntry> back;
    ArchiveMemory archive;
    WriteLutList(archive, TwoEntries());
    // Writing leaves the position at the end of the archive, so it has to go back to the start
    // before reading.
    archive.Seek(0, 0);
    ReadLutList(archive, back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Object->values().toBytes(), TwoEntries()[0].Object->values().toBytes());
    EXPECT_TRUE(back[1].IsEmpty());
}

TEST_F(LutListTest, ADamagedEntryKeepsTheOnesBeforeAndTheStoredValue) {
    // The second entry's marker is damaged: everything after it is misaligned.
    std::vector<LutEntry> three = TwoEntries();
    three.push_back(Entry(QStringLiteral("ICEiIyQlJicoKSorLC0uLw"), QStringLiteral("Third"), false));
    QByteArray bytes = ListBytes(three);
    // The pattern is the name's length byte, its five letters and the marker "*", so the marker is
    // 6 bytes after the match.
    const int marker = bytes.indexOf(QByteArray("\x05Plain*", 7)) + 6;
    bytes[marker] = '#';
    Store(bytes);

    {
        LutList list;
        list.Load(kValue);
        ASSERT_EQ(list.Entries().size(), 1u);
        EXPECT_EQ(list.Entries()[0].Name, QStringLiteral("Warm"));
        list.Save(kValue); // as at exit: not edited, nothing written
    }
    // The stored bytes still hold the second and third entries. Saving the one entry that could be
    // loaded would have lost them for good.
    EXPECT_EQ(Stored(), bytes);

    // Once edited, the list is written.
    LutList list;
    list.Load(kValue);
    std::vector<LutEntry> edited = list.Entries();
    edited.push_back(Entry(QStringLiteral("MDEyMzQ1Njc4OTo7PD0-Pw"), QStringLiteral("New"), false));
    // Setting the entries makes the list count as edited, so this save replaces the damaged bytes.
    // Afterwards only "Warm" and "New" are left.
    list.SetEntries(edited);
    list.Save(kValue);
    LutList reloaded;
    reloaded.Load(kValue);
    ASSERT_EQ(reloaded.Entries().size(), 2u);
    EXPECT_EQ(reloaded.Entries()[1].Name, QStringLiteral("New"));
}

TEST_F(LutListTest, RefusedLutBytesSkipOnlyTheirEntry) {
    std::vector<LutEntry> entries = TwoEntries();
    // The entry goes to the front so that the search below meets its class id first, and so that
    // good entries follow the refused one.
    entries.insert(entries.begin(), Entry(QStringLiteral("foreign"), QStringLiteral("Foreign"), true));
    QByteArray bytes = ListBytes(entries);
    // The first LUT's class id becomes another class's.
    const int classId = bytes.indexOf(pmvImage::guidBytes(pmv::Lut::ClassId));
    // The new id has the same length and is written in place, so no later byte moves. Reading can
    // then go on behind the refused LUT, unlike after a damaged marker.
    pmvImage::writeGuid(QUuid("{12B65E20-171C-11D3-BD0F-0080C8E4AFC3}"), bytes.data() + classId);
    Store(bytes);

    LutList list;
    list.Load(kValue);
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[0].Name, QStringLiteral("Warm"));
    EXPECT_FALSE(list.Entries()[0].IsEmpty());
    EXPECT_EQ(list.Entries()[1].Name, QStringLiteral("Plain"));
}

TEST_F(LutListTest, FindAndEmptyValuesAndClearingAtExit) {
    LutList list;
    list.Load(kValue); // missing
    EXPECT_TRUE(list.Entries().empty());
    Store(QByteArray());
    list.Load(kValue); // empty
    EXPECT_TRUE(list.Entries().empty());

    list.SetEntries({Entry(QStringLiteral("abc"), QStringLiteral("lower"), false),
                     Entry(QStringLiteral("ABC"), QStringLiteral("upper"), true)});
    // Ids are compared with case, so "abc" and "ABC" are two entries. An id that is not found
    // gives an entry whose own id is empty.
    EXPECT_EQ(list.Find(QStringLiteral("ABC")).Name, QStringLiteral("upper"));
    EXPECT_EQ(list.Find(QStringLiteral("abc")).Name, QStringLiteral("lower"));
    EXPECT_TRUE(list.Find(QStringLiteral("Abc")).Id.isEmpty());

    LutList other;
    other.SetEntries({Entry(QStringLiteral("x"), QStringLiteral("x"), true)});
    // A weak pointer does not keep the LUT alive, so its expiry below shows that clearing released
    // the last reference.
    std::weak_ptr<pmv::Lut> lut = other.Entries()[0].Object;
    // The call is given no list, yet it must reach both that are alive at this point.
    ClearAllLutLists();
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_TRUE(other.Entries().empty());
    EXPECT_TRUE(lut.expired());
}

} // namespace

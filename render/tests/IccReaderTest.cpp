// The ICC reader: crafted profiles give their results through a reader in
// memory and one that copies each block (no read outside the bytes under
// AddressSanitizer), the texts of every kind of text tag, and the four
// description texts of the system's real profiles as iccdump and LittleCMS
// read them.
#include "render/colour/IccReader.h"
#include "render/tests/IccFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <functional>

using namespace iccfixtures;

namespace {

// Records what the walk offered.
class Recorder : public pmv::iccReadFn {
public:
    int Header(const std::uint8_t*) override { return 0; }
    int Tag(std::uint32_t signature, const std::uint8_t* data, std::uint32_t) override {
        // Only calls without data are recorded, so a call that brings a tag's bytes adds no second
        // entry.
        if (!data)
            offered.push_back(signature);
        return 0;
    }
    std::vector<std::uint32_t> offered;
};

struct Walk {
    int memory;
    int copying;
    pmv::iccReadDesc texts; // from the memory reader
};

// Runs the same bytes through both readers, each with its own text collector. Of the copying run
// only the result code is kept, so a test that compares texts sees those of the memory run.
Walk walk(const QByteArray& bytes) {
    Walk w;
    pmv::iccMemoryReader memory(bytes);
    w.memory = pmv::iccReadProfile(memory, w.texts);
    CopyingReader copying(bytes);
    pmv::iccReadDesc other;
    w.copying = pmv::iccReadProfile(copying, other);
    return w;
}

QByteArray fourTexts() {
    // The cases below patch this layout by offset. Four table entries take 48 bytes, so the first
    // tag starts at 128 + 4 + 48 = 180. The tags are 100, 96, 98 and 13 bytes long, with 2 bytes
    // of padding before the last, which makes 489 bytes in all. A change to these texts moves
    // everything behind them.
    return profile({{"desc", descTag("Printer A")},
                    {"dmnd", descTag("Maker")},
                    {"dmdd", descTag("Model 7")},
                    {"cprt", textTag("Free")}});
}

} // namespace

TEST(IccReader, CraftedProfilesGiveTheirResultsWithoutReadingOutsideThem) {
    struct Case {
        const char* what;
        std::function<QByteArray()> make;
        int expected;
    };
    // Each case but the last breaks one thing in a profile that is otherwise well formed, so that
    // the expected code can be traced to that one fault. Keep to this when adding a case.
    const std::vector<Case> cases = {
            {"shorter than a header", [] { return fourTexts().left(100); }, pmv::kIccNotAProfile},
            {"no acsp",
             [] {
                 // The signature at offset 36 gets two letters swapped; length, table and tags
                 // stay as they were.
                 QByteArray p = fourTexts();
                 p.replace(36, 4, "ascp");
                 return p;
             },
             pmv::kIccNotAProfile},
            {"5001 tags",
             [] {
                 // The count at offset 128 is raised from 0, and the 5001 * 12 = 60012 bytes of
                 // table are really appended. The table can therefore be read in full, and the
                 // expected result is not a short read.
                 QByteArray p = profile({});
                 put32(p, 128, 5001);
                 return p + QByteArray(5001 * 12, '\0');
             },
             pmv::kIccMalformed},
            {"a misaligned tag nobody wants",
             [] {
                 // The table has two entries, so tag data starts at 128 + 4 + 24 = 156. The first
                 // tag is moved to 158, which leaves a remainder of 2 when divided by 4. Its 16
                 // bytes end at 174, still inside the 20 bytes written for it, so the alignment is
                 // the only fault. It shows that tags are checked even when their text is not
                 // wanted.
                 QByteArray p = profile({{"rXYZ", QByteArray(20, 'x')}, {"desc", descTag("A")}});
                 setTagEntry(p, 0, 128 + 4 + 24 + 2, 16);
                 return p;
             },
             pmv::kIccMalformed},
            {"a tag beyond the profile size",
             [] {
                 // The offset 180 is the tag's real one. Only the sum is wrong: 180 + 489 = 669
                 // lies beyond the profile's 489 bytes.
                 QByteArray p = fourTexts();
                 setTagEntry(p, 0, 128 + 4 + 48, std::uint32_t(p.size()));
                 return p;
             },
             pmv::kIccMalformed},
            {"a tag below 8 bytes",
             [] {
                 // Offset 180 is aligned and inside the profile, so the size alone is at fault: 4
                 // bytes cannot hold the type signature and the 4 reserved bytes that begin a tag.
                 QByteArray p = fourTexts();
                 setTagEntry(p, 3, 128 + 4 + 48, 4);
                 return p;
             },
             pmv::kIccMalformed},
            {"a wanted tag of 512 KiB",
             [] {
                 // The tag is complete and its counts are right: 524288 letters and the other
                 // fields make 524379 bytes. It is refused for its size alone.
                 return profile({{"desc", descTag(QByteArray(0x80000, 'a'))}});
             },
             pmv::kIccMalformed},
            {"a profile size beyond its bytes",
             [] {
                 // The header claims 1 MiB while 489 bytes exist. The last tag, at 4096 with 64
                 // bytes, fits the claimed size, so the table passes and the fault shows only when
                 // the block is read. That is why a short read is expected here and not a
                 // malformed profile.
                 QByteArray p = fourTexts();
                 put32(p, 0, 0x100000);
                 setTagEntry(p, 3, 0x1000, 64);
                 return p;
             },
             pmv::kIccShortRead},
            {"an ASCII count near 2^32",
             [] {
                 // The ASCII count is at offset 8 of the tag. The 12 bytes before the text, this
                 // count and the 4 bytes of the language code add up to 0 in 32 bits, so an end
                 // computed that way would seem to lie inside the tag.
                 QByteArray tag = descTag("Printer");
                 put32(tag, 8, 0xFFFFFFF0u);
                 return profile({{"desc", tag}});
             },
             pmv::kIccMalformed},
            {"a Unicode count whose double wraps 32 bits",
             [] {
                 // "Printer" and its zero take 8 bytes from offset 12, the language code follows
                 // at 20 and the Unicode count at 24. Doubled, 0x7FFFFFF8 units are 0xFFFFFFF0
                 // bytes; with the 28 bytes before the units the sum wraps to 12, which would pass
                 // as an end inside the tag.
                 QByteArray tag = descTag("Printer");
                 put32(tag, 16 + 8, 0x7FFFFFF8u);
                 return profile({{"desc", tag}});
             },
             pmv::kIccMalformed},
            {"a Unicode count of 2^31",
             [] {
                 // Doubled, this count is exactly 2^32, which is 0 in 32 bits, so the text would
                 // look like one without any units.
                 QByteArray tag = descTag("Printer");
                 put32(tag, 16 + 8, 0x80000000u);
                 return profile({{"desc", tag}});
             },
             pmv::kIccMalformed},
            {"an ASCII text without its zero",
             [] {
                 // The text starts at offset 12 and has 7 letters, so its zero is at 19. The count
                 // still says 8, and the last byte counted is now a letter.
                 QByteArray tag = descTag("Printer");
                 tag[12 + 7] = 'X';
                 return profile({{"desc", tag}});
             },
             pmv::kIccMalformed},
            {"an mluc record pointing past its tag",
             [] {
                 // The first record starts at offset 16: language, country, length at 20 and text
                 // offset at 24. Only the text offset is changed; the length stays at 14 bytes.
                 QByteArray tag = mlucTag({{"en", "US", u"Printer"}});
                 put32(tag, 16 + 8, 0xFFFFFFF0u);
                 return profile({{"desc", tag}});
             },
             pmv::kIccMalformed},
            {"an mluc record count near 2^32",
             [] {
                 // In 32 bits, 12 bytes for each of 0xFFFFFFFF records plus the 16 bytes before
                 // them come to 4, so a table size computed that way would fit the tag.
                 QByteArray tag = mlucTag({{"en", "US", u"Printer"}});
                 put32(tag, 8, 0xFFFFFFFFu);
                 return profile({{"desc", tag}});
             },
             pmv::kIccMalformed},
            {"four texts first: the walk ends after them", [] { return fourTexts(); }, pmv::kIccStopped},
    };
    for (const Case& c : cases) {
        const Walk w = walk(c.make());
        EXPECT_EQ(w.memory, c.expected) << c.what;
        EXPECT_EQ(w.copying, c.expected) << c.what << " (copying reader)";
    }
}

TEST(IccReader, FiveThousandAndOneTagsFailBeforeAnyTagIsOffered) {
    // The first entry stays a good one that would be offered if entries were checked and offered
    // in turn. That nothing is recorded shows the count is judged before the first offer.
    QByteArray p = profile({{"desc", descTag("A")}});
    put32(p, 128, 5001);
    p += QByteArray(5001 * 12, '\0');
    pmv::iccMemoryReader reader(p);
    Recorder recorder;
    EXPECT_EQ(pmv::iccReadProfile(reader, recorder), pmv::kIccMalformed);
    EXPECT_TRUE(recorder.offered.empty());
}

TEST(IccReader, TheWalkStopsAfterTheFourTextsAndNeverLooksAtLaterTags) {
    // The order of the tags matters: the bad entry must come after all four texts. The same kind
    // of fault in front of a wanted text makes the whole profile malformed, as the misaligned case
    // above shows.
    QByteArray p = profile({{"desc", descTag("Printer A")},
                            {"dmnd", descTag("Maker")},
                            {"dmdd", descTag("Model 7")},
                            {"cprt", textTag("Free")},
                            {"rXYZ", QByteArray(20, 'x')}});
    // This entry is wrong in three ways: its offset is not a multiple of 4, it lies far beyond the
    // profile, and its size is below 8.
    setTagEntry(p, 4, 0x7FFFFFFE, 3); // would be -4 if looked at
    const Walk w = walk(p);
    EXPECT_EQ(w.memory, pmv::kIccStopped);
    EXPECT_EQ(w.texts.desc, "Printer A");
    EXPECT_EQ(w.texts.dmnd, "Maker");
    EXPECT_EQ(w.texts.dmdd, "Model 7");
    EXPECT_EQ(w.texts.cprt, "Free");
}

TEST(IccReader, DescriptionTextsOfEveryTextType) {
    const QByteArray bigEndian = utf16be(u"Écran");
    QByteArray littleEndian("\xFF\xFE", 2);
    // Each unit is written low byte first, so "ü" (0x00FC) becomes FC 00, as the mark FF FE in
    // front announces.
    for (char16_t c : std::u16string(u"Drücker"))
        littleEndian += char(c & 0xFF), littleEndian += char(c >> 8);
    struct Case {
        const char* what;
        QByteArray tag;
        QString expected;
    };
    const std::vector<Case> cases = {
            {"desc ASCII", descTag("Office printer", utf16be(u"ignored")), QStringLiteral("Office printer")},
            {"desc without ASCII, Unicode big-endian without a mark", descTag("", bigEndian), QStringLiteral("Écran")},
            {"desc without ASCII, Unicode with the little-endian mark", descTag("", littleEndian),
             QStringLiteral("Drücker")},
            {"text", textTag("Copyright nobody"), QStringLiteral("Copyright nobody")},
            {"mluc: the US English record",
             mlucTag({{"de", "DE", u"Drucker"}, {"en", "US", u"Printer"}, {"en", "GB", u"Printer (GB)"}}),
             QStringLiteral("Printer")},
            {"mluc without US English: the first record",
             mlucTag({{"fr", "FR", u"Imprimante"}, {"de", "DE", u"Drucker"}}), QStringLiteral("Imprimante")},
            {"mluc without records", mlucTag({}), QString()},
    };
    for (const Case& c : cases) {
        // With a single tag the four texts are never complete, so the walk runs to the end of the
        // table and gives kIccDone instead of kIccStopped. An mluc tag without records is no error
        // either: its text stays empty.
        const Walk w = walk(profile({{"desc", c.tag}}));
        EXPECT_EQ(w.memory, pmv::kIccDone) << c.what;
        EXPECT_EQ(w.copying, pmv::kIccDone) << c.what;
        EXPECT_EQ(w.texts.desc, c.expected) << c.what;
    }
}

TEST(IccReader, TheTextReaderAloneStillRefusesMluc) {
    const QByteArray tag = mlucTag({{"en", "US", u"Printer"}});
    pmv::iccTextRecord record;
    // Called directly, the text reader does not know mluc, though the walk gives mluc texts above.
    // The walk therefore has to handle that type apart from this function.
    EXPECT_EQ(
            pmv::iccReadText(reinterpret_cast<const std::uint8_t*>(tag.constData()), std::uint32_t(tag.size()), record),
            pmv::kIccUnsupportedType);
    // Seven bytes still hold the whole type signature, but the length is judged first, so the
    // result is malformed and not an unsupported type.
    EXPECT_EQ(pmv::iccReadText(reinterpret_cast<const std::uint8_t*>(tag.constData()), 7, record), pmv::kIccMalformed);
}

TEST(IccReader, AFileReadsAsItsBytesInMemory) {
    const QString path = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    pmv::iccFileReader file;
    ASSERT_TRUE(file.Open(path));
    pmv::iccReadDesc fromFile;
    // Only the sign is checked, here and for the memory reader: negative results are errors, and
    // which of the others this profile gives is not the point.
    EXPECT_GE(pmv::iccReadProfile(file, fromFile), 0);
    QFile bytes(path);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    pmv::iccMemoryReader memory(bytes.readAll());
    pmv::iccReadDesc fromMemory;
    EXPECT_GE(pmv::iccReadProfile(memory, fromMemory), 0);
    EXPECT_EQ(fromFile.desc, fromMemory.desc);
    EXPECT_EQ(fromFile.cprt, fromMemory.cprt);
    // Without this, two readers that both found nothing would pass the comparisons above.
    EXPECT_FALSE(fromFile.desc.isEmpty());

    pmv::iccFileReader missing;
    EXPECT_FALSE(missing.Open(QStringLiteral("/nowhere/x.icc")));
    EXPECT_EQ(missing.LastError(), QFileDevice::OpenError);
}

TEST(IccReader, HeaderFiltersKeepProfilesOfOtherClassesOut) {
    const QByteArray printer = profile({{"desc", descTag("P")}}, "prtr");
    const QByteArray input = profile({{"desc", descTag("S")}}, "scnr");
    const std::vector<std::uint32_t> classes = {pmv::iccSignature("prtr"), pmv::iccSignature("spac"),
                                                pmv::iccSignature("mntr")};
    pmv::iccMemoryReader printerBytes(printer), inputBytes(input);
    // The first list names the device classes to let through. The second one is empty, and the
    // printer profile below still passes, so an empty list does not filter.
    pmv::iccReadDesc forPrinter(classes, {}), forInput(classes, {});
    EXPECT_EQ(pmv::iccReadProfile(printerBytes, forPrinter), pmv::kIccDone);
    EXPECT_EQ(forPrinter.desc, "P");
    // A profile kept out by its header gives the same code as a walk that ended early with all its
    // texts. A caller can tell the two apart only by the texts, which stay empty here.
    EXPECT_EQ(pmv::iccReadProfile(inputBytes, forInput), pmv::kIccStopped);
    EXPECT_TRUE(forInput.desc.isEmpty());
}

namespace {

// iccdump's text of one tag (empty when it has none or cannot read the file).
QString iccdumpText(const QString& path, const char* tag) {
    QProcess process;
    process.start(QStringLiteral("iccdump"),
                  {QStringLiteral("-v"), QStringLiteral("3"), QStringLiteral("-t"), QString::fromLatin1(tag), path});
    process.waitForFinished(30000);
    const QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    QString text;
    bool inText = false;
    for (const QString& line : lines) {
        // The text follows one of two headings, depending on the tag's type. Everything before the
        // heading is skipped.
        if (line.startsWith(QLatin1String("  ASCII data")) || line.startsWith(QLatin1String("  No. chars"))) {
            inText = true;
            continue;
        }
        // A dump line such as "    0x0000: Printer A" loses its first 12 characters and adds
        // "Printer A". The first line of another shape ends the text, so later dumps are not
        // appended.
        if (inText && line.startsWith(QLatin1String("    0x")))
            text += line.mid(QStringLiteral("    0x0000: ").size());
        else if (inText)
            break;
    }
    // iccdump shows a zero byte inside the text as "\000"; the text ends there.
    const int zero = text.indexOf(QLatin1String("\\000"));
    return zero < 0 ? text : text.left(zero);
}

QString lcmsText(cmsHPROFILE profile, cmsInfoType info) {
    wchar_t buffer[4096] = {};
    // A profile without the text gives 0 here and so an empty string, which equals a text our
    // reader left empty. US English is asked for because our reader prefers that record too.
    if (!cmsGetProfileInfo(profile, info, "en", "US", buffer, sizeof buffer / sizeof buffer[0]))
        return QString();
    return QString::fromWCharArray(buffer);
}

// Looks at the offset field of every table entry, 4 bytes into each 12-byte record. The bytes must
// hold the whole tag table.
bool hasMisalignedTag(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::uint32_t count = qFromBigEndian<quint32>(data + 128);
    for (std::uint32_t i = 0; i < count; ++i)
        if (qFromBigEndian<quint32>(data + 132 + 12 * i + 4) % 4 != 0)
            return true;
    return false;
}

QStringList systemProfiles() {
    QStringList paths;
    for (const QString& folder :
         {QStringLiteral("/usr/share/color/icc"), QStringLiteral("/usr/share/color/icc/colord")}) {
        // The iterator does not go into subfolders, so the colord folder is listed by itself and
        // no profile comes up twice.
        QDirIterator it(folder, {QStringLiteral("*.icc"), QStringLiteral("*.icm")}, QDir::Files);
        while (it.hasNext())
            paths << it.next();
    }
    return paths;
}

} // namespace

TEST(IccReader, RealProfilesReadAsIccdumpAndLittleCmsReadThem) {
    const QStringList paths = systemProfiles();
    // Keeps the test from passing on an empty or nearly empty list, where the loop would check
    // little or nothing.
    ASSERT_GE(paths.size(), 30) << "icc-profiles-free and colord-data are installed";
    int checkedWithIccdump = 0;
    int misaligned = 0;
    for (const QString& path : paths) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        pmv::iccMemoryReader reader(bytes);
        pmv::iccReadDesc ours;
        const int result = pmv::iccReadProfile(reader, ours);
        if (hasMisalignedTag(bytes)) {
            // Two old identity profiles of icc-profiles-free place tags at
            // offsets that are not multiples of 4: refused as malformed.
            EXPECT_EQ(result, pmv::kIccMalformed) << path.toStdString();
            ++misaligned;
            continue;
        }
        ASSERT_GE(result, 0) << path.toStdString();

        cmsHPROFILE lcms = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
        ASSERT_TRUE(lcms) << path.toStdString();
        EXPECT_EQ(ours.desc.toStdString(), lcmsText(lcms, cmsInfoDescription).toStdString()) << path.toStdString();
        EXPECT_EQ(ours.dmnd.toStdString(), lcmsText(lcms, cmsInfoManufacturer).toStdString()) << path.toStdString();
        EXPECT_EQ(ours.dmdd.toStdString(), lcmsText(lcms, cmsInfoModel).toStdString()) << path.toStdString();
        EXPECT_EQ(ours.cprt.toStdString(), lcmsText(lcms, cmsInfoCopyright).toStdString()) << path.toStdString();
        // The version is encoded with its major number in the top byte: 2.1 is 0x02100000 and 4.3
        // is 0x04300000. It must be read before the profile is closed.
        const bool version4 = cmsGetEncodedICCversion(lcms) >= 0x4000000;
        cmsCloseProfile(lcms);

        // Argyll's iccdump reads version 2 profiles only.
        if (version4)
            continue;
        ++checkedWithIccdump;
        EXPECT_EQ(ours.desc.toStdString(), iccdumpText(path, "desc").toStdString()) << path.toStdString();
        EXPECT_EQ(ours.dmnd.toStdString(), iccdumpText(path, "dmnd").toStdString()) << path.toStdString();
        EXPECT_EQ(ours.dmdd.toStdString(), iccdumpText(path, "dmdd").toStdString()) << path.toStdString();
        EXPECT_EQ(ours.cprt.toStdString(), iccdumpText(path, "cprt").toStdString()) << path.toStdString();
    }
    EXPECT_GE(checkedWithIccdump, 10);
    // A limit on the skipped profiles, so that the branch above cannot quietly take more of them
    // out of the comparison.
    EXPECT_LE(misaligned, 2);
}

// Tweak texts and packed texts: the stored form of a tweak map, entries the
// reader skips without ending the read, and texts that are not packed.
#include "document/composites/CompositeTweaks.h"

#include "imaging/design/Composite.h"
#include "imaging/persistence/Records.h"

#include <gtest/gtest.h>

using pmvImage::TPmvFrame;

// Writes two frames and reads them back. One name has a space and letters outside ASCII, to show
// that a name runs up to its colon and survives as UTF-8.
TEST(CompositeTweaks, WritesAndReadsTheStoredText) {
    TweakMap map;
    map.emplace(QStringLiteral("Name"), TPmvFrame::Make(3, 1.5, 2.25, 4, 0.5, 0.125));
    map.emplace(QStringLiteral("Größe box"), TPmvFrame::Make(5, 1440, 720, 100.1234567, 50, 0));
    const QByteArray text = WriteTweakMap(map);
    // Either entry may come first, so both beginnings pass. Each entry, the last one included,
    // ends in a space.
    EXPECT_TRUE(text.startsWith("Größe box: 5 1440 720 100.123 50 0 Name: 3 1.5 2.25 4 0.5 0.125 ") ||
                text.startsWith("Name: 3 1.5 2.25 4 0.5 0.125 "))
            << text.constData();
    const TweakMap read = ReadTweakMap(text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at(QStringLiteral("Name")).cy, 2.25);
    EXPECT_EQ(read.at(QStringLiteral("Größe box")).units, 5);
    EXPECT_EQ(read.at(QStringLiteral("Größe box")).width, 100.123); // six significant digits
    EXPECT_TRUE(WriteTweakMap(TweakMap()).isEmpty());
}

// Each case pairs a text with the names that must survive, which shows where the reader picks up
// again after a bad entry.
TEST(CompositeTweaks, SkipsBadEntriesAndReadsTheRest) {
    struct Case {
        const char* text;
        QStringList names;
    } cases[] = {
            {"a: 1 0 0 1 1 0 b: 4 0 0 1 1 0 ", {"b"}},      // units 1 refused
            {"a: 6 0 0 1 1 0 b: 2 0 0 1 1 0 ", {"b"}},      // units 6 refused
            {"a: 5 0 0 1 1 0 b: 2 0 0 1 1 0 ", {"a", "b"}}, // twips are read
            {"a: 3 0 x 1 1 0 b: 3 0 0 1 1 0 ", {"b"}},      // a number that is no number
            {"a: 3 0 0 b: 3 0 0 1 1 0 ", {"b"}},            // numbers missing
            {"a: 3 0 0 1 1 0 a: 4 9 9 9 9 0 ", {"a"}},      // the first frame stays
            {"a: 3 0 0 1 1 0 tail", {"a"}},                 // no colon: the end
            {"", {}},
    };
    for (const Case& c : cases) {
        const TweakMap map = ReadTweakMap(c.text);
        QStringList names;
        for (const auto& entry : map)
            names << entry.first;
        EXPECT_EQ(names, c.names) << c.text;
    }
    // The names alone can't tell which of two equal entries was kept; units 3 and not 4 shows it
    // was the first.
    EXPECT_EQ(ReadTweakMap("a: 3 0 0 1 1 0 a: 4 9 9 9 9 0 ").at(QStringLiteral("a")).units, 3);
    // One byte over the longest name allowed: that entry is dropped, and the count of 1 shows the
    // reader still reached b.
    const QByteArray longName = QByteArray(kMaxTweakNameLength + 1, 'n') + ": 3 0 0 1 1 0 b: 3 0 0 1 1 0 ";
    EXPECT_EQ(ReadTweakMap(longName).size(), 1u);
}

TEST(CompositeTweaks, PacksAndUnpacks) {
    const QByteArray text = "Name: 3 1.5 2.25 4 0.5 0.125 ";
    const QByteArray packed = PackStoredText(text);
    // These two characters belong to the standard Base64 alphabet, so packed text must do without
    // them and still unpack to the same bytes.
    EXPECT_FALSE(packed.contains('+'));
    EXPECT_FALSE(packed.contains('/'));
    EXPECT_EQ(UnpackStoredText(packed), text);
    EXPECT_TRUE(PackStoredText(QByteArray()).isEmpty());
    EXPECT_TRUE(UnpackStoredText(QByteArray()).isEmpty());
    // Plain text (not Base64) comes back as it is; Base64 that does not
    // inflate gives nothing.
    EXPECT_EQ(UnpackStoredText("plain text, not packed"), QByteArray("plain text, not packed"));
    EXPECT_TRUE(UnpackStoredText("QUJDRA==").isEmpty());
}

// Three children cover the cases: one with a clip record of kind 1, one with a default record and
// one without a name.
TEST(CompositeTweaks, CollectsAndAppliesItemFrames) {
    auto group = pmvImage::Composite::make();
    pmvImage::ClipRecord follows;
    follows.kind = 1;
    follows.frame = TPmvFrame::Make(3, 0, 0, 1, 1, 0);
    group->addChild(QString(), QStringLiteral("Photo"), TPmvFrame::Make(3, 1, 1, 2, 2, 0), follows, nullptr);
    group->addChild(QString(), QStringLiteral("Name"), TPmvFrame::Make(3, 1, 3, 2, 0.5, 0), pmvImage::ClipRecord(),
                    nullptr);
    group->addChild(QString(), QString(), TPmvFrame::Make(3, 0, 0, 1, 1, 0), pmvImage::ClipRecord(), nullptr);

    const TweakMap collected = CollectCompositeTweaks(group.get());
    // The child without a name is left out, as a tweak is found by name; a null composite gives an
    // empty map.
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_TRUE(CollectCompositeTweaks(nullptr).empty());

    TweakMap tweaks;
    tweaks.emplace(QStringLiteral("Photo"), TPmvFrame::Make(3, 1.5, 1, 2, 2, 0.25));
    // Matches no child, so applying it must leave the group's children as they are.
    tweaks.emplace(QStringLiteral("Absent"), TPmvFrame::Make(3, 9, 9, 1, 1, 0));
    ApplyCompositeTweaks(group.get(), tweaks);
    EXPECT_EQ(group->childFrame(0).cx, 1.5);
    EXPECT_EQ(group->childFrame(0).rotation, 0.25);
    // The kind stays while the record's frame changes. It started at cx 0 and the child at 1, so
    // the 1.5 below can only come from the tweak.
    EXPECT_EQ(group->childPlacement(0).kind, 1);
    EXPECT_EQ(group->childPlacement(0).frame.cx, 1.5); // the placement follows the frame
    EXPECT_EQ(group->childFrame(1).cy, 3);             // not tweaked
}

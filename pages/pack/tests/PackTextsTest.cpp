// The texts a package page makes without a job: names beside the pack
// layout, corrections, page names and captions.
#include "pages/pack/PackPage.h"

#include <gtest/gtest.h>

// The folder is the pack path up to its last slash or backslash, and the rest of the field is
// joined with a forward slash. "a.lay" has no folder, so the bare name remains. Backslashes inside
// an accepted name are kept. An empty result means the name was refused.
TEST(PackTexts, FilesBesideThePackLayoutStayInItsFolder) {
    const struct {
        const char* packPath;
        const char* field;
        const char* name;
    } cases[] = {
            {"C:\\packs\\a.lay", ".\\logo", "C:\\packs/logo"},
            {"/srv/packs/a.lay", ".\\logo.png", "/srv/packs/logo.png"},
            {"a.lay", ".\\logo", "logo"},
            {"/srv/packs/", ".\\sub\\logo", "/srv/packs/sub\\logo"},
            // Refused: the name leaves the folder.
            {"/srv/packs/a.lay", ".\\..\\..\\etc\\passwd", ""},
            {"/srv/packs/a.lay", ".\\sub/../../x", ""},
            {"/srv/packs/a.lay", ".\\/etc/passwd", ""},
            {"/srv/packs/a.lay", ".\\\\\\server\\share", ""},
            {"/srv/packs/a.lay", ".\\C:\\x", ""},
            {"/srv/packs/a.lay", ".\\", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackRelativeFileName(QString::fromLatin1(c.packPath), QString::fromLatin1(c.field)),
                  QString::fromLatin1(c.name))
                << c.packPath << " " << c.field;
}

TEST(PackTexts, CorrectionsCarryTheirSignButZeroHasNone) {
    // The letters follow the order of the arguments, so the third one, -3, appears as "R-3".
    EXPECT_EQ(CorrectionsText(5, 0, -3, 0, 0, 0), QStringLiteral("I+5/C0/R-3/G0/B0/S0"));
    EXPECT_EQ(CorrectionsText(-40, 20, 1, -1, 40, -20), QStringLiteral("I-40/C+20/R+1/G-1/B+40/S-20"));
}

TEST(PackTexts, ADigestReadsAsAGuid) {
    const QByteArray digest = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    // The first four bytes are reversed as a group, then the next two pairs, and the last eight
    // stay in order: 01020304 becomes 04030201 and 0506 becomes 0605. Letters are upper case,
    // without dashes.
    EXPECT_EQ(DigestAsGuidText(digest), QStringLiteral("0403020106050807090A0B0C0D0E0F10"));
}

TEST(PackTexts, CaptionsNameThePlateOnlyWhenThereIsOne) {
    CPacks::PackRecord pack;
    pack.DisplayName = QStringLiteral("Classic");
    CPacks::PlateLayoutRecord plate;
    // The plate record is still empty here. The colon belongs to the given prefix; the function
    // adds none, as "#7" shows.
    EXPECT_EQ(PackPageCaption(QStringLiteral("Miller:"), pack, plate), QStringLiteral("Miller: Classic"));
    plate.Name = QStringLiteral("Gold");
    plate.DisplayName = QStringLiteral("Gold frame");
    // The caption shows the display names, "Gold frame" and not "Gold".
    EXPECT_EQ(PackPageCaption(QStringLiteral("#7"), pack, plate), QStringLiteral("#7 Classic / Gold frame"));
}

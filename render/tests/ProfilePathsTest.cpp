// Profile names against the colour folders: finding, relative and absolute
// forms, the list of installed profiles.
#include "base/errors/Exception.h"
#include "document/images/ColorProfileFiles.h"
#include "render/colour/ColorProfile.h"
#include "render/colour/ProfilePaths.h"

#include <gtest/gtest.h>

TEST(ProfilePaths, NamesAndTheirFiles) {
    struct Case {
        const char* name;
        const char* file; // empty: none found
        bool valid;
    };
    const Case cases[] = {
            {"sRGB.icc", "/usr/share/color/icc/sRGB.icc", true},
            {"SRGB.ICC", "/usr/share/color/icc/sRGB.icc", true}, // any case
            {"colord/Rec709.icc", "/usr/share/color/icc/colord/Rec709.icc", true},
            {"/usr/share/color/icc/colord/Bluish.icc", "/usr/share/color/icc/colord/Bluish.icc", true},
            {"missing.icc", "", true},
            {"../../etc/passwd", "", false},
            {"", "", false},
    };
    for (const Case& c : cases) {
        bool valid = false;
        EXPECT_EQ(ResolveProfileName(QString::fromLatin1(c.name), &valid), QString::fromLatin1(c.file)) << c.name;
        EXPECT_EQ(valid, c.valid) << c.name;
    }
}

TEST(ProfilePaths, RelativeAndAbsoluteForms) {
    struct Case {
        const char* name;
        const char* relative;
        const char* absolute;
    };
    const Case cases[] = {
            {"/usr/share/color/icc/colord/Rec709.icc", "colord/Rec709.icc", "/usr/share/color/icc/colord/Rec709.icc"},
            {"/USR/share/color//icc/sRGB.icc", "sRGB.icc", "/USR/share/color//icc/sRGB.icc"},
            {"sRGB.icc", "sRGB.icc", "/usr/share/color/icc/sRGB.icc"},
            {"/elsewhere/x.icc", "/elsewhere/x.icc", "/elsewhere/x.icc"},
            {"new.icc", "new.icc", "/usr/share/color/icc/new.icc"}, // found nowhere: the distribution's folder
    };
    for (const Case& c : cases) {
        QString relative = QString::fromLatin1(c.name), absolute = relative;
        EXPECT_TRUE(MakeColorDirRelative(relative)) << c.name;
        EXPECT_EQ(relative, QString::fromLatin1(c.relative)) << c.name;
        EXPECT_TRUE(MakeColorDirAbsolute(absolute)) << c.name;
        EXPECT_EQ(absolute, QString::fromLatin1(c.absolute)) << c.name;
    }
    QString empty;
    EXPECT_FALSE(MakeColorDirRelative(empty));
    EXPECT_FALSE(MakeColorDirAbsolute(empty));
}

TEST(ProfilePaths, InstalledProfilesAreListedOnceWithTheirSubfolder) {
    QStringList names = EnumColorProfileNames();
    EXPECT_TRUE(names.contains(QStringLiteral("sRGB.icc")));
    EXPECT_TRUE(names.contains(QStringLiteral("colord/sRGB.icc")));
    EXPECT_TRUE(names.contains(QStringLiteral("LCMSLABI.ICM")));
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(ProfilePaths, AProfileNamedInTheColourFoldersKeepsItsShortName) {
    ColorProfile::Profile profile(QStringLiteral("/usr/share/color/icc/colord/Rec709.icc"));
    EXPECT_EQ(profile.ShortName(), QStringLiteral("colord/Rec709.icc"));
    EXPECT_EQ(profile.FullPath(), QStringLiteral("/usr/share/color/icc/colord/Rec709.icc"));
    EXPECT_FALSE(profile.GetDescription().desc.isEmpty());
    EXPECT_THROW(ColorProfile::Profile(QStringLiteral("../x.icc")), CMyException);
}

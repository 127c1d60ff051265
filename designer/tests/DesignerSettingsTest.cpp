// The designer's settings through a profile INI file: the defaults, what a
// save leaves for other programs (read back with python3's configparser),
// the one-decimal texts, the units codes and texts that are no number.
#include "designer/DesignerSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Points the user-scope INI path of QSettings at a temporary directory, so that the tests load and
// save a profile of their own. TheDesignerSettings() gives one shared object that outlives a test,
// so it is put back to the defaults both before and after.
class DesignerSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid());
        // Has to come before the settings are loaded or saved, since setPath does not affect
        // QSettings objects that already exist.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        // WriteProfile opens its file with QFile, which does not create missing directories.
        ASSERT_TRUE(QDir(m_profile.path()).mkpath(QStringLiteral("Brevamont")));
        TheDesignerSettings() = DesignerSettings();
    }
    void TearDown() override { TheDesignerSettings() = DesignerSettings(); }

    QString IniPath() const { return m_profile.filePath(QStringLiteral("Brevamont/Quenvar.ini")); }
    void WriteProfile(const QByteArray& text) {
        QFile file(IniPath());
        // A failed ASSERT returns from this helper but not from the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The section as python3's configparser reads it: "key=value" lines.
    QStringList ReadWithConfigParser() {
        // An independent reader shows that the file is ordinary INI. QSettings escapes the space
        // in the section name as %20, so the script has to ask for that spelling. Setting
        // optionxform to str keeps the case of the keys, which configparser would otherwise turn
        // to lower case.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import configparser,sys\n"
                                     "c=configparser.ConfigParser()\nc.optionxform=str\nc.read(sys.argv[1])\n"
                                     "for k,v in c['Designer%20Settings'].items(): print(k+'='+v)\n"),
                      IniPath()});
        // The output is complete and the exit code valid only after the process has ended. These
        // are EXPECTs because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
        return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // Deletes the directory and its files on destruction. googletest builds a new fixture for each
    // test, so no profile is left over from the one before.
    QTemporaryDir m_profile;
};

TEST_F(DesignerSettingsTest, AProfileWithoutTheSectionGivesTheDefaults) {
    WriteProfile("[Settings]\nUseMetricUnits=1\n");
    TheDesignerSettings().ShowGrid = true; // a missing key keeps the field ...
    LoadDesignerSettings();
    // A reference to the shared object and not a copy, so the reset of ShowGrid below changes what
    // s shows as well.
    const DesignerSettings& s = TheDesignerSettings();
    EXPECT_TRUE(s.ShowGrid);
    TheDesignerSettings().ShowGrid = false;
    EXPECT_TRUE(s.ShowRulers);
    EXPECT_TRUE(s.ShowCutMarks);
    EXPECT_TRUE(s.SnapToGrid);
    EXPECT_TRUE(s.GridAbstractAuto);
    EXPECT_TRUE(s.GridAbsoluteAuto);
    EXPECT_EQ(s.GridAbstractUnits, GridAbstractInUnits); // ... a units key defaults to 1
    EXPECT_EQ(s.GridAbsoluteUnits, GridAbsoluteInInches);
    EXPECT_FLOAT_EQ(s.GridAbstractSpacing, 1.0f);
    EXPECT_FLOAT_EQ(s.GridAbsoluteSpacing, 1.0f);
    EXPECT_EQ(s.GridAbstractSubdivisions, 2);
    EXPECT_EQ(s.GridAbsoluteSubdivisions, 4);
    EXPECT_DOUBLE_EQ(s.NudgeAbstractX, 0.1);
    EXPECT_DOUBLE_EQ(s.NudgeAbsoluteY, 0.1);
    EXPECT_EQ(s.NudgeAbsoluteUnits, NudgeInInches);
}

TEST_F(DesignerSettingsTest, ASaveWritesTheSeventeenKeysOtherProgramsRead) {
    // 0.25 lies halfway between two one-decimal texts and is stored as 0.2, so the reload below
    // gives 0.2: a save loses what one decimal cannot hold.
    TheDesignerSettings().NudgeAbsoluteX = 0.25;
    SaveDesignerSettings();
    // QSettings writes the keys sorted; the order is no one's contract.
    QStringList lines = ReadWithConfigParser();
    lines.sort();
    // Apart from NudgeAbsoluteX these are the defaults, so the list also fixes the stored form:
    // flags as 0 or 1, and spacings with one decimal even when they are whole.
    QStringList expected({"ShowRulers=1", "ShowCutMarks=1", "ShowGrid=0", "SnapToGrid=1", "GridAbstractAuto=1",
                          "GridAbstractUnits=1", "GridAbstractSpacing=1.0", "GridAbstractSubdivisions=2",
                          "GridAbsoluteAuto=1", "GridAbsoluteUnits=1", "GridAbsoluteSpacing=1.0",
                          "GridAbsoluteSubdivisions=4", "NudgeAbstractX=0.1", "NudgeAbstractY=0.1",
                          "NudgeAbsoluteUnits=0", "NudgeAbsoluteX=0.2", "NudgeAbsoluteY=0.1"});
    expected.sort();
    EXPECT_EQ(lines.join(' ').toStdString(), expected.join(' ').toStdString());
    // Without this reset the values still in memory could hide a load that read nothing.
    TheDesignerSettings() = DesignerSettings();
    LoadDesignerSettings();
    EXPECT_DOUBLE_EQ(TheDesignerSettings().NudgeAbsoluteX, 0.2);
}

TEST_F(DesignerSettingsTest, StoredValuesAreReadByTheirRules) {
    // Unknown unit codes fall back by field: 7 gives percent for the abstract grid but inches for
    // the absolute one, and 5 gives millimetres for the nudge. Numbers are read from the start of
    // the text, so 2.5cm gives 2.5 and abc gives 0. A stored nan or infinity also gives 0, not the
    // default.
    const struct {
        const char* lines;
        int abstractUnits, absoluteUnits;
        double spacing, nudge;
        int nudgeUnits;
    } cases[] = {
            {"GridAbsoluteUnits=7\nGridAbstractUnits=7\n", GridAbstractInPercent, GridAbsoluteInInches, 1, 0.1, 0},
            {"GridAbsoluteUnits=2\nGridAbstractUnits=2\n", GridAbstractInPercent, GridAbsoluteInCentimetres, 1, 0.1, 0},
            {"GridAbsoluteUnits=3\nGridAbstractUnits=1\n", GridAbstractInUnits, GridAbsoluteInPercent, 1, 0.1, 0},
            {"GridAbsoluteSpacing=2.5cm\nNudgeAbsoluteX=abc\nNudgeAbsoluteUnits=5\n", GridAbstractInUnits,
             GridAbsoluteInInches, 2.5, 0, NudgeInMillimetres},
            // Numbers to the C library, but no grid or nudge could use them.
            {"GridAbsoluteSpacing=nan\nNudgeAbsoluteX=inf\n", GridAbstractInUnits, GridAbsoluteInInches, 0, 0, 0},
            {"GridAbsoluteSpacing=-infinity\nNudgeAbsoluteX=NAN(1)\n", GridAbstractInUnits, GridAbsoluteInInches, 0, 0,
             0},
    };
    int padding = 0; // QSettings re-reads a file whose size changed
    for (const auto& c : cases) {
        // A missing key keeps the field as it is, so without this a case would inherit values from
        // the one before.
        TheDesignerSettings() = DesignerSettings();
        // A line starting with a semicolon is a comment in INI files, so the growing run changes
        // nothing but the size. The first three cases are equally long and would otherwise give
        // files of one size.
        WriteProfile(QByteArray(++padding, ';') + "\n[Designer%20Settings]\n" + c.lines);
        LoadDesignerSettings();
        const DesignerSettings& s = TheDesignerSettings();
        EXPECT_EQ(s.GridAbstractUnits, c.abstractUnits) << c.lines;
        EXPECT_EQ(s.GridAbsoluteUnits, c.absoluteUnits) << c.lines;
        EXPECT_FLOAT_EQ(s.GridAbsoluteSpacing, float(c.spacing)) << c.lines;
        EXPECT_DOUBLE_EQ(s.NudgeAbsoluteX, c.nudge) << c.lines;
        EXPECT_EQ(s.NudgeAbsoluteUnits, c.nudgeUnits) << c.lines;
    }
}

} // namespace

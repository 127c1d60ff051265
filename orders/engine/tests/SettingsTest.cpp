// The engine's settings through a profile INI file: what is read, what a
// save leaves for other programs (checked with python3's configparser), and
// the setters' events on every live engine.
#include "base/sql/MySql.h"
#include "document/tests/db/JobFixture.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        ASSERT_TRUE(QDir(m_profile.path()).mkpath(QStringLiteral("Brevamont")));
        TheQuenvarSettings() = QuenvarSettings();
    }
    void TearDown() override { TheQuenvarSettings() = QuenvarSettings(); }

    QString IniPath() const { return m_profile.filePath(QStringLiteral("Brevamont/Quenvar.ini")); }
    // Writes the profile's section "Quenvar" with these lines.
    void WriteProfile(const QByteArray& lines) {
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Quenvar]\n" + lines);
    }

    QTemporaryDir m_profile;
};

TEST_F(SettingsTest, ThePackageOrderTakesTheDigitsOneToThree) {
    const struct {
        const char* profile;
        QList<int> kinds;
    } cases[] = {
            {"PackageOrder=321\n", {3, 2, 1, 4, 5}},
            {"PackageOrder=2\n", {2, 2, 3, 4, 5}}, // entries 1 and 2 keep 2 and 3
            {"PackageOrder=123\nIncludeComposites=0\n", {1, 3, 4, 5}},
            {"PackageOrder=1x0\n", {1, 2, 3, 4, 5}},
            {"PackageOrder=3334\n", {3, 3, 3, 4, 5}}, // a fourth entry of 4 is no kind
            {"", {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        TheQuenvarSettings() = QuenvarSettings();
        WriteProfile(c.profile);
        LoadQuenvarSettings();
        EXPECT_EQ(GetPackageKinds(), c.kinds) << c.profile;
        QFile::remove(IniPath());
    }
}

TEST_F(SettingsTest, ReadValuesAndDefaults) {
    WriteProfile("OpenJobStale=0\nOpenJobCacheSize=7\nItemStrip=Strip A\nSortType1=5\nSortBy1={key}\n"
                 "SortAscending1=0\nDigitalDeliveryAutoAdd=0\nIncludeGroups=no number\n");
    LoadQuenvarSettings();
    const QuenvarSettings& s = TheQuenvarSettings();
    EXPECT_EQ(s.OpenJobStale, 0);
    EXPECT_EQ(s.OpenJobTouched, 60); // missing: kept
    EXPECT_EQ(s.OpenJobCacheSize, 7);
    EXPECT_EQ(s.ItemStrip, "Strip A");
    EXPECT_EQ(s.SortKeys.keys[0].type, QuenvarSortOrder);
    EXPECT_EQ(s.SortKeys.keys[1].type, QuenvarSortPackage);
    EXPECT_EQ(s.SortKeys.keys[1].by, "{key}");
    EXPECT_FALSE(s.SortKeys.keys[1].ascending);
    EXPECT_FALSE(s.DigitalDeliveryAutoAdd);
    EXPECT_TRUE(s.IncludeGroups); // no number: the default
}

TEST_F(SettingsTest, ASaveNeverWritesTheReadOnlyKeys) {
    WriteProfile("PackageOrder=321\nOpenJobCacheSize=7\nOpenJobStale=0\nOpenJobTouched=2\nIncludePacks=1\n");
    LoadQuenvarSettings();
    EXPECT_EQ(TheQuenvarSettings().OpenJobTouched, 120);
    SetPackageInclude(false, true, true);
    SetOrderHeaderTemplate(QStringLiteral("Header B"));
    TheQuenvarSettings().OpenJobCacheSize = 3;
    TheQuenvarSettings().PackageOrder = {1, 1, 1, 1};
    SaveQuenvarSettings();

    const char* script = R"(
import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(sys.argv[1])
q = ini["Quenvar"]
print(",".join(q[k] for k in ["PackageOrder", "OpenJobCacheSize", "OpenJobStale", "OpenJobTouched",
                                "IncludePacks", "OrderHeader", "SortType0", "SortAscending0", "DigitalDeliveryAutoAdd"]))
)";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), IniPath()});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "321,7,0,2,0,Header B,3,1,1");
}

TEST_F(SettingsTest, SettersTellEveryLiveEngineOnlyOfAChange) {
    QStringList log;
    EventRecorder first, second;
    first.onEvent = [&log](Event* event) { log << "1:" + EventClassName(*event); };
    second.onEvent = [&log](Event* event) { log << "2:" + EventClassName(*event); };
    CQuenvar one(std::make_shared<sql::MySql>());
    CQuenvar two(std::make_shared<sql::MySql>());
    one.Advise(&first);
    two.Advise(&second);

    SetPackageInclude(true, true, true); // the values already stored
    SetItemStripInclude(false, false);
    SetItemStripTemplate(QString());
    EXPECT_TRUE(log.isEmpty());

    SetItemStripTemplate(QStringLiteral("Strip"));
    SetItemStripTemplate(QStringLiteral("strip")); // names compare with case
    SetPackageInclude(true, false, true);
    SetItemStripInclude(true, false);
    SetOrderHeaderInclude(false, true);
    EXPECT_EQ(log, QStringList({"1:QuenvarItemStripEvent",
                                "2:QuenvarItemStripEvent",
                                "1:QuenvarChangeEvent",
                                "2:QuenvarChangeEvent",
                                "1:QuenvarItemStripEvent",
                                "2:QuenvarItemStripEvent",
                                "1:QuenvarChangeEvent",
                                "2:QuenvarChangeEvent",
                                "1:QuenvarPackageIncludeEvent",
                                "2:QuenvarPackageIncludeEvent",
                                "1:QuenvarChangeEvent",
                                "2:QuenvarChangeEvent",
                                "1:QuenvarIncludeItemStripsEvent",
                                "2:QuenvarIncludeItemStripsEvent",
                                "1:QuenvarChangeEvent",
                                "2:QuenvarChangeEvent",
                                "1:QuenvarIncludeOrderHeadersEvent",
                                "2:QuenvarIncludeOrderHeadersEvent",
                                "1:QuenvarChangeEvent",
                                "2:QuenvarChangeEvent"}));
    EXPECT_FALSE(TheQuenvarSettings().IncludeComposites);
    EXPECT_TRUE(TheQuenvarSettings().OrderHeaderAll);
}

} // namespace

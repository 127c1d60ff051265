// Start-up on the real server: the job named on the command line, and the
// status bar naming the database in use.
#include "app/AllSettings.h"
#include "app/tests/db/WorkstationFixture.h"
#include "app/DatabaseStatus.h"
#include "app/MainFrame.h"
#include "app/Registrations.h"
#include "app/StartupJob.h"
#include "base/errors/ErrorReport.h"
#include "document/schema/JobDatabase.h"
#include "document/schema/JobSchema.h"
#include "base/sql/MySql.h"
#include "document/job/shell/ColorManagementSwitch.h"
#include "document/TheDocument.h"
#include "document/backend/TheDocumentSQL.h"
#include "render/colour/ColorManagementSettings.h"
#include "templates/DesignHeader.h"
#include "templates/layouts/NewTemplateSizes.h"
#include "tests/support/TestDatabase.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts a workstation on a scratch database with one job in it and checks what start-up makes of
// the command line, the connection and the stored profile. The document is constructed without an
// implementation and gets a CTheDocumentSQL over the workstation's connection, so the schema and
// the job row must exist first. The profile tests write a value with QSettings, load it, change it
// in memory, save, and read the profile again.
class StartupDb : public WorkstationFixture {
protected:
    void SetUp() override {
        WorkstationFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_host = QStringLiteral("127.0.0.1:%1").arg(testdb::Port());
        ASSERT_TRUE(OpenWorkstationDatabase(m_db.Name())); // makes the schema in the empty database
        sql::GetConnection()->Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('SPRING23','Spring')");
        // The back-end is given a pointer to m_document, while the fixture and the document each
        // hold a share of it.
        m_backend = std::make_shared<CTheDocumentSQL>(sql::GetConnection(), &m_document);
        ASSERT_TRUE(m_document.SetBackend(m_backend));
    }

    void TearDown() override {
        // Both shares have to go, the document's here and the fixture's on the next line, so that
        // the back-end is released before the base fixture tears down.
        m_document.SetBackend(nullptr);
        m_backend.reset();
        WorkstationFixture::TearDown();
    }

    // Picks out the messages about the reference and leaves out others, such as the colour-space
    // notice. The filter relies on the wording: "No job matches ..." passes by its start, "... is
    // not a job reference ..." by its middle.
    QStringList Warnings() const {
        QStringList texts;
        for (const ErrorReport& report : m_reports.Reports()) {
            if (report.text.startsWith(QLatin1String("No job")) || report.text.contains(QLatin1String("job reference")))
                texts << report.text;
        }
        return texts;
    }

    testdb::ScratchDatabase m_db{QStringLiteral("startup")};
    QString m_host;
    CTheDocument m_document{std::shared_ptr<CTheDocumentImpl>()};
    std::shared_ptr<CTheDocumentSQL> m_backend;
    ScopedReportCapture m_reports; // also the colour-space notice of an opened job
};

TEST_F(StartupDb, ACommandLineJobThatIsNotThereIsSaidSo) {
    // Two kinds of refusal are told apart. A text beginning with "SQL:" that finds nothing gets
    // "No job matches", even without a key, while plain "Spring" is told how a reference is
    // written.
    const struct {
        QString argument;
        bool opens;
        QString warning;
    } cases[] = {
            {"SQL:Spring:SPRING23", true, QString()},
            {"SQL:Spring:NOSUCH23", false, "No job matches \"SQL:Spring:NOSUCH23\"."},
            {"SQL:Spring", false, "No job matches \"SQL:Spring\"."},
            {"Spring", false, "\"Spring\" is not a job reference. Name a job as SQL:name:KEY."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        m_reports.Clear();
        // The first case leaves its job open, which would make the next case's check of IsJobOpen
        // meaningless.
        if (m_document.IsJobOpen())
            m_document.CloseJob();
        EXPECT_EQ(OpenStartupJob(m_document, c.argument), c.opens);
        EXPECT_EQ(m_document.IsJobOpen(), c.opens);
        EXPECT_EQ(Warnings(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    }
}

TEST_F(StartupDb, TheStatusBarNamesTheDatabaseInUse) {
    WorkstationFrame frame(m_document);
    EXPECT_EQ(frame.DatabaseStatus(), QStringLiteral("Database: %1 on %2").arg(m_db.Name(), m_host));
    // The cast to a reference throws std::bad_cast if the connection is of another class, so the
    // test cannot go on with the wrong kind.
    dynamic_cast<sql::MySql&>(*sql::GetConnection()).Close();
    EXPECT_EQ(DatabaseStatusText(), "No database");
}

} // namespace

TEST_F(StartupDb, NewTemplateSizesComeFromTheProfileAndGoBackToIt) {
    {
        // The block ends the life of this object, and its destructor writes pending changes out
        // before the settings are loaded.
        QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                          QStringLiteral("Quenvar"));
        // The second number is the width and the third the height: 40 is read back below, and a
        // height of 15 turns "1 40 12" into "1 40 15".
        profile.setValue(QStringLiteral("Design/Size13"), QStringLiteral("1 40 12"));
    }
    LoadAllSettings();
    EXPECT_DOUBLE_EQ(GetNewTemplateSize(DesignKindPackage, false).width, 40);

    // Changes the height alone, so the saved text also shows that the width survives loading and
    // saving.
    pmvImage::MeasuredSize package = GetNewTemplateSize(DesignKindPackage, false);
    package.height = 15;
    SetNewTemplateSize(DesignKindPackage, package);
    SaveAllSettings();
    QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                      QStringLiteral("Quenvar"));
    EXPECT_EQ(profile.value(QStringLiteral("Design/Size13")).toString(), QStringLiteral("1 40 15"));
}

TEST_F(StartupDb, TheColourManagementSwitchComesFromTheProfile) {
    // Begins with the opposite of the stored value, so that the switch can be on afterwards only
    // through loading.
    SetColorManagementEnabled(false);
    {
        QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                          QStringLiteral("Quenvar"));
        profile.setValue(QStringLiteral("Color Management/Enabled"), 1);
    }
    LoadAllSettings();
    EXPECT_TRUE(IsColorManagementEnabled());

    // The profile still holds 1 at this point, so reading 0 below shows that saving replaced it.
    SetColorManagementEnabled(false);
    SaveAllSettings();
    QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                      QStringLiteral("Quenvar"));
    EXPECT_EQ(profile.value(QStringLiteral("Color Management/Enabled")).toInt(), 0);
}

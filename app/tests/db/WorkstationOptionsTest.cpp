// The workstation options of the settings file reach, from start-up, the
// behaviour each of them switches.
#include "app/AllSettings.h"
#include "app/tests/db/WorkstationFixture.h"
#include "app/Registrations.h"
#include "base/errors/ErrorReport.h"
#include "base/sql/MySql.h"
#include "document/TheDocument.h"
#include "document/images/BitmapRoutines.h"
#include "document/job/shell/FileCommands.h"
#include "base/options/Options.h"
#include "document/schema/JobDatabase.h"
#include "document/schema/JobSchema.h"
#include "document/backend/TheDocumentSQL.h"
#include "tests/support/TestDatabase.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A back-end whose job never may change: only FileOnNew closes it.
class StubbornBackend : public CTheDocumentSQL {
public:
    StubbornBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner)
        : CTheDocumentSQL(std::move(connection), owner), m_stubbornJobs(*this) {}
    JobStore& Jobs() override { return m_stubbornJobs; }

private:
    struct StubbornJobs : JobStore {
        explicit StubbornJobs(StubbornBackend& b) : JobStore(b.Context(), b) {}
        bool CanChangeJob() override { return false; }
    };
    StubbornJobs m_stubbornJobs;
};

class WorkstationOptionsDb : public WorkstationFixture {
protected:
    void SetUp() override {
        SetUpOn(m_db.Name());
        if (HasFatalFailure())
            return;
        sql::GetConnection()->Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('SPRING23','Spring')");
    }

    void TearDown() override {
        GetOptions() = COptions();
        SetResizeDraftOnly(false);
        WorkstationFixture::TearDown();
    }

    testdb::ScratchDatabase m_db{QStringLiteral("options")};
    ScopedReportCapture m_reports;
};

TEST_F(WorkstationOptionsDb, EachOptionReachesWhatItSwitches) {
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                           QStringLiteral("Quenvar"));
        settings.beginGroup(QStringLiteral("Settings"));
        for (const char* key : {"MonitorMismatched", "PrimaryIsFirst", "FileOnNew", "ResizeDraftOnly"})
            settings.setValue(QLatin1String(key), true);
    }
    LoadAllSettings();

    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    auto backend = std::make_shared<StubbornBackend>(sql::GetConnection(), &document);
    ASSERT_TRUE(document.SetBackend(backend));
    EXPECT_TRUE(backend->Images().Matching().GetMonitorMismatched());
    EXPECT_TRUE(backend->Jobs().IsPrimaryImageFirst());
    EXPECT_TRUE(GetResizeDraftOnly());

    ASSERT_TRUE(backend->Jobs().OpenJobReference(QStringLiteral("SQL:Spring:SPRING23"), OpenJobNoColorSpaceCheck));
    EXPECT_TRUE(document.Commands().Execute(ID_FILE_CLOSE));
    EXPECT_FALSE(document.IsJobOpen()) << "FileOnNew skips the back-end's question";
    EXPECT_TRUE(m_reports.Reports().isEmpty());
    document.SetBackend(nullptr);
}

} // namespace

// The export command after its dialog: the name's extension, the options it
// remembers, and the boxes of its failures.
#include "orders/ui/tools/OrdersExportCommand.h"

#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/tests/db/EngineFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both tests run the export over a started engine that holds orders. A failed check in SetUp keeps
// the test's body from running at all.
class ExportCommandDb : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine = std::make_unique<CQuenvar>(connection);
        engine->Start();
        ASSERT_FALSE(engine->IsEmpty());
    }
    std::unique_ptr<CQuenvar> engine;
    QTemporaryDir folder;
};

TEST_F(ExportCommandDb, ANameWithoutExtensionGetsTxtAndTheChoicesAreRemembered) {
    // The export writes its choices to the shared options, so the test keeps a copy and puts the
    // two fields back at the end.
    const COptions saved = GetOptions();
    ScopedReportCapture reports;
    // No folder "new" exists yet, so the export has to create it as well as add ".txt" to "x".
    ASSERT_TRUE(ExportOrdersTo(*engine, folder.filePath("new/x"), true));
    EXPECT_TRUE(QFile::exists(folder.filePath("new/x.txt")));
    ASSERT_TRUE(ExportOrdersTo(*engine, folder.filePath("y.csv"), false));
    EXPECT_TRUE(QFile::exists(folder.filePath("y.csv")));
    // Both values come from the second export: "y.csv" lies directly in the folder, not in "new",
    // and its last argument was false.
    EXPECT_EQ(GetOptions().OrdersExportPath, folder.path());
    EXPECT_FALSE(GetOptions().OrdersExportSemicolon);
    EXPECT_EQ(reports.Count(), 0);
    GetOptions().OrdersExportPath = saved.OrdersExportPath;
    GetOptions().OrdersExportSemicolon = saved.OrdersExportSemicolon;
}

TEST_F(ExportCommandDb, FailuresShowAnErrorBox) {
    ScopedReportCapture reports;
    // A plain file where the folder should be.
    QFile plain(folder.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A file already has the name "plain", so no folder can be made under it and the export has
    // nowhere to write.
    EXPECT_FALSE(ExportOrdersTo(*engine, folder.filePath("plain/orders.txt"), false));
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_TRUE(reports.Reports()[0].text.contains(folder.filePath("plain/orders.txt")));
    EXPECT_EQ(reports.Reports()[0].icon, ReportIcon::Error);

    // Dropping the first report lets the next count stand for the second failure alone.
    reports.Clear();
    // The item must point at a job that does not exist, which a foreign key would refuse, so the
    // checks are off for this one update.
    Exec("SET FOREIGN_KEY_CHECKS=0");
    Exec("UPDATE Subjects SET JobID=9999 WHERE SubjectID=501");
    Exec("SET FOREIGN_KEY_CHECKS=1");
    EXPECT_FALSE(ExportOrdersTo(*engine, folder.filePath("z.txt"), false));
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports()[0].text, "Export aborted because of a problem opening job for order item #17");
}

} // namespace

// The template catalogue of an opened job on the real server: the job's
// template folder (a Paths row) is scanned when the job opens with template
// reloading, the back-end's pack and plate-layout tests find its layouts,
// and closing the job leaves mode Standard.
#include "app/AllSettings.h"
#include "app/tests/db/WorkstationFixture.h"
#include "app/MainFrame.h"
#include "app/Registrations.h"
#include "base/errors/ErrorReport.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "document/TheDocument.h"
#include "document/job/JobOps.h"
#include "base/options/Options.h"
#include "document/schema/JobDatabase.h"
#include "document/schema/JobSchema.h"
#include "document/backend/TheDocumentSQL.h"
#include "templates/DesignKinds.h"
#include "templates/Designs.h"
#include "templates/DesignsReport.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks how a job's templates come and go with the job, using real template files in a temporary
// folder. SetUp stores the folder in a Paths row, attaches a CTheDocumentSQL to the document and
// saves one pack layout and one plate. A test then opens the job with OpenJobReloadTemplates,
// which scans the folder, and asks the document and its CTemplateDesigns for the layouts. Both the
// row and the files must therefore be in place before the job is opened.
class TemplateCatalogueDb : public WorkstationFixture {
protected:
    void SetUp() override {
        WorkstationFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Creating the temporary folder can fail, and its path goes into the database below.
        ASSERT_TRUE(m_templates.isValid());
        ASSERT_TRUE(OpenWorkstationDatabase(m_db.Name()));
        auto connection = sql::GetConnection();
        connection->Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('SPRING23','Spring')");
        // A workstation-wide template folder, taken literally ("@").
        auto path = connection->Prepare("INSERT INTO Paths (Type,Path,Used) VALUES (3,?,0)", 1);
        // Bound as a parameter, so the path needs no quoting whatever characters it holds. Index 0
        // is the single question mark of the statement.
        path->BindValue(0, sql::Value::FromText("@" + m_templates.path()));
        path->Execute();
        m_backend = std::make_shared<CTheDocumentSQL>(connection, &m_document);
        ASSERT_TRUE(m_document.SetBackend(m_backend));

        // One file of each kind, so that the tests can show that a pack is not taken for a plate
        // or the other way round.
        for (const auto& file : {std::make_pair("Classic.plt", DesignKindPackLayout),
                                 std::make_pair("Plate 8x10.qjt", DesignKindPackPlate)}) {
            auto design = NewDesignTemplate(file.second);
            design->SaveFileTo(m_templates.filePath(file.first));
        }
    }

    void TearDown() override {
        // The document lets go first, then the fixture, so the back-end is released while the
        // document it points to still exists and before the base fixture tears down.
        m_document.SetBackend(nullptr);
        m_backend.reset();
        WorkstationFixture::TearDown();
    }

    // Deletes the folder when destroyed. Being declared first among these members it is destroyed
    // last, after the document that read from it.
    QTemporaryDir m_templates;
    testdb::ScratchDatabase m_db{QStringLiteral("catalogue")};
    CTheDocument m_document{std::shared_ptr<CTheDocumentImpl>()};
    std::shared_ptr<CTheDocumentSQL> m_backend;
    ScopedReportCapture m_reports;
};

TEST_F(TemplateCatalogueDb, AJobOpenedWithTemplateReloadingFindsItsLayouts) {
    ASSERT_TRUE(m_document.OpenJobReference("SQL:Spring:SPRING23", OpenJobReloadTemplates | OpenJobNoColorSpaceCheck));
    CTemplateDesigns* designs = CTemplateDesigns::Of(m_document.GetDesigns());
    ASSERT_TRUE(designs);
    EXPECT_EQ(designs->GetFolderMode(), CDesigns::FolderMode::Standard);
    // Names are compared without regard to case and without the file's extension: "CLASSIC" finds
    // Classic.plt and "plate 8x10" finds "Plate 8x10.qjt".
    EXPECT_TRUE(m_document.HasPack("CLASSIC"));
    EXPECT_TRUE(m_document.HasPlateLayout("plate 8x10"));
    // The plate exists, as the line above shows, but must not be offered as a pack.
    EXPECT_FALSE(m_document.HasPack("Plate 8x10"));
    EXPECT_TRUE(designs->Plates().Contains("Plate 8x10"));

    // The Tools menu offers the job's commands while it is open.
    WorkstationFrame frame(m_document);
    QMenu* tools = nullptr;
    for (QAction* menu : frame.menuBar()->actions()) {
        // The menu is found by its text, mnemonic sign included, and not by its position in the
        // bar.
        if (menu->text() == "&Tools")
            tools = menu->menu();
    }
    ASSERT_TRUE(tools);
    m_document.Commands().UpdateActions(); // the idle pass
    QStringList offered;
    for (QAction* action : tools->actions()) {
        // Collects only the enabled items. The comparison below is exact, so an item more, an item
        // less or another order fails.
        if (action->isEnabled())
            offered << action->text();
    }
    EXPECT_EQ(offered, (QStringList{"&Job template report ...", "&Aspect ratios ...", "&Multi-layouts ...",
                                    "View &queue statistics ..."}));

    ASSERT_TRUE(m_document.CloseJob());
    // Closing has to change the mode from Standard, checked after opening, to None.
    EXPECT_EQ(designs->GetFolderMode(), CDesigns::FolderMode::None);
    m_document.Commands().UpdateActions(); // the idle pass
    EXPECT_FALSE(tools->actions().first()->isEnabled());
}

TEST_F(TemplateCatalogueDb, TheReportFolderAndTheLineOptionComeFromTheProfileAndGoBackToIt) {
    {
        // Lives only inside the block, so its changes are written out before LoadAllSettings runs.
        QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                          QStringLiteral("Quenvar"));
        profile.setValue(QStringLiteral("Settings/DesignsReportPath"), QStringLiteral("/reports/spring"));
        profile.setValue(QStringLiteral("Settings/SolidARLines"), 1);
    }
    LoadAllSettings();
    EXPECT_EQ(GetDesignsReportPath(), "/reports/spring");
    EXPECT_TRUE(GetOptions().SolidARLines);

    // Both values now differ from the loaded ones, so finding them in the profile later shows that
    // they were saved.
    SetDesignsReportPath(QStringLiteral("/reports/fall"));
    GetOptions().SolidARLines = false;
    ASSERT_TRUE(m_document.OpenJobReference("SQL:Spring:SPRING23", OpenJobReloadTemplates | OpenJobNoColorSpaceCheck));
    CTemplateDesigns* designs = CTemplateDesigns::Of(m_document.GetDesigns());
    // The layout must be present before saving. Otherwise its absence afterwards would say nothing
    // about the catalogues being emptied.
    ASSERT_TRUE(designs && designs->PackLayouts().Contains("Classic"));
    // Does more than write the profile: it also empties the catalogues, so anything that needs the
    // job's layouts has to come before it.
    SaveAllSettings();
    EXPECT_FALSE(designs->PackLayouts().Contains("Classic")); // the catalogues are emptied at shutdown

    QSettings profile(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                      QStringLiteral("Quenvar"));
    EXPECT_EQ(profile.value(QStringLiteral("Settings/DesignsReportPath")).toString(), "/reports/fall");
    EXPECT_EQ(profile.value(QStringLiteral("Settings/SolidARLines")).toInt(), 0);
    // The options and the report folder are program-wide, so they go back to their defaults here
    // and do not reach the tests that run later.
    GetOptions() = COptions();
    SetDesignsReportPath(QString());
}

} // namespace

// The tools bar as a widget over a started engine on the engine's fixture:
// its first state, what each control asks of the engine (the WHERE text and
// parameters against an engine given the same filters directly), the search
// mode, the job choice and the template lists.
#include "orders/ui/tools/QuenvarToolsDlg.h"

#include "base/ProgramEvents.h"
#include "document/job/shell/FrameTitle.h"
#include "document/job/references/JobSelectDialog.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/tests/db/EngineFixture.h"
#include "imaging/design/Image.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Two engines share one database: the bar drives one, the test calls the other directly. Equal
// WHERE text and parameters then show that a control asks for the right filter, without spelling
// out any SQL in the tests.
class ToolsBarDb : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // These rows must be there before Fresh, since the bar reads its lists from a started
        // engine. They give the printer list its entries 1 (printer 3) and 2 (family 8).
        Exec("INSERT INTO Printers (PrinterID,Name) VALUES (3,'Kiosk')");
        Exec("INSERT INTO PrinterFamilies (PrinterFamilyID,Name) VALUES (8,'Dye sub')");
        SetFrameBaseTitle(&frame, QStringLiteral("Quenvar: engine"));
        Fresh();
    }
    // A new bar over a new engine, and a new reference engine.
    void Fresh() {
        // The bar holds a reference to its engine, so it has to go before the engine is replaced.
        bar.reset();
        // The frame outlives the bars, so a title written by an earlier one is cleared.
        frame.setProperty("windowTitle", QString());
        engine = std::make_unique<CQuenvar>(connection);
        engine->Start();
        bar = std::make_unique<CQuenvarToolsDlg>(*engine, &frame);
        reference = std::make_unique<CQuenvar>(connection);
        reference->Start();
    }
    void TearDown() override {
        // The bar is destroyed while its engine and the database are still there.
        bar.reset();
        // The job dialog's replacement is global and may capture a test's local variables by
        // reference, so it must not outlive the test.
        SetJobSelectDialog(nullptr);
        EngineFixture::TearDown();
    }

    QString Title() const { return frame.property("windowTitle").toString(); }

    // Members are destroyed in reverse order, so the bar declared below goes before the engine and
    // the frame it uses.
    QObject frame;
    std::unique_ptr<CQuenvar> engine;
    std::unique_ptr<CQuenvarToolsDlg> bar;
    std::unique_ptr<CQuenvar> reference; // given the same filters directly
};

TEST_F(ToolsBarDb, StartsOnAllJobsUnprintedAndTheFirstListEntries) {
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsAll)->isChecked());
    EXPECT_TRUE(bar->ViewRadio(CQuenvarToolsDlg::ViewUnprinted)->isChecked());
    EXPECT_EQ(bar->DaysEdit()->text(), "7");
    // The number of days is shown from the start but cannot be edited while the view is
    // "Unprinted".
    EXPECT_FALSE(bar->DaysEdit()->isEnabled());
    // The middle state leaves the notes filter as a fresh engine has it; the checked state sets
    // one, as the table of cases below shows.
    EXPECT_EQ(bar->NotesBox()->checkState(), Qt::PartiallyChecked);
    for (QComboBox* list : {bar->SeasonList(), bar->WorkspaceList(), bar->AccountList()}) {
        EXPECT_EQ(list->currentText(), "*");
        // The three lists belong to the "Filtered" choice and stay disabled under "All".
        EXPECT_FALSE(list->isEnabled());
    }
    EXPECT_EQ(bar->AccountList()->itemText(1), "ACC: Main account");
    EXPECT_EQ(bar->PrinterList()->currentText(), "-");
    // Printers and printer families share one list, with the printers first: "Kiosk" is a printer,
    // "Dye sub" a family.
    EXPECT_EQ(bar->PrinterList()->itemText(1), "Kiosk");
    EXPECT_EQ(bar->PrinterList()->itemText(2), "Dye sub");
    EXPECT_EQ(bar->OfferList()->currentText(), "-");
    EXPECT_EQ(bar->DeliveryList()->currentText(), "-");
    // "-" and "[none]" are different choices: the first sets no delivery filter, the second
    // filters with the special value "\n".
    EXPECT_EQ(bar->DeliveryList()->itemText(1), "[none]");
    EXPECT_FALSE(bar->SearchButton()->isEnabled());
}

// The main window makes its screens before the database opens: a bar over
// an engine not yet started reads nothing and fills its lists on the start.
TEST_F(ToolsBarDb, ABarMadeBeforeTheStartFillsItsListsOnTheStart) {
    bar.reset();
    engine = std::make_unique<CQuenvar>(connection);
    bar = std::make_unique<CQuenvarToolsDlg>(*engine, &frame);
    EXPECT_EQ(bar->AccountList()->count(), 0);
    // Nothing but the start happens between the empty list and the filled one, so the bar has to
    // fill its lists in answer to it.
    engine->Start();
    EXPECT_EQ(bar->AccountList()->itemText(1), "ACC: Main account");
    EXPECT_EQ(bar->PrinterList()->itemText(1), "Kiosk");
}

// Each case pairs an action on the bar with the engine call it should amount to. List positions
// turn into ids on the way: printer entry 2 becomes family 8, and entry 1 becomes printer 3.
TEST_F(ToolsBarDb, EachControlSetsTheEnginesFilters) {
    const struct {
        const char* name;
        std::function<void(CQuenvarToolsDlg&)> act;
        std::function<void(CQuenvar&)> same;
    } cases[] = {
            {"Today's", [](CQuenvarToolsDlg& b) { b.ViewRadio(CQuenvarToolsDlg::ViewToday)->click(); },
             [](CQuenvar& e) { e.ShowToday(); }},
            {"Previous 3 then 14",
             [](CQuenvarToolsDlg& b) {
                 // The radio comes first because the days count for this view. Each text change
                 // takes effect at once, and 14 has to replace 3 rather than add to it.
                 b.ViewRadio(CQuenvarToolsDlg::ViewPrevious)->click();
                 b.DaysEdit()->setText("3");
                 b.DaysEdit()->setText("14");
             },
             [](CQuenvar& e) { e.ShowPreviousDays(14); }},
            {"a printer family", [](CQuenvarToolsDlg& b) { b.PrinterList()->setCurrentIndex(2); },
             [](CQuenvar& e) { e.SetPrinterFilter(0, 8); }},
            {"a printer", [](CQuenvarToolsDlg& b) { b.PrinterList()->setCurrentIndex(1); },
             [](CQuenvar& e) { e.SetPrinterFilter(3, 0); }},
            {"[none] delivery", [](CQuenvarToolsDlg& b) { b.DeliveryList()->setCurrentIndex(1); },
             [](CQuenvar& e) { e.SetDeliveryOptionFilter("\n"); }},
            {"with notes", [](CQuenvarToolsDlg& b) { b.NotesBox()->setCheckState(Qt::Checked); },
             [](CQuenvar& e) { e.SetNotesFilter(256); }},
            {"filtered by account",
             [](CQuenvarToolsDlg& b) {
                 // "Filtered" enables the account list. Season and workspace stay on "*", so they
                 // go to the engine as 0 and the account alone as 40.
                 b.JobsRadio(CQuenvarToolsDlg::JobsFiltered)->click();
                 b.AccountList()->setCurrentIndex(1);
             },
             [](CQuenvar& e) { e.SetJobGroupFilter(0, 0, 40); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New engines for each case keep the filters of earlier cases from adding up.
        Fresh();
        c.act(*bar);
        c.same(*reference);
        const QuenvarWhere shown = engine->BuildWhere();
        const QuenvarWhere expected = reference->BuildWhere();
        EXPECT_EQ(shown.text.toStdString(), expected.text.toStdString());
        // Values are kept apart from the text, so a wrong value, such as 3 days for 14, may show
        // up here alone.
        EXPECT_EQ(shown.parameters, expected.parameters);
    }
    // This looks at the bar left by the last case, which chose "Filtered"; a case added after it
    // would change what is checked.
    EXPECT_TRUE(bar->AccountList()->isEnabled());
}

TEST_F(ToolsBarDb, ASearchHidesTheChoicesAndTodaysBringsThemBack) {
    // One character is too short for a search: the button stays disabled and Return is ignored as
    // well. Two characters, "O5" below, are enough.
    bar->SearchEdit()->setText("O");
    EXPECT_FALSE(bar->SearchButton()->isEnabled());
    QTest::keyClick(bar->SearchEdit(), Qt::Key_Return);
    EXPECT_FALSE(bar->InSearchMode());

    // This gives the search a title to save; it has to come back after the search.
    SetFrameTitle(&frame, "Spring");
    bar->SearchEdit()->setText("O5");
    EXPECT_TRUE(bar->SearchButton()->isEnabled());
    QTest::keyClick(bar->SearchEdit(), Qt::Key_Return);
    ASSERT_TRUE(bar->InSearchMode());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(bar->JobsRadio(i)->isChecked());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(bar->ViewRadio(i)->isChecked());
    EXPECT_EQ(Title(), "Quenvar: engine");
    reference->SetSearch("O5");
    EXPECT_EQ(engine->BuildWhere().parameters, reference->BuildWhere().parameters);

    // Leaving the search restores the saved job choice "All", but the view just clicked wins over
    // the saved "Unprinted".
    bar->ViewRadio(CQuenvarToolsDlg::ViewToday)->click();
    EXPECT_FALSE(bar->InSearchMode());
    EXPECT_EQ(bar->SearchEdit()->text(), "") << "the key searched for goes with the search";
    EXPECT_FALSE(bar->SearchButton()->isEnabled());
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsAll)->isChecked());
    EXPECT_TRUE(bar->ViewRadio(CQuenvarToolsDlg::ViewToday)->isChecked());
    EXPECT_EQ(Title(), "Quenvar: engine - Spring");
    // The reference was searching for "O5" too, so ShowToday has to end the search there as well
    // for the two to match.
    reference->ShowToday();
    EXPECT_EQ(engine->BuildWhere().text, reference->BuildWhere().text);
    EXPECT_EQ(engine->BuildWhere().parameters, reference->BuildWhere().parameters);
}

TEST_F(ToolsBarDb, TheJobChoiceFiltersAndTitlesOnlyWhenAccepted) {
    // The dialog's replacement captures this flag by reference, so one function first cancels and
    // later accepts.
    bool accept = false;
    SetJobSelectDialog([&](const JobSelectRequest& request, JobSelectResult& result) {
        EXPECT_EQ(request.title, "Job orders");
        // The result is filled in even when the dialog is cancelled, so the bar has to go by the
        // return value and not by the job id.
        result.jobId = static_cast<int>(jobId);
        result.name = "Fixture job";
        return accept;
    });
    const QByteArray before = engine->BuildWhere().text;
    bar->JobsRadio(CQuenvarToolsDlg::JobsSpecific)->click(); // cancelled
    // The click itself had checked "Specific", so a cancel must set the radio back as well as
    // leave the filter alone.
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsAll)->isChecked());
    EXPECT_EQ(engine->BuildWhere().text, before);
    // The title is still the empty one from Fresh: a cancelled choice does not even write the base
    // title.
    EXPECT_EQ(Title(), "");

    accept = true;
    bar->OnSpecificJob(); // "Open specific job" (Ctrl+O)
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsSpecific)->isChecked());
    EXPECT_EQ(Title(), "Quenvar: engine - Fixture job");
    reference->SetJobFilter(static_cast<unsigned>(jobId));
    EXPECT_EQ(engine->BuildWhere().text, reference->BuildWhere().text);

    bar->OnAllJobs(); // "Close open job" (Ctrl+Shift+O)
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsAll)->isChecked());
    // Going back to all jobs drops the job's name and leaves the base title, not the empty title
    // from the start.
    EXPECT_EQ(Title(), "Quenvar: engine");
    reference->SetAllJobs();
    EXPECT_EQ(engine->BuildWhere().text, reference->BuildWhere().text);
}

TEST_F(ToolsBarDb, ADesignsChangeRefillsTheTemplateLists) {
    // The engine's template folder gets an item strip after the bar filled
    // its lists.
    QTemporaryDir folder;
    Exec(QByteArray("INSERT INTO Paths (Type,Path,Sequence,Used) VALUES (3,'") + folder.path().toUtf8() + "',1,0)");
    // The new path row has to be in the database before the rescan for the engine to take up the
    // folder, which is still empty.
    engine->RescanDesigns();
    // A new bar fills its lists from that empty folder, so the strip saved below can reach it only
    // through a refill.
    bar = std::make_unique<CQuenvarToolsDlg>(*engine, &frame);
    ASSERT_EQ(bar->ItemStripList()->count(), 0);
    auto design = NewDesignTemplate(DesignKindOrderItemStrip);
    design->Description = QStringLiteral("Strip one");
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = 4;
    size.height = 1;
    design->GetImage(true)->setSize(size);
    design->SaveFileTo(folder.filePath("Strip.tpl"));

    DesignsChange change;
    // The test asks neither the engine nor the bar to look again; firing this program-wide event
    // is what makes the new template appear.
    ProgramEventSource().Fire(change);
    ASSERT_EQ(bar->ItemStripList()->count(), 1);
    EXPECT_EQ(bar->ItemStripList()->itemText(0), "Strip one");
}

} // namespace

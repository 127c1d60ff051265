#include "base/CommandTable.h"
#include "base/errors/CommandFailureExplainer.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"

#include <gtest/gtest.h>

#include <QAction>

#include <memory>
#include <stdexcept>

TEST(CommandTableTest, RulesDecideExecutionAndBoundActions) {
    bool enabled = false;
    int runs = 0;
    auto table = std::make_unique<CommandTable>();
    table->Add(
            32825, [&runs] { ++runs; },
            [&enabled](CommandTable::State& s) {
                s.enabled = enabled;
                s.checked = enabled;
            });
    table->Add(32845, CommandTable::Handler()); // no rule: enabled, does nothing

    QAction action(nullptr);
    action.setCheckable(true);
    table->Bind(32825, &action);
    EXPECT_EQ(action.data().toInt(), 32825);

    table->UpdateActions();
    EXPECT_FALSE(action.isEnabled());
    EXPECT_FALSE(table->Execute(32825));
    enabled = true;
    table->UpdateActions();
    EXPECT_TRUE(action.isEnabled());
    EXPECT_TRUE(action.isChecked());
    action.trigger();
    EXPECT_EQ(runs, 1);

    EXPECT_TRUE(table->Execute(32845));
    EXPECT_FALSE(table->Execute(1)); // unknown id
    EXPECT_FALSE(table->Query(1).enabled);
    EXPECT_EQ(table->Ids(), (QList<int>{32825, 32845}));

    // An action made without a check box gets one once its rule checks it.
    QAction plain(nullptr);
    table->Bind(32825, &plain);
    enabled = false;
    table->UpdateActions();
    EXPECT_FALSE(plain.isChecked());
    enabled = true;
    table->UpdateActions();
    EXPECT_TRUE(plain.isChecked());
    enabled = false;
    table->UpdateActions();
    EXPECT_FALSE(plain.isChecked());

    table.reset();
    action.trigger(); // the table is gone: the action does nothing
    EXPECT_EQ(runs, 1);
}

// An explainer that tells the operator itself replaces the handler's own
// report; one that does not, or that fails, leaves it. The hook runs always.
TEST(CommandTableTest, AFailureExplainedByTheExplainerIsReportedOnce) {
    ScopedReportCapture reports;
    CommandTable table;
    int hooks = 0;
    int explainerRuns = 0;
    bool explains = true;
    table.SetFailureHook([&hooks] { ++hooks; });
    SetCommandFailureExplainer(table, [&] {
        ++explainerRuns;
        try {
            throw;
        } catch (const std::runtime_error& e) {
            if (explains)
                ErrorReporter::Report({QString(), QStringLiteral("explained: ") + e.what(), ReportIcon::Warning});
            return explains;
        }
    });
    table.Add(32910, [] { throw std::runtime_error("row gone"); });
    table.Add(32911, [] {});

    EXPECT_TRUE(table.Execute(32910));
    explains = false;
    EXPECT_TRUE(table.Execute(32910));
    EXPECT_TRUE(table.Execute(32911));
    ASSERT_EQ(reports.Count(), 2);
    EXPECT_EQ(reports.Reports()[0].text, QStringLiteral("explained: row gone"));
    EXPECT_EQ(reports.Reports()[1].text, QStringLiteral("row gone"));
    EXPECT_EQ(explainerRuns, 2);
    EXPECT_EQ(hooks, 2);
}

// A handler's failure never leaves the action's slot: it is reported, then
// the failure hook runs; a rule that throws disables its command.
TEST(CommandTableTest, WhatAHandlerOrARuleThrowsIsContained) {
    ScopedReportCapture reports;
    CommandTable table;
    int hooks = 0;
    table.SetFailureHook([&hooks] { ++hooks; });
    table.Add(32900, [] { throw CMyException(E_FAIL, QStringLiteral("The server has gone away")); });
    table.Add(32901, [] { throw 42L; });
    table.Add(
            32902, [] {}, [](CommandTable::State&) { throw std::runtime_error("rule"); });
    QAction action(nullptr);
    table.Bind(32900, &action);

    action.trigger();
    EXPECT_TRUE(table.Execute(32901));
    ASSERT_EQ(reports.Count(), 2);
    EXPECT_TRUE(reports.Reports()[0].text.contains(QLatin1String("The server has gone away")));
    EXPECT_FALSE(reports.Reports()[1].text.isEmpty());
    EXPECT_EQ(hooks, 2);

    EXPECT_FALSE(table.Query(32902).enabled);
    EXPECT_FALSE(table.Execute(32902));

    table.Remove(32900);
    action.trigger(); // bound no more
    EXPECT_EQ(reports.Count(), 2);
    EXPECT_FALSE(table.Contains(32900));
}

// A screen covers the table's own entry while it is shown; the entry and
// the bound action come back when it is hidden, and an id the table did not
// have before leaves with the screen.
TEST(CommandTableTest, CoverKeepsTheCoveredEntryAndTheBoundActions) {
    CommandTable table;
    QStringList runs;
    table.Add(
            33003, [&runs] { runs << "document"; }, [](CommandTable::State& s) { s.enabled = false; });
    QAction action(nullptr);
    table.Bind(33003, &action);

    table.Cover(33003, [&runs] { runs << "screen"; });
    table.Cover(35404, [&runs] { runs << "refresh"; });
    table.UpdateActions();
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_TRUE(table.Execute(35404));

    table.Uncover(33003);
    table.Uncover(35404);
    table.Uncover(35404); // nothing left to put back
    table.UpdateActions();
    EXPECT_FALSE(action.isEnabled());
    EXPECT_FALSE(table.Contains(35404));
    EXPECT_TRUE(table.Contains(33003));
    EXPECT_EQ(runs, QStringList({"screen", "refresh"}));
}

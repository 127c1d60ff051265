#include "base/CommandTable.h"

#include <gtest/gtest.h>

#include <QAction>

#include <memory>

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

    table.reset();
    action.trigger(); // the table is gone: the action does nothing
    EXPECT_EQ(runs, 1);
}

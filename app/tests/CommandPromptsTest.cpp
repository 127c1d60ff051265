// Every command shows the prompt of its id from the string table: the
// status-bar text while the pointer rests on its menu item or button, and
// the tool tip of its button. The table is written out here from the string
// table, apart from the program's own (base/CommandPrompts.cpp), and read
// back from every action of every screen: the main window's menus and keys,
// the Orders screen's toolbar, the designer's menus and toolbars.
#include "app/MainFrame.h"
#include "app/ScreenFactories.h"
#include "app/Startup.h"
#include "app/ui/StandInScreens.h"
#include "base/CommandPrompts.h"
#include "document/TheDocument.h"

#include <QAction>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

struct Expected {
    const char* statusText;
    const char* toolTip;
};

const std::map<int, Expected> kStringTable = {
        // The job document's commands.
        {57600, {"Create a new job", "New"}},
        {57601, {"Open an existing job", "Open"}},
        {57602, {"Close the current job/file", "Close"}},
        {57603, {"Save the file", "Save"}},
        {57604, {"Save the file with a new name", "Save As"}},
        {32821, {"Close the current file and compact it", "Close/Compact"}},
        {32845, {"Delete this file", "Delete File"}},
        {32839, {"Create a new SQL job", "New SQL"}},
        {32840, {"Open a SQL job", "Open SQL"}},
        {33100, {"Form queue from imported text file", "Import Queue File"}},
        {33116, {"View queue statistics", "Queue Statistics"}},
        {35401, {"Lookup image", "Lookup Image"}},
        // The Orders screen's.
        {35406, {"Export downloaded orders to file", "Export Orders"}},
        {33003, {"Edit image with editing program", "Edit image"}},
        {34923, {"Retouching commpleted for this order/component", "Retouching completed"}},
        {34924, {"Read order noyes/component", "Read notes"}},
        {32848, {"Remove selected order(s)", "Remove order"}},
        {32849, {"Resend digital email for selected order(s)", "Resend digital email"}},
        // Print and Background printing have no string; their toolbar
        // buttons, which carry no text, are named by a tip.
        {32822, {"", "Print"}},
        {32847, {"", "Background printing"}},
        // The designer's.
        {33660, {"Add an area for another page", ""}},
        {33619,
         {"Set different versions depending on the orientation of the source image", "Different Orientation Versions"}},
        {33620,
         {"Discard the different versions depending on the orientation of the source image",
          "Same Orientation Version"}},
        {33621, {"Open the version used for horizontal source images", "Horizontal Version"}},
        {33622, {"Open the version used for vertical source images", "Vertical Version"}},
        {33658, {"Open the normal version used for printing", "Printable Version"}},
        {34901, {"Make a version for displaying in print queue", "Make Preview Version"}},
        {34902, {"Discard version displayed in print queue", "Discard Preview Version"}},
        {34903, {"Open the version displayed in print queue", "Printable Version"}},
        {34905, {"Make a version for displaying to customers", "Make Customer Version"}},
        {34906, {"Discard version displayed to customers", "Discard Customer Version"}},
        {34907, {"Open the version displayed to customers", "Customer Version"}},
        {34909, {"Make a version for displaying to customers when customizing", "Make Customize Version"}},
        {34910, {"Discard version displayed to customers when customizing", "Discard Customize Version"}},
        {34911, {"Open the version displayed to customers when customizing", "Customize Version"}},
        {34720, {"Set effect(s) for the selected object(s)", "Set Effects"}},
        {34721, {"Copy effects from the selected object", "Copy Effects"}},
        {34722, {"Paste effects into the selected object(s)", "Paste Effects"}},
        {33636, {"Edit object attributes", "Object Attributes"}},
        {33633, {"Set mask for selected object", "Set Mask"}},
};

// The commands of the table that no menu item, button or key of the program
// carries (the document answers them when they are sent).
const std::set<int> kNotOffered = {57603, 57604, 32821, 32839, 32840, 33100, 33116, 35401};

Expected ExpectedFor(int id) {
    const auto found = kStringTable.find(id);
    return found == kStringTable.end() ? Expected{"", ""} : found->second;
}

TEST(CommandPromptsTest, ThePromptTableIsTheStringTable) {
    std::set<int> ids;
    for (const auto& entry : kStringTable)
        ids.insert(entry.first);
    for (int id : CommandsWithPrompts())
        ids.insert(id);
    for (int id : ids) {
        const CommandPrompt prompt = PromptOf(id);
        const Expected expected = ExpectedFor(id);
        EXPECT_EQ(prompt.statusText.toStdString(), expected.statusText) << id;
        EXPECT_EQ(prompt.toolTip.toStdString(), expected.toolTip) << id;
    }
}

class CommandPromptsOnScreensTest : public ::testing::Test {
protected:
    void SetUp() override { StartupServices().RegisterFactories(); }
    void TearDown() override { TheScreenFactories() = StandInScreenFactories(); }
};

TEST_F(CommandPromptsOnScreensTest, EveryActionOfEveryScreenShowsThePromptOfItsId) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame window(document);
    std::set<int> seen;
    for (int screen : {ScreenOrders, ScreenDelivery, ScreenDesigner}) {
        ASSERT_TRUE(window.ShowScreen(screen)) << screen;
        for (QAction* action : window.findChildren<QAction*>()) {
            bool isId = false;
            const int id = action->data().toInt(&isId);
            if (!isId || id <= 0)
                continue;
            seen.insert(id);
            const Expected expected = ExpectedFor(id);
            EXPECT_EQ(action->statusTip().toStdString(), expected.statusText) << "screen " << screen << ", " << id;
            if (*expected.toolTip) {
                EXPECT_EQ(action->toolTip().toStdString(), expected.toolTip) << "screen " << screen << ", " << id;
            }
        }
    }
    for (const auto& entry : kStringTable)
        if (!kNotOffered.count(entry.first)) {
            EXPECT_EQ(seen.count(entry.first), 1u) << entry.first << " is on no menu, button or key";
        }
}

} // namespace

// The designer's menu reaches every command the view and the frame answer,
// also those no toolbar carries.
#include "app/DesignerMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

TEST(DesignerMenuTest, ListsTheCommandsWithoutButtons) {
    std::set<int> ids;
    for (const ScreenMenu& menu : DesignerMenus())
        for (const ScreenMenuItem& item : menu.items)
            ids.insert(item.id);
    std::vector<int> wanted = {33656, 33660, 33658, 33632, 34720, 34721, 34722};
    for (int id = 34901; id <= 34912; ++id)
        wanted.push_back(id);
    for (int id : wanted)
        EXPECT_EQ(ids.count(id), 1u) << id;
}

// The orientation commands have a popup of their own, "&Orientation".
TEST(DesignerMenuTest, TheOrientationCommandsHaveTheirOwnPopup) {
    const std::vector<std::pair<int, std::string>> wanted = {
            {33619, "Set &different versions depending on orientation"},
            {33620, "Set &same version regardless of orientation"},
            {33621, "&Horizontal version"},
            {33622, "&Vertical version"}};
    std::vector<std::pair<int, std::string>> found;
    for (const ScreenMenu& menu : DesignerMenus())
        if (std::string(menu.title) == "&Orientation")
            for (const ScreenMenuItem& item : menu.items)
                found.emplace_back(item.id, item.text);
    EXPECT_EQ(found, wanted);
}

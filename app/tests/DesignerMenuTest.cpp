// The designer's menu reaches every command the view and the frame answer,
// also those no toolbar carries.
#include "app/DesignerMenu.h"

#include <gtest/gtest.h>

#include <set>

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

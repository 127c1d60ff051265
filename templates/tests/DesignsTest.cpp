#include "templates/Designs.h"

#include <gtest/gtest.h>

TEST(Designs, FolderModeFollowsStandardAndClear) {
    RegisterTemplateCatalogue();
    std::unique_ptr<CDesigns> designs = CDesigns::Create();
    ASSERT_TRUE(designs);
    EXPECT_NE(designs->GetPacks(), nullptr);
    EXPECT_EQ(designs->GetFolderMode(), CDesigns::FolderMode::None);
    designs->UseStandardFolders();
    EXPECT_EQ(designs->GetFolderMode(), CDesigns::FolderMode::Standard);
    designs->ClearFolders();
    EXPECT_EQ(designs->GetFolderMode(), CDesigns::FolderMode::None);
    EXPECT_TRUE(designs->Folders().isEmpty());
}

#include "platform/ComError.h"
#include "templates/layouts/CompoundLayoutDesign.h"
#include "templates/DesignKinds.h"
#include "templates/layouts/MultiLayoutDesign.h"

#include <gtest/gtest.h>

namespace {

TEST(DesignFactory, MakesOneClassPerKindCode) {
    for (int kind = -2; kind <= 14; ++kind) {
        std::unique_ptr<CDesignTemplate> design = CreateDesignTemplate(kind);
        if (kind < 0 || kind == 3 || kind > 13) {
            EXPECT_EQ(design, nullptr) << kind;
            continue;
        }
        ASSERT_NE(design, nullptr) << kind;
        EXPECT_EQ(design->GetKind(), kind);
        EXPECT_FALSE(design->IsFileOpen());
        EXPECT_TRUE(design->IsEditable());
        EXPECT_FALSE(design->HasVersion(VersionDefault));
        EXPECT_TRUE(design->GetCutMarks().IsEmpty());
    }
    EXPECT_NE(dynamic_cast<CDesignOrderHeader*>(CreateDesignTemplate(12).get()), nullptr);
    EXPECT_NE(dynamic_cast<CDesignCompositePage*>(CreateDesignTemplate(5).get()), nullptr);
}

TEST(DesignFactory, KindAnswersFollowTheTable) {
    struct Row {
        int kind;
        int b, c;
        bool d, e, f, g, h, i, j, k;
    };
    const Row rows[] = {
            {0, 0, 1, false, true, true, false, false, true, true, true},
            {1, 1, 0, true, false, true, true, false, false, false, false},
            {2, 0, 0, true, false, true, true, false, false, false, false},
            {4, 0, 0, false, true, true, true, false, false, false, false},
            {5, 0, 0, false, true, true, true, false, false, false, false},
            {6, 1, 0, true, false, true, false, false, false, false, false},
            {7, 1, 0, true, false, true, false, false, false, false, false},
            {8, 0, 1, false, true, true, false, false, false, false, false},
            {9, 0, 1, false, true, false, false, false, false, false, false},
            {10, 0, 0, false, true, false, false, false, false, false, false},
            {11, 0, 1, false, true, true, false, false, false, false, false},
            {12, 0, 1, false, true, true, false, false, false, false, false},
            {13, 1, 0, false, false, true, true, true, false, false, true},
    };
    for (const Row& row : rows) {
        auto d = CreateDesignTemplate(row.kind);
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(d->ExcludesBarcodes(), row.b);
        EXPECT_EQ(d->FormFlagA(), row.c);
        EXPECT_EQ(d->FormFlagB(), row.d);
        EXPECT_EQ(d->HasCutMarks(), row.e);
        EXPECT_EQ(d->AllowsImageHoles(), row.f);
        EXPECT_EQ(d->AllowsOrientationVersions(), row.g);
        EXPECT_EQ(d->ResizesBothOrientations(), row.h);
        EXPECT_EQ(d->AllowsPreviewVersion(), row.i);
        EXPECT_EQ(d->AllowsCustomerVersion(), row.j);
        EXPECT_EQ(d->AllowsCustomizeVersion(), row.k);
        EXPECT_FALSE(d->FormFlagD());
        EXPECT_FALSE(d->FormFlagE());
        EXPECT_FALSE(d->IsMultiLayout());
        EXPECT_TRUE(d->CanResizePage());
    }
}

TEST(DesignFactory, VersionNamesAndCompositePageNames) {
    auto strip = CreateDesignTemplate(DesignKindOrderItemStrip);
    EXPECT_EQ(strip->GetVersionName(0), "Default");
    EXPECT_EQ(strip->GetHorizontalVersionName(1), "Preview-Horizontal");
    EXPECT_EQ(strip->GetVerticalVersionName(2), "Customer-Vertical");
    EXPECT_EQ(strip->GetVersionName(3), "Customize");
    EXPECT_TRUE(strip->GetVersionName(4).isNull());
    EXPECT_TRUE(strip->GetVersionName(-1).isNull());

    auto page = NewDesignTemplate(DesignKindCompositePage);
    EXPECT_EQ(page->GetHorizontalVersionName(0), "Rotated");
    EXPECT_EQ(page->GetVerticalVersionName(0), "NonRotated");
    for (int purpose = 1; purpose <= 3; ++purpose)
        EXPECT_TRUE(page->GetVersionName(purpose).isNull());
    // A name that cannot exist gives no image and no error.
    EXPECT_EQ(page->GetVersionImage(VersionCustomer, false), nullptr);
    EXPECT_NE(page->GetVersionImage(VersionDefault, false), nullptr);
}

TEST(DesignFactory, DesignsThatAreNotTemplatesHaveOnlyADefaultVersion) {
    CDesignCompoundLayout layout;
    EXPECT_TRUE(layout.HasVersion(VersionDefault));
    EXPECT_FALSE(layout.HasVersion(VersionPreview));
    EXPECT_FALSE(layout.IsOriented());
    EXPECT_FALSE(layout.IsVersionOriented(VersionCustomer));
    EXPECT_THROW(layout.GetHorizontalImage(false), ComError);
    EXPECT_THROW(layout.GetVerticalVersionImage(VersionDefault, false), ComError);
    EXPECT_TRUE(layout.ChooseLayout({{600, 800}}, {800, 600}).layout.isEmpty());

    auto design = NewDesignTemplate(DesignKindPackLayout);
    EXPECT_FALSE(design->IsVersionOriented(VersionPreview));
}

// The compound layout and the multi-layout are designs without versions of
// their own: every version operation leaves them as they are, and the base
// answers hold.
TEST(DesignFactory, LayoutsAnswerTheVersionOperationsOfTheBase) {
    CDesignCompoundLayout compound;
    CDesignMultiLayout multi;
    for (CDesign* layout : std::initializer_list<CDesign*>{&compound, &multi}) {
        SCOPED_TRACE(layout->GetKind());
        for (void (CDesign::*operation)() :
             {&CDesign::AddPreviewVersion, &CDesign::AddCustomerVersion, &CDesign::AddCustomizeVersion,
              &CDesign::RemovePreviewVersion, &CDesign::RemoveCustomerVersion, &CDesign::RemoveCustomizeVersion})
            (layout->*operation)();
        layout->SplitVersion(VersionDefault, true);
        layout->JoinVersionFromHorizontal(VersionDefault);
        layout->JoinVersionFromVertical(VersionDefault);
        EXPECT_TRUE(layout->HasVersion(VersionDefault));
        for (int purpose : {int(VersionPreview), int(VersionCustomer), int(VersionCustomize)})
            EXPECT_FALSE(layout->HasVersion(purpose)) << purpose;
        EXPECT_FALSE(layout->IsOriented());
        EXPECT_FALSE(layout->AllowsPreviewVersion() || layout->AllowsCustomerVersion() ||
                     layout->AllowsCustomizeVersion());
        EXPECT_TRUE(layout->AllowsImageHoles());
        EXPECT_FALSE(layout->AllowsOrientationVersions() || layout->FormFlagD() || layout->ResizesBothOrientations());
        EXPECT_EQ(layout->GetZeroRect(), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
        EXPECT_TRUE(layout->GetEmptyList().isEmpty());
        EXPECT_EQ(layout->IsMultiLayout(), layout == &multi);
    }
}

} // namespace

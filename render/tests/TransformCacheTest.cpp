// Colour transforms: a device keeps the ones it took, and the devices of one
// thread share one transform per profiles' bytes and intent, so a run of
// pages makes it once; another thread makes its own.
#include "render/colour/ColorSpace.h"
#include "render/colour/TransformCache.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A new profile object for every device, as each page's device reads the
// output profile again.
ColorProfile::ProfilePtr outputProfile() {
    return std::make_shared<ColorProfile::Profile>(GetWorkingSpace(kWorkingSpaceSrgb)->ProfileBytes(),
                                                   QStringLiteral("output"));
}

TEST(TransformCache, DevicesOfOneThreadShareATransformOfTheSameProfilesAndIntent) {
    const ColorSpacePtr adobe = GetWorkingSpace(kWorkingSpaceAdobeRgb);
    TransformCache firstPage, secondPage;
    const auto first = firstPage.Get(adobe, outputProfile(), nullptr, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(secondPage.Get(adobe, outputProfile(), nullptr, 0), first);
    EXPECT_EQ(secondPage.TransformsMade(), 1);

    const struct {
        ColorSpacePtr source;
        int intent;
        bool proof;
    } others[] = {
            {adobe, 1, false},                              // another intent
            {GetWorkingSpace(kWorkingSpaceSrgb), 0, false}, // another source
            {adobe, 0, true},                               // shown through a proof profile
    };
    for (const auto& other : others) {
        TransformCache page;
        EXPECT_NE(page.Get(other.source, outputProfile(), other.proof ? outputProfile() : nullptr, other.intent), first)
                << other.intent << other.proof;
    }

    std::shared_ptr<const pmvImage::ColourTransform> elsewhere;
    std::thread([&] { elsewhere = TransformCache().Get(adobe, outputProfile(), nullptr, 0); }).join();
    ASSERT_TRUE(elsewhere);
    EXPECT_NE(elsewhere, first) << "a transform stays with its thread";
}

} // namespace

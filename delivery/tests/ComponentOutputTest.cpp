// The size a component's picture is made at: the resolution, box and image
// rules, and the outputs that would give an empty picture refused.
#include "base/errors/Exception.h"
#include "delivery/ComponentOutput.h"

#include <gtest/gtest.h>

namespace {

// The unit is set beside the numbers because a plan reads the page size with its unit: the box
// case below converts this value to millimetres and still expects the same pixels.
pmvImage::MeasuredSize Inches(double width, double height) {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = width;
    size.height = height;
    return size;
}

// Product 4 with resolution 0, so the specialize text alone decides between box, image and
// refusal. The cases that need another product or a resolution spell out their row instead.
ComponentOutputRow Image(const char* specialize) {
    return {true, 4, QString::fromUtf8(specialize), 0};
}

// Turns a refusal into text that can be compared. A call that doesn't throw gives a null string,
// which equals none of the expected messages, so a missing refusal fails the test. Exceptions of
// other types aren't caught here and fail it through gtest.
QString OutputFailure(const std::function<void()>& call) {
    try {
        call();
    } catch (const CMyException& e) {
        return e.GetText();
    }
    return QString();
}

// Product 1 ignores its size text and keeps -1 x -1 with the row's resolution, while product 4
// reads the text. Two positive numbers make a box, blanks around them allowed. A third number
// leaves -1 x -1, and a negative width is kept as it is; both fall under the resolution rule with
// resolution 0, which the plan refuses later. A word reads as 0, and a missing or unclosed size
// element gives 0 x 0, which selects the image rule.
TEST(ComponentOutputTest, TheProductDecidesTheRule) {
    const struct {
        ComponentOutputRow row;
        int width, height, resolution;
        ComponentRule rule;
    } cases[] = {
            {{true, 1, "<size>800:600</size>", 300}, -1, -1, 300, ComponentRule::Resolution},
            {{true, 0, "", 150}, -1, -1, 150, ComponentRule::Resolution}, // no product
            {{}, -1, -1, 0, ComponentRule::Resolution},                   // no component row
            {Image("<size> 800 : 600 </size>"), 800, 600, 0, ComponentRule::Box},
            {Image("<size>800:600:1</size>"), -1, -1, 0, ComponentRule::Resolution},
            {Image("<size>-800:600</size>"), -800, 600, 0, ComponentRule::Resolution},
            {Image("<size>wide:600</size>"), 0, 600, 0, ComponentRule::Image},
            {Image(""), 0, 0, 0, ComponentRule::Image},
            {Image("<resize>800:600</resize>"), 0, 0, 0, ComponentRule::Image},
            {Image("<size>800:600"), 0, 0, 0, ComponentRule::Image},
    };
    for (const auto& c : cases) {
        const ComponentOutput output = DecideComponentOutput(c.row);
        EXPECT_EQ(output.width, c.width) << c.row.specialize.toStdString();
        EXPECT_EQ(output.height, c.height) << c.row.specialize.toStdString();
        EXPECT_EQ(output.resolution, c.resolution) << c.row.specialize.toStdString();
        EXPECT_EQ(RuleOf(output), c.rule) << c.row.specialize.toStdString();
    }
}

TEST(ComponentOutputTest, ThePlanGivesPixelsResolutionAndFrame) {
    // Throws when asked, so the resolution and box plans also prove that they never ask for the
    // picture's size.
    const auto noImage = []() -> QSize { throw CMyException(E_FAIL, QStringLiteral("Missing image.")); };
    // 300 dpi on 5 x 7 in.
    const ComponentBitmapPlan byResolution =
            PlanComponentBitmap(5, DecideComponentOutput({true, 1, "", 300}), Inches(5, 7), noImage);
    EXPECT_EQ(byResolution.width, 1500);
    EXPECT_EQ(byResolution.height, 2100);
    EXPECT_EQ(byResolution.resolution, 300);
    EXPECT_DOUBLE_EQ(byResolution.frame.width, 5.0);
    EXPECT_EQ(byResolution.frame.units, pmvImage::UnitsInch);
    // A box of 800 x 600 on 10 x 8 in; the page's size in millimetres counts the same.
    const ComponentBitmapPlan byBox =
            PlanComponentBitmap(5, DecideComponentOutput(Image("<size>800:600</size>")),
                                Inches(10, 8).ConvertUnits(pmvImage::UnitsMillimetre), noImage);
    // The smaller scale wins: 800 / 10 = 80 and 600 / 8 = 75 pixels per inch, so 75 gives 750 x
    // 600.
    EXPECT_EQ(byBox.width, 750);
    EXPECT_EQ(byBox.height, 600);
    EXPECT_EQ(byBox.resolution, 0);
    // Compared with a tolerance, since the width has gone from inches to millimetres and back in
    // floating point.
    EXPECT_NEAR(byBox.frame.width, 10.0, 1e-9);
    // The picture's own pixels make the box.
    const ComponentBitmapPlan byImage =
            PlanComponentBitmap(5, DecideComponentOutput(Image("")), Inches(4, 6), [] { return QSize(3000, 3000); });
    // 3000 / 4 = 750 and 3000 / 6 = 500 pixels per inch; 500 gives 2000 x 3000.
    EXPECT_EQ(byImage.width, 2000);
    EXPECT_EQ(byImage.height, 3000);
    // A failure to read the picture leaves the plan with its own text, not replaced by a message
    // about the size.
    EXPECT_EQ(OutputFailure([&] { PlanComponentBitmap(5, DecideComponentOutput(Image("")), Inches(4, 6), noImage); }),
              "Missing image.");
}

// The message quotes the size text when there is one and otherwise says that both size and
// resolution are absent. In the last case the scale is 1 / 6, so the width 4 / 6 = 0.67 drops to
// 0: a valid box can still leave no pixels on a narrow page.
TEST(ComponentOutputTest, AnOutputWithoutPixelsFailsNamingComponentAndSize) {
    const auto noImage = []() -> QSize { return QSize(); };
    const struct {
        ComponentOutputRow row;
        const char* failure;
    } cases[] = {
            {Image("<size>-800:600</size>"), "Component 9 has a size that cannot be used: \"-800:600\"."},
            {Image("<size>800x600</size>"), "Component 9 has a size that cannot be used: \"800x600\"."},
            {{true, 1, "", 0}, "Component 9 has neither a size nor a resolution."},
            {{}, "Component 9 has neither a size nor a resolution."},
            {Image("<size>1:1</size>"), "Component 9 has a size that cannot be used: \"1:1\"."}, // fits to 0 x 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutputFailure([&] { PlanComponentBitmap(9, DecideComponentOutput(c.row), Inches(4, 6), noImage); }),
                  c.failure)
                << c.row.specialize.toStdString();
}

} // namespace

// The labeled holder's label and colour treatment, read from and written to
// holders made directly.
#include "designer/objects/LabeledHolderSettings.h"
#include "imaging/design/Holders.h"

#include <gtest/gtest.h>

namespace {

using designer::HoleTreatment;

// Reads each kind of filter back into the dialog's whole numbers. Fields the filter does not have
// keep their defaults, which is why cross processing still reports a hue of 30.
TEST(LabeledHolderSettings, FiltersReadAsTheDialogShowsThem) {
    struct Case {
        const char* name;
        std::shared_ptr<pmvImage::Filter> filter;
        HoleTreatment kind;
        int hue, intensity, contrast, saturation;
    };
    auto sepia = pmvImage::SepiaFilter::make();
    // Stored as a signed 16-bit value; read as unsigned it would come out as 65516 instead of -20.
    sepia->setProperty(pmvImage::SepiaHue, std::int16_t(-20));
    // A density above 1 reads as (2.0 - 1) x 20 = 20, and a contrast as 0.2 x 50 = 10.
    sepia->setProperty(pmvImage::SepiaDensity, 2.0);
    sepia->setProperty(pmvImage::SepiaContrast, 0.2);
    auto cross = pmvImage::CrossProcessFilter::make();
    // Saturation and contrast share the factor 50: 0.8 gives 40 and -0.4 gives -20. The density of
    // 0.5 lies below the neutral 1 and reads as -40.
    cross->setProperty(pmvImage::CrossProcessSaturation, 0.8);
    cross->setProperty(pmvImage::CrossProcessContrast, -0.4);
    cross->setProperty(pmvImage::CrossProcessDensity, 0.5);
    const Case cases[] = {
            {"no filter", nullptr, HoleTreatment::None, 30, 0, 0, 0},
            {"sepia, hue sign-extended", sepia, HoleTreatment::Sepia, -20, 20, 10, 0},
            {"cross processing", cross, HoleTreatment::CrossProcess, 30, -40, -20, 40},
    };
    for (const Case& c : cases) {
        auto holder = pmvImage::LabeledHolder::make();
        holder->setLabel(QStringLiteral("@folder"));
        holder->setFilter(c.filter);
        const auto s = designer::ReadLabeledHolderSettings(*holder);
        EXPECT_EQ(s.label, QStringLiteral("@folder")) << c.name;
        EXPECT_EQ(s.treatment.kind, c.kind) << c.name;
        EXPECT_EQ(s.treatment.hue, c.hue) << c.name;
        EXPECT_EQ(s.treatment.intensity, c.intensity) << c.name;
        EXPECT_EQ(s.treatment.contrast, c.contrast) << c.name;
        EXPECT_EQ(s.treatment.saturation, c.saturation) << c.name;
    }
}

TEST(LabeledHolderSettings, WritingClampsReducesTheHueAndReplacesTheFilter) {
    auto holder = pmvImage::LabeledHolder::make();
    const auto old = pmvImage::SepiaFilter::make();
    holder->setFilter(old);

    designer::LabeledHolderSettings s;
    s.label = QStringLiteral("@subject");
    // Both numbers are out of range and are clamped before the conversion: intensity 55 to 40,
    // giving 1 + 40 / 20 = 3.0, and contrast 30 to 20, giving 20 / 50 = 0.4. Unclamped they would
    // give 3.75 and 0.6.
    s.treatment = {HoleTreatment::BlackWhite, 30, 55, 30, 0};
    designer::WriteLabeledHolderSettings(s, *holder);
    EXPECT_EQ(holder->label(), QStringLiteral("@subject"));
    // One label in the settings goes to both labels of the holder, so they cannot drift apart
    // through this function.
    EXPECT_EQ(holder->secondLabel(), QStringLiteral("@subject"));
    ASSERT_TRUE(dynamic_cast<pmvImage::BlackWhiteFilter*>(holder->filter().get()));
    EXPECT_FLOAT_EQ(float(holder->filter()->property(pmvImage::BlackWhiteDensity)), 3.0f);
    EXPECT_FLOAT_EQ(float(holder->filter()->property(pmvImage::BlackWhiteContrast)), 0.4f);

    // A hue is reduced by full turns, not clamped: 400 - 360 = 40.
    s.treatment = {HoleTreatment::Sepia, 400, 0, 0, 0};
    designer::WriteLabeledHolderSettings(s, *holder);
    const auto* sepia = dynamic_cast<pmvImage::SepiaFilter*>(holder->filter().get());
    ASSERT_TRUE(sepia);
    // The comparison is meaningful because `old` still owns the first filter, so its address
    // cannot have been given to the new one.
    EXPECT_NE(sepia, old.get()) << "a new filter, not the old one changed";
    EXPECT_EQ(int(sepia->property(pmvImage::SepiaHue)), 40);

    s.treatment.kind = HoleTreatment::None;
    designer::WriteLabeledHolderSettings(s, *holder);
    EXPECT_FALSE(holder->filter());
}

} // namespace

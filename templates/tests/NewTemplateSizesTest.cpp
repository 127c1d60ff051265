/*
 * Checks how new template sizes are read from settings texts of the form "units width height",
 * defaulted, and written back. The set, load and save calls work on sizes kept outside the test,
 * so their order matters.
 */
#include "templates/DesignHeader.h"
#include "templates/layouts/NewTemplateSizes.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(NewTemplateSizes, SettingsTextsInTheCLocale) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("q.ini"), QSettings::IniFormat);
    struct Case {
        const char* text; // for kind 11, whose default is 3, 8 x 2
        std::int32_t units;
        double width;
    };
    // Extra spaces and trailing words are accepted. Units 0 or 1, a decimal comma or a missing
    // height give the whole fallback, 3 and 8.
    const Case cases[] = {
            {"4 203.2 50.8", 4, 203.2}, {" 3  8.5 2 extra", 3, 8.5}, {"0 1 1", 3, 8.0},
            {"1 30 10", 3, 8.0},        {"3 8,5 2", 3, 8.0},         {"3 8.5", 3, 8.0},
    };
    pmvImage::MeasuredSize fallback;
    fallback.units = pmvImage::UnitsInch;
    fallback.width = 8;
    fallback.height = 2;
    for (const Case& c : cases) {
        settings.setValue("Design/Size11", QString::fromLatin1(c.text));
        const pmvImage::MeasuredSize size = ReadNewTemplateSize(settings, DesignKindOrderItemStrip, fallback);
        EXPECT_EQ(size.units, c.units) << c.text;
        EXPECT_DOUBLE_EQ(size.width, c.width) << c.text;
    }

    // With the group gone, loading leaves the defaults: 8 inches are 203.2 mm.
    settings.remove("Design");
    LoadExtraSizes(settings);
    EXPECT_EQ(GetNewTemplateSize(DesignKindPackage, true).units, pmvImage::UnitsAbstract);
    EXPECT_DOUBLE_EQ(GetNewTemplateSize(DesignKindOrderHeader, true).width, 8 * 25.4);

    const QLocale saved;
    // German writes 203,5, yet the saved text must keep the point.
    QLocale::setDefault(QLocale(QLocale::German));
    pmvImage::MeasuredSize strip;
    strip.units = pmvImage::UnitsMillimetre;
    strip.width = 203.5;
    strip.height = 50.25;
    SetNewTemplateSize(DesignKindOrderItemStrip, strip);
    SaveExtraSizes(settings);
    QLocale::setDefault(saved);
    EXPECT_EQ(settings.value("Design/Size11").toString(), "4 203.5 50.25");
    EXPECT_EQ(settings.value("Design/Size13").toString(), "1 30 10");
}

} // namespace

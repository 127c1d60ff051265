/*
 * Round-trips a template's header fields through ReadTemplateHeader and WriteTemplateHeader,
 * checking that a write returns true and marks the template modified just when a field differs.
 */
#include "designer/objects/TemplateHeaderEdit.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"

#include <gtest/gtest.h>

using namespace designer;

TEST(TemplateHeaderEdit, AChangeMarksTheTemplateModifiedAndAnUnchangedWriteDoesNot) {
    auto design = CreateDesignTemplate(DesignKindOrderHeader);
    ASSERT_TRUE(design);
    design->Description = QStringLiteral("Header");
    design->Key = QStringLiteral("H1");
    TemplateHeaderFields fields = ReadTemplateHeader(*design);
    EXPECT_FALSE(WriteTemplateHeader(fields, *design));
    EXPECT_FALSE(design->IsModified());

    // Default-constructed fields carry an empty description and key, so this one write has to
    // clear both texts as well as set the component flag.
    fields = TemplateHeaderFields{};
    fields.component = true;
    EXPECT_TRUE(WriteTemplateHeader(fields, *design));
    EXPECT_TRUE(design->IsModified());
    EXPECT_TRUE(design->Description.isEmpty());
    EXPECT_TRUE(design->Key.isEmpty());
    EXPECT_TRUE(design->IsComponent());
    EXPECT_EQ(ReadTemplateHeader(*design), fields);
}

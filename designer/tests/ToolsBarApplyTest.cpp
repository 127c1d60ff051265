// Apply of the tools bar on a real template: the object frame in one
// batch of design events, and the page size a new template remembers.
#include "designer/ToolsBarApply.h"
#include "imaging/design/BarcodesFills.h"
#include "templates/DesignHeader.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/layouts/NewTemplateSizes.h"

#include <gtest/gtest.h>

namespace {

// Writes one word for each start or end of a batch, so comparing the log checks their order and
// their number at once. Other events leave no trace.
class BatchEvents : public EventSink {
public:
    long OnEvent(EventSource*, Event* event) override {
        if (EventIs<DesignMultipleBegin>(event))
            log += "begin ";
        if (EventIs<DesignMultipleEnd>(event))
            log += "end ";
        return 0;
    }
    std::string log;
};

TEST(ToolsBarApply, ObjectFrameIsOneBatchThatEndsAlsoOnFailure) {
    auto design = NewDesignTemplate(DesignKindOrderHeader);
    ASSERT_TRUE(design);
    BatchEvents events;
    design->Advise(&events);
    auto page = design->GetVersionImage(VersionDefault, true);
    auto fill = pmvImage::Fill::make();
    const auto frame = pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.2, 0.2);
    // The fill is the handle for the rest of the test: ApplyObjectFrame and both ChildRef lookups
    // find the child by this object, not by an index.
    page->addChild(QString(), QString(), frame, pmvImage::ClipRecord(), fill);

    const auto moved = pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.3, 0.5, 0.2, 0.2);
    ApplyObjectFrame(design.get(), *page, fill, moved);
    EXPECT_DOUBLE_EQ(page->childFrame(pmvImage::ChildRef(fill)).cx, 0.3);
    EXPECT_EQ(page->childPlacement(pmvImage::ChildRef(fill)).kind, 1);
    // The exact text also rules out a second or nested batch, which would log more words.
    EXPECT_EQ(events.log, "begin end ");

    events.log.clear();
    // This fill was never added to the page, so the call must throw. The log must still show the
    // end of the batch that was begun before the failure.
    EXPECT_ANY_THROW(ApplyObjectFrame(design.get(), *page, pmvImage::Fill::make(), moved));
    EXPECT_EQ(events.log, "begin end ");
    // The design holds a plain pointer to events, which is declared later and so destroyed first;
    // it has to be taken off before the test returns.
    design->Unadvise(&events);
}

TEST(ToolsBarApply, ANewTemplatesPageSizeStartsTheNextOfItsKind) {
    auto design = NewDesignTemplate(DesignKindOrderHeader);
    // The page size is expected to be remembered from a new template, so the test stops here if
    // the design does not count as one.
    ASSERT_TRUE(design && design->IsNewFile());
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsMillimetre;
    size.width = 123;
    size.height = 45;
    auto page = design->GetVersionImage(VersionDefault, true);
    ASSERT_TRUE(ApplyPageSize(*design, VersionDefault, *page, size));
    EXPECT_DOUBLE_EQ(page->size().width, 123);
    // The call gets the kind and a flag but not the design, so 123 by 45 can only come from what
    // ApplyPageSize stored outside the template.
    const pmvImage::MeasuredSize next = GetNewTemplateSize(DesignKindOrderHeader, true);
    EXPECT_EQ(next.units, pmvImage::UnitsMillimetre);
    EXPECT_DOUBLE_EQ(next.width, 123);
    EXPECT_DOUBLE_EQ(next.height, 45);
}

} // namespace

// The composite page object: its hash, size and resize, variants and their
// selection, caption, cut marks and background steps.
#include "pages/composite/tests/db/CompositeFixture.h"

#include "base/options/Options.h"

namespace {

using CompositePageDb = CompositeFixture;

// Switches a version to the design whose rotated copy holds a main block, which gives the page one
// variant for each placed subject. It has a name so that it can go straight to SetVersion or be
// called inside a larger change.
void UseOriented(CompositeVersion& version) {
    version.PageLayout = QStringLiteral("Oriented");
}

TEST_F(CompositePageDb, TheHashIsTheDigestOfPageVersionResizeAndVariant) {
    SetVersion([](CompositeVersion& v) {
        UseOriented(v);
        v.PageResize = QStringLiteral("25400:20320:1");
    });
    const auto page = Page();
    // Must come before the loop: a selection made while a rebuild is pending is only applied by
    // the build, and the loop expects it at once.
    ASSERT_TRUE(page->HasSubjectVersions());
    QSet<QByteArray> hashes;
    for (const int variant : {-1, 0, 1}) {
        page->SelectVersion(variant);
        ASSERT_EQ(page->GetSelectedVersion(), variant);
        const QByteArray hash = page->GetHash().toHex();
        // The digest is rebuilt independently in python: texts as UTF-16LE, the variant as four
        // little-endian bytes, commas between the fields. Variant -1, no selection, is hashed like
        // the others, as ff ff ff ff.
        EXPECT_EQ(hash, PythonMd5(QStringLiteral("b'compositepage/\\0' + t('%1') + b',' + t('') + b',' + "
                                                 "t('25400:20320:1') + b',' + i(%2) + b','")
                                          .arg(composite)
                                          .arg(variant)));
        hashes.insert(hash);
    }
    EXPECT_EQ(hashes.size(), 3);
}

// The expected sizes imply 2540 resize units to the inch: 25400:50800 gives 10 x 20 in. The
// order's 12700:12700 would give 5 x 5 in, which no case expects, since the version's setting
// wins.
TEST_F(CompositePageDb, TheSizeIsTheDesignsOrTheVersionsResize) {
    const struct {
        const char* versionResize;
        const char* orderResize;
        double width, height;
    } cases[] = {
            {"", "", 10, 8},
            {"25400:50800:1", "", 10, 20},
            {"25400:50800:0", "<resize>12700:12700:1</resize>", 10, 20},
            // The version's own resize replaces the order's, even an empty one.
            {"", "<resize>12700:12700:1</resize>", 10, 8},
    };
    for (const auto& c : cases) {
        SetVersion([&](CompositeVersion& v) { v.PageResize = QString::fromLatin1(c.versionResize); });
        const pmvImage::MeasuredSize size = Page(QString::fromLatin1(c.orderResize))->GetPageSize();
        EXPECT_EQ(size.units, pmvImage::UnitsInch) << c.versionResize;
        EXPECT_FLOAT_EQ(size.width, c.width) << c.versionResize << c.orderResize;
        EXPECT_FLOAT_EQ(size.height, c.height) << c.versionResize << c.orderResize;
    }
    // A layout name without a saved design yields a zero width instead of a failure.
    SetVersion([](CompositeVersion& v) { v.PageLayout = QStringLiteral("Missing"); });
    EXPECT_EQ(Page()->GetPageSize().width, 0);
}

TEST_F(CompositePageDb, APageWithoutVariantsHasOneVersionAndIgnoresSelections) {
    const auto page = Page();
    EXPECT_FALSE(page->HasSubjectVersions());
    EXPECT_EQ(page->GetVersionCount(), 1);
    EXPECT_EQ(page->GetSelectedVersion(), -1);
    const QByteArray hash = page->GetHash();
    // Index 0 lies within the version count of 1 and 3 beyond it; neither may change the selection
    // or, as checked below, the hash taken before the loop.
    for (const int index : {0, 3, -1}) {
        page->SelectVersion(index);
        EXPECT_EQ(page->GetSelectedVersion(), -1);
        EXPECT_FALSE(page->IsVersionSelected());
    }
    EXPECT_EQ(page->GetHash(), hash);
    EXPECT_TRUE(page->IsShareable());
    EXPECT_EQ(page->GetOwner().kind, ObjectKindNone);
}

TEST_F(CompositePageDb, ASelectionWhileARebuildIsPendingAppliesAfterTheBuild) {
    SetVersion(UseOriented);
    const auto page = Page();
    ASSERT_TRUE(page->IsRebuildNeeded());
    page->SelectVersion(2);
    // The request for 2 is remembered, but the getter reports -1 until the build has made the
    // variants.
    EXPECT_EQ(page->GetSelectedVersion(), -1);
    ASSERT_TRUE(page->EnsureBuilt());
    // Anna, Tom and the ten pupils; 502 is excluded from the composite's objects.
    EXPECT_EQ(page->GetVersionCount(), 12);
    EXPECT_EQ(page->GetSelectedVersion(), 2);
    const QString subject = page->GetVersionSubjects()[2];
    EXPECT_EQ(page->GetOwner().key, subject);
    EXPECT_FALSE(page->IsShareable());
    // Selecting by subject finds the variant.
    page->SelectVersionFor({ObjectKindSubject, page->GetVersionSubjects()[5]});
    EXPECT_EQ(page->GetSelectedVersion(), 5);
    // The key belongs to a placed subject but the kind is a folder, so nothing matches and the
    // selection stays at 5.
    page->SelectVersionFor({ObjectKindFolder, page->GetVersionSubjects()[1]});
    EXPECT_EQ(page->GetSelectedVersion(), 5);
    // A later build starts without a selection.
    ASSERT_TRUE(page->EnsureBuilt());
    EXPECT_EQ(page->GetSelectedVersion(), -1);
}

TEST_F(CompositePageDb, TheCaptionNamesTheVariantsSubjectOrTheOwner) {
    SetVersion(UseOriented);
    const auto page = Page();
    EXPECT_EQ(page->GetCaption(), QStringLiteral("Class 3B composite"));
    ASSERT_TRUE(page->HasSubjectVersions());
    const auto& subjects = page->GetVersionSubjects();
    // The index is looked up by key, so the test doesn't depend on the order of the variants.
    const auto anna = std::find(subjects.begin(), subjects.end(), QStringLiteral("500"));
    ASSERT_NE(anna, subjects.end());
    page->SelectVersion(static_cast<int>(anna - subjects.begin()));
    EXPECT_EQ(page->GetCaption(),
              QStringLiteral("Class 3B composite - ") + document.GetSubjectDisplayName(QStringLiteral("500")));
    page->SetOwner({ObjectKindFolder, QStringLiteral("301")});
    // Setting an owner drops the selected variant, so the caption changes from "page - subject" to
    // "owner: page".
    EXPECT_EQ(page->GetSelectedVersion(), -1);
    EXPECT_EQ(page->GetCaption(), document.GetObjectText({ObjectKindFolder, QStringLiteral("301")}) +
                                          QStringLiteral(": Class 3B composite"));
    page->ClearOwner();
    // Clearing the owner doesn't bring Anna's variant back.
    EXPECT_EQ(page->GetCaption(), QStringLiteral("Class 3B composite"));
}

// The marks scale with the design's width: 50800 is 20 in, twice the design's 10, so 2 and 8
// become 4 and 16. Fitted into 8 x 8 in, the smaller ratio 8/10 applies and they become 1.6 and
// 6.4.
TEST_F(CompositePageDb, CutMarksMoveWithTheResize) {
    const struct {
        const char* resize;
        double first, second;
    } cases[] = {
            {"", 2, 8},
            {"50800:20320:0", 4, 16},            // stretched to twice the width
            {"20320:20320:1", 2 * 0.8, 8 * 0.8}, // fitted: 0.8 times, at the left edge
    };
    for (const auto& c : cases) {
        SetVersion([&](CompositeVersion& v) { v.PageResize = QString::fromLatin1(c.resize); });
        const CCutMarks marks = Page()->GetCutMarks();
        // An assertion that stops the test, because the marks are indexed below.
        ASSERT_EQ(marks.marks.size(), 2) << c.resize;
        EXPECT_NEAR(marks.marks[0].Offset, c.first, 1e-9) << c.resize;
        EXPECT_NEAR(marks.marks[1].Offset, c.second, 1e-9) << c.resize;
        EXPECT_TRUE(marks.marks[0].Hard);
    }
    SetVersion([](CompositeVersion& v) { v.PageLayout = QStringLiteral("Missing"); });
    const CCutMarks none = Page()->GetCutMarks();
    EXPECT_TRUE(none.IsEmpty());
    // Without a design to take units from, the empty marks follow the user's option.
    EXPECT_EQ(none.units, GetOptions().UseMetricUnits ? pmvImage::UnitsMillimetre : pmvImage::UnitsInch);
}

TEST_F(CompositePageDb, BackgroundStepsNeedPlacedSubjects) {
    // A value no step is expected to have, so an untouched argument can be told from step 0.
    int step = -5;
    {
        const auto page = Page();
        EXPECT_TRUE(page->NeedsPreparation());
        EXPECT_EQ(page->PlacedSubjects().size(), 12u);
        EXPECT_TRUE(page->PrepareStep(step));
        EXPECT_EQ(step, 0); // the draft image's step
    }
    backend->Composites().SetCompositeObjects(composite, CompositeObjects());
    const auto empty = Page();
    EXPECT_TRUE(empty->PlacedSubjects().empty());
    step = -5;
    EXPECT_FALSE(empty->PrepareStep(step));
    // A refused step leaves the caller's argument as it was.
    EXPECT_EQ(step, -5);
    EXPECT_FALSE(empty->IsPreparationPending());
    // With no subjects the build still succeeds, and the budget is -1, no limit, where twelve
    // subjects would get 524288.
    EXPECT_TRUE(empty->EnsureBuilt());
    EXPECT_EQ(empty->DraftPixelBudget(), -1);
}

TEST_F(CompositePageDb, AnswersItsKindAndDesign) {
    const auto page = Page();
    EXPECT_EQ(page->GetPageTypes(), std::set<int>{PageTypeComposite});
    EXPECT_EQ(page->GetTypeText(), QStringLiteral("[composite]"));
    EXPECT_EQ(page->GetDesignName(), QStringLiteral("Page"));
    // Both hold even though this design has no subject variants and a version count of 1.
    EXPECT_TRUE(page->HasVersions());
    EXPECT_TRUE(page->IsMultiVersion());
}

} // namespace

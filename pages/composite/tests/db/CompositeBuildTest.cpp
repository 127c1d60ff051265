// The composite build: designs made through the imaging and template APIs
// read into arrangement requests (block areas, groups, boards, obstacles
// and what keeps an object out), the arrangements it starts, and its
// failures.
#include "pages/composite/tests/db/CompositeFixture.h"

#include "base/errors/Exception.h"

#include <QDir>

namespace {

using Names = ArrangementNames;

Variant Text(const char* text) {
    return Variant::FromBstr(QString::fromLatin1(text));
}

// Each test describes its design and version record first and only then makes the page with
// Page(), so a page starts from the settings it is to show.
class CompositeBuildDb : public CompositeFixture {
protected:
    // A page design of 10 x 8 in with the items, in a folder of its own,
    // named by the default version.
    void UseDesign(const std::vector<DesignItem>& items) {
        // The counter gives each call a new name, Design1, then Design2 and so on, so a table test
        // can save one design per row without mkdir meeting a folder that is already there. The
        // same name serves for the folder, the .tpl file and the version's PageLayout; the three
        // must agree for the page to find its design.
        const QString name = QStringLiteral("Design%1").arg(++m_designs);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on with the page layout set before.
        ASSERT_TRUE(QDir(templates.path()).mkdir(name));
        auto design = NewDesignTemplate(DesignKindCompositePage);
        Fill(design->GetImage(true), Inches(10, 8), items);
        design->SaveFileTo(templates.filePath(name + QLatin1Char('/') + name + QStringLiteral(".tpl")));
        CTemplateDesigns::Of(document.GetDesigns())->AddFolders({templates.filePath(name)});
        SetVersion([&](CompositeVersion& v) { v.PageLayout = name; });
    }
    void Label(const char* subject, const char* label) {
        // The whole object set is read, changed in one label and written back, so a second call
        // keeps the label set by the first, as the tests with two labels need.
        CompositeObjects objects = backend->Composites().GetCompositeObjects(composite);
        SetObjectText(objects.Labels, QString::fromLatin1(subject), QString::fromLatin1(label));
        backend->Composites().SetCompositeObjects(composite, objects);
    }
    // Goes to BuildLayout directly instead of through EnsureBuilt, so a test can look at one
    // version's request by itself: 0 is the non-rotated version, 1 the rotated one.
    ArrangementRequest Request(CCompositePage& page, int version) {
        ArrangementRequest request;
        page.BuildLayout(request, version);
        return request;
    }
    // The centres x of a block's obstacles (the tests tell objects by them).
    static std::vector<double> Xs(const ArrangementBlock& block) {
        std::vector<double> xs;
        // Rounding to one decimal takes out the floating-point noise of the unit conversion, so a
        // centre can be compared exactly with a literal such as 4.5. The obstacles' order is kept
        // and is part of what the tests compare.
        for (const auto& frame : block.obstacles)
            xs.push_back(std::round(frame.cx * 10) / 10);
        return xs;
    }

    int m_designs = 0;
};

// Position and width are shares of the page. With the default width, areas at 0.2 and 0.6 cover
// 0.05 to 0.35 and 0.45 to 0.75 and so stay apart; a width of 0 makes the area that must not
// become a block.
DesignItem Area(double cx, double w = 0.3, std::vector<std::pair<const char*, Variant>> properties = {}) {
    return {DesignItem::BlockArea, CompositeFixture::Rel(cx, 0.5, w, 0.3), std::move(properties)};
}
// The object is 0.5 in wide and 0.4 in high with its centre 7.2 in down, while the areas end at
// 5.2 in. It therefore overlaps no area, and whether it counts as an obstacle depends on its kind,
// properties and place in the item list.
DesignItem Object(DesignItem::Kind kind, double cx, std::vector<std::pair<const char*, Variant>> properties = {}) {
    // cx in tenths of the page's 10 in: the obstacle's centre in inches.
    return {kind, CompositeFixture::Rel(cx / 10, 0.9, 0.05, 0.05), std::move(properties)};
}

TEST_F(CompositeBuildDb, BlockAreasTheirGroupsAndBoards) {
    Label("510", "A");
    Label("511", "B");
    // The per-block vectors run parallel and have one entry for each block expected in the
    // request, which can be fewer than the areas in the design. A group number of -1 is the group
    // of areas that name no groups, and positive numbers are the named sets in the order they are
    // met.
    const struct {
        const char* what;
        std::vector<DesignItem> items;
        int boardPlace;
        std::vector<Names> names;     // of each block
        std::vector<bool> grouped;    // of each block
        std::vector<int> groups;      // each block's group number, 0 for none
        std::vector<int> boardPlaces; // of each block
    } cases[] = {
            {"a zero-size area is no block", {Area(0.2, 0), Area(0.6)}, 0, {{}}, {false}, {-1}, {0}},
            {"{A} then {A, B}: the second is in no group",
             {Area(0.2, 0.3, {{"Grouping", Text("A")}}), Area(0.6, 0.3, {{"Grouping", Text("A\tB")}})},
             0,
             {{"A"}, {"A", "B"}},
             {true, false},
             {1, 0},
             {0, 0}},
            {"the same set twice shares one group",
             {Area(0.2, 0.3, {{"Grouping", Text("A\tB")}}), Area(0.6, 0.3, {{"Grouping", Text(" B \t\"A\"")}})},
             0,
             {{"A", "B"}, {"A", "B"}},
             {true, true},
             {1, 1},
             {0, 0}},
            {"absent groups leave the tab group",
             {Area(0.2, 0.3, {{"Grouping", Text("A\tZ")}}), Area(0.6, 0.3, {{"Grouping", Text("Y\tZ")}})},
             0,
             {{"A"}, {"\t"}},
             {true, true},
             {1, 2},
             {0, 0}},
            {"a single area gets the board",
             {Area(0.5, 0.3, {{"Board", Variant::FromBool(false)}})},
             2,
             {{}},
             {false},
             {-1},
             {2}},
            {"of two areas only the one asking for it",
             {Area(0.2, 0.3, {{"Board", Variant::FromBool(true)}}), Area(0.6)},
             3,
             {{}, {}},
             {false, false},
             {-1, -1},
             {3, 0}},
    };
    for (const auto& c : cases) {
        UseDesign(c.items);
        // This changes one field only and relies on the page layout that UseDesign has just put
        // into the same version. In the board rows the area's own property counts only when there
        // are several areas: a single area with Board false still gets place 2, while of two areas
        // the one with Board true gets 3 and the other 0.
        SetVersion([&](CompositeVersion& v) { v.BoardPlace = c.boardPlace; });
        const auto page = Page();
        const ArrangementRequest request = Request(*page, 0);
        // Stops before the loop below could index past the blocks. In the first row two areas go
        // in and one block comes out, so k counts blocks and not design items.
        ASSERT_EQ(request.blocks.size(), c.names.size()) << c.what;
        for (std::size_t k = 0; k < c.names.size(); ++k) {
            const ArrangementBlock& block = request.blocks[k];
            Names names;
            for (const QString& name : c.names[k])
                names.insert(name);
            EXPECT_EQ(block.groupNames, names) << c.what << " block " << k;
            EXPECT_EQ(block.grouped, c.grouped[k]) << c.what << " block " << k;
            // A block without an entry is read as 0. That is the {A}, {A, B} row: the first block
            // takes group 1, and the second shares A with it without being the same set, so it
            // gets no group at all.
            const auto group = request.blockGroup.find(static_cast<int>(k));
            EXPECT_EQ(group == request.blockGroup.end() ? 0 : group->second, c.groups[k]) << c.what << " block " << k;
            EXPECT_EQ(block.boardPlace, c.boardPlaces[k]) << c.what << " block " << k;
        }
        // at() throws when the key is absent, so this also checks that the group -1 exists in rows
        // where every block names groups.
        EXPECT_EQ(request.groupNames.at(-1), Names()) << c.what;
        // Every subject is in one group and counted once.
        EXPECT_EQ(request.subjectGroup.size(), 12u) << c.what;
        // Adding up the groups finds a subject counted twice: if 510 were counted both under A and
        // under another set, the sum would be 13 while subjectGroup still had 12 entries.
        int counted = 0;
        for (const auto& entry : request.groups)
            counted += entry.second.count;
        EXPECT_EQ(counted, 12) << c.what;
    }
}

TEST_F(CompositeBuildDb, WhichObjectsKeepTheBlocksAway) {
    using K = DesignItem;
    // The numbers are the x centres given to Object, in the order the obstacles are listed. In the
    // first row the words at 1 come before the area in the item list, so they lie below it and are
    // left out; the spacer at 2 also comes before it but counts all the same, and is listed after
    // the others. In the usage row "0/0" blocks only the rotated version, "0/1" only the
    // non-rotated one, "1/1" both and "1/0" neither; "2/5", "x" and an empty text leave the object
    // an obstacle in both.
    const struct {
        const char* what;
        std::vector<DesignItem> items;
        bool groupType;
        std::vector<double> nonRotated, rotated; // the first block's obstacles
    } cases[] = {
            {"objects above an area, and spacers anywhere",
             {Object(K::Words, 1), Object(K::Spacer, 2), Area(0.5), Object(K::Words, 3), Area(0.8),
              Object(K::Labeled, 4), Object(K::Featured, 4.5)},
             false,
             {3, 4, 4.5, 2},
             {3, 4, 4.5, 2}},
            {"the usage table",
             {Area(0.5), Object(K::Words, 1, {{"usage", Text("0/0")}}), Object(K::Words, 2, {{"usage", Text("0/1")}}),
              Object(K::Words, 3, {{"usage", Text("1/1")}}), Object(K::Words, 4, {{"usage", Text("1/0")}}),
              Object(K::Words, 5, {{"usage", Text("2/5")}}), Object(K::Words, 6, {{"usage", Text("x")}}),
              Object(K::Words, 7, {{"usage", Text("")}})},
             false,
             {2, 3, 5, 6, 7},
             {1, 3, 5, 6, 7}},
            {"watermarks never",
             {Area(0.5), Object(K::Words, 1, {{"watermark", Variant::FromBool(true)}})},
             false,
             {},
             {}},
            {"with groups only spacers", {Area(0.5), Object(K::Words, 1), Object(K::Spacer, 2)}, true, {2}, {2}},
            {"pictures and the main block only in the rotated version",
             {Area(0.5), Object(K::Picture, 1), Object(K::MainBlock, 2)},
             false,
             {},
             {1, 2}},
            {"the unmatched names only with unmatched subjects", {Area(0.5), Object(K::Unfeatured, 1)}, false, {}, {}},
    };
    for (const auto& c : cases) {
        UseDesign(c.items);
        SetVersion([&](CompositeVersion& v) { v.SetGroupType(c.groupType ? 1 : 0); });
        const auto page = Page();
        // Both versions are read from the same page, so building the first request must leave
        // nothing behind that changes the second.
        const ArrangementRequest nonRotated = Request(*page, 0);
        const ArrangementRequest rotated = Request(*page, 1);
        ASSERT_FALSE(nonRotated.blocks.empty()) << c.what;
        EXPECT_EQ(Xs(nonRotated.blocks[0]), c.nonRotated) << c.what;
        EXPECT_EQ(Xs(rotated.blocks[0]), c.rotated) << c.what;
    }
}

TEST_F(CompositeBuildDb, RowsPlaceHeadAndFeetAndPlacingBottomUp) {
    Label("513", "Back");
    Label("515", "Tall");
    UseDesign({Area(0.5, 0.8)});
    // The same design and labels are laid out in both directions. Top down, the top row's subject
    // 515 heads the list and the bottom row's 513 ends it; bottom up, the two change places. Head
    // and feet placing stay 1 in both directions.
    for (const bool bottomUp : {false, true}) {
        SetVersion([&](CompositeVersion& v) {
            v.BottomRowImageGroup = QStringLiteral("Back");
            v.TopRowImageGroup = QStringLiteral("Tall");
            v.PlaceBottomUp = bottomUp;
        });
        const auto page = Page();
        // The request has to be built before the subject lists are read, because building the
        // layout is what fills them.
        const ArrangementRequest request = Request(*page, 0);
        const std::vector<CCompositePage::SubjectPick>& order = page->SubjectLists().at(0);
        ASSERT_EQ(order.size(), 12u);
        EXPECT_EQ(order.front().subject, bottomUp ? QStringLiteral("513") : QStringLiteral("515"));
        EXPECT_EQ(order.back().subject, bottomUp ? QStringLiteral("515") : QStringLiteral("513"));
        EXPECT_EQ(request.blocks[0].placeHead, 1);
        EXPECT_EQ(request.blocks[0].placeFeet, 1);
        EXPECT_EQ(request.blocks[0].placeBottomUp, bottomUp ? 1 : 0);
    }
}

TEST_F(CompositeBuildDb, TheRotatedVersionStartsOneArrangementPerGroup) {
    // The main arrangement has all 12 subjects either way. Without KeepRotatedWithRest one subject
    // leaves the rotated arrangement, which makes 11, and the group -1 gets an arrangement of the
    // same size; with it, that arrangement is never started and its input stays at no items and no
    // blocks.
    for (const bool keep : {false, true}) {
        SetVersion([&](CompositeVersion& v) {
            v.PageLayout = QStringLiteral("Oriented");
            v.MainBlockLayout = QStringLiteral("Block");
            v.KeepRotatedWithRest = keep;
        });
        const auto page = Page();
        ASSERT_TRUE(page->EnsureBuilt());
        EXPECT_TRUE(page->HasMainBlock());
        EXPECT_EQ(page->MainArrangement().GetInput().itemCount, 12);
        EXPECT_EQ(page->RotatedArrangement().GetInput().itemCount, keep ? 12 : 11);
        // The ungrouped rest's arrangement.
        const ArrangementInput& group = page->GetGroupArrangement(-1).GetInput();
        EXPECT_EQ(group.itemCount, keep ? 0 : 11);
        EXPECT_EQ(group.request.blocks.size(), keep ? 0u : 1u);
        EXPECT_EQ(page->DraftPixelBudget(), 524288);
        // The wait can come after the checks because the inputs are set by the start and not by
        // the solve. The page goes out of scope right after it.
        page->WaitArrangements();
    }
}

TEST_F(CompositeBuildDb, AMissingBlockDesignStartsNothing) {
    SetVersion([](CompositeVersion& v) { v.BlockLayout = QStringLiteral("Missing"); });
    const auto page = Page();
    // Without an argument a failed build is reported by the return value. The page stays marked
    // for a rebuild, and neither a request nor a subject list is left half filled.
    EXPECT_FALSE(page->EnsureBuilt());
    EXPECT_TRUE(page->IsRebuildNeeded());
    EXPECT_TRUE(page->MainArrangement().GetInput().request.blocks.empty());
    EXPECT_TRUE(page->SubjectLists().empty());
    try {
        // As the page still needs a rebuild, this call tries again, and with true the same failure
        // arrives as an exception. If nothing is thrown, ADD_FAILURE makes the test fail.
        page->EnsureBuilt(true);
        ADD_FAILURE() << "no exception";
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_FAIL);
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QStringLiteral("1547")), -1) << error.what();
    }
}

TEST_F(CompositeBuildDb, AfterAFailedAndAGoodBuildEverySubjectIsListedOnce) {
    SetVersion([](CompositeVersion& v) { v.PageLayout = QStringLiteral("Oriented"); });
    const auto page = Page();
    // A rotated design that cannot be parsed (a child in inches on a page
    // of relative size) fails the build after the first layout listed its
    // subjects.
    const auto rotated = page->GetPageDesign(false, 1, 0);
    ASSERT_TRUE(rotated);
    // The page keeps the design object it handed out, so changes made to it here reach the next
    // build. Only the size is put back later: the child in inches stays, since it can be placed
    // once the page has a measured size again.
    const pmvImage::MeasuredSize size = rotated->size();
    rotated->addChild(QStringLiteral("inches"), QString(), pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 1, 1, 1, 1),
                      pmvImage::ClipRecord(), pmvImage::Holder::make());
    pmvImage::MeasuredSize relative;
    relative.units = pmvImage::UnitsRelative;
    relative.width = 1;
    relative.height = 1;
    rotated->setSize(relative);
    EXPECT_FALSE(page->EnsureBuilt());
    EXPECT_EQ(page->SubjectLists().at(0).size(), 12u);
    rotated->setSize(size);
    // The second build must begin with empty lists. If it added to what the failed build left,
    // version 0 would list 24 subjects instead of 12.
    ASSERT_TRUE(page->EnsureBuilt());
    for (const int version : {0, 1}) {
        // The set drops duplicates, so the two sizes together prove the list: 24 entries for 12
        // subjects fail the first check, and 12 entries with one subject twice and one missing
        // fail the second.
        std::set<QString> listed;
        for (const auto& pick : page->SubjectLists().at(version))
            listed.insert(pick.subject);
        EXPECT_EQ(page->SubjectLists().at(version).size(), 12u) << version;
        EXPECT_EQ(listed.size(), 12u) << version;
    }
}

} // namespace

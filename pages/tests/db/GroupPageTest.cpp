// The class photo page: its rows of names, the resize onto another paper,
// its fields from the folder and from people named by a relationship, and a
// class page on paper against its golden picture.
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/GroupPage.h"
#include "pages/PageRendering.h"
#include "pages/tests/PrintedPageCheck.h"
#include "pages/tests/db/PagesFixture.h"
#include "render/RenderDevices.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"

#include <QTemporaryDir>

namespace {

using pmvImage::GroupNameList;

// The one GroupPages row these tests work on: SetUp ties it to folder 301 and stores its versions
// and names, SetPhoto its picture.
const QString kPage = QStringLiteral("40");

// The prefix is a trap: a written entry must print its text alone, so if the prefix were applied
// the row would read "never Ms Lee" and the comparison would fail.
GroupNameEntry Written(const QString& text) {
    GroupNameEntry entry;
    entry.Type = GroupNameWritten;
    entry.Text = text;
    entry.Prefix = QStringLiteral("never");
    return entry;
}

// Holds just the subject's key; the name itself is looked up when a page builds its rows, which is
// why an entry can outlive its subject.
GroupNameEntry Person(const QString& subject, const QString& prefix = QString(), const QString& suffix = QString()) {
    GroupNameEntry entry;
    entry.Type = GroupNameSubject;
    entry.SubjectID = subject;
    entry.Prefix = prefix;
    entry.Suffix = suffix;
    return entry;
}

class GroupPageDb : public PagesFixture {
protected:
    // The base SetUp must run first, since the document, the backend and Exec all come from it.
    // The design file is written before its folder is added, so the folder already holds "Class"
    // when the designs are looked up.
    void SetUp() override {
        PagesFixture::SetUp();
        RegisterTemplateCatalogue();
        ASSERT_TRUE(templates.isValid());
        SaveClassDesign();
        CTemplateDesigns::Of(document.GetDesigns())->AddFolders({templates.path()});

        Exec("UPDATE GroupPages SET FolderID=301 WHERE GroupPageID=40");
        // Subject 503 has no name at all.
        Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (503,{J},301,'S503'),"
             "(504,{J},301,'S504')");
        // Base is what a page gets with version 0 and has no name format, so names there use the
        // built-in one. Append returns the number of the added version, which the tests pass on in
        // GroupPageRef.
        GroupPageVersions versions;
        versions.Base.PageLayout = QStringLiteral("Class");
        GroupPageVersion formatted;
        formatted.Code = QStringLiteral("F");
        formatted.PageLayout = QStringLiteral("Class");
        formatted.NameFormat = QStringLiteral("@name-prefix @firstname @lastname @name-suffix");
        formattedVersion = versions.Append(formatted);
        backend->GroupPages().SetGroupPageVersions(kPage, versions);

        // Each entry covers one case of a place in a row: empty, written, plain subject, nameless
        // subject with a prefix, subject with both prefix and suffix, and a subject that is
        // deleted below. Subject 504 still exists while the names are stored and goes only
        // afterwards, so the stored key is left pointing at nothing.
        CGroupNames names;
        names.AddRow(QStringLiteral("Back"), 0);
        names.AddEntry(0, GroupNameEntry{});
        names.AddEntry(0, Written(QStringLiteral("Ms Lee")));
        names.AddEntry(0, Person(QStringLiteral("500")));
        names.AddRow(QStringLiteral("Front"), 0);
        names.AddEntry(1, Person(QStringLiteral("503"), QStringLiteral("Dr.")));
        names.AddEntry(1, Person(QStringLiteral("501"), QStringLiteral("Sir"), QStringLiteral("Jr.")));
        names.AddEntry(1, Person(QStringLiteral("504")));
        backend->GroupPages().SetGroupPageNames(kPage, names);
        // A place whose subject is gone.
        Exec("DELETE FROM Subjects WHERE SubjectID=504");
    }

    // Call this before making the page that should show the photo. A test that leaves it out works
    // with a page that has no photo.
    void SetPhoto(const QString& image) {
        backend->GroupPages().SetGroupPageImages(kPage, {GroupPageImage{image, QString()}});
    }

    // "Class": 8 x 10 in upright, 10 x 8 in lying, each with the photo's
    // hole, the name list, the group's name and the teacher; cut marks at
    // 1 and 7 in.
    void SaveClassDesign() {
        auto design = NewDesignTemplate(DesignKindGroup);
        design->Description = QStringLiteral("Class photo");
        // Clears the image before adding to it, so it ends up with just these four children
        // whatever it held before. That matters because it runs on the default image and then on
        // both images of the split design.
        const auto fill = [](const std::shared_ptr<pmvImage::Composite>& image, double width, double height) {
            pmvImage::MeasuredSize size;
            size.units = pmvImage::UnitsInch;
            size.width = width;
            size.height = height;
            image->setSize(size);
            while (image->childCount() > 0)
                image->removeChild(0);
            // Relative frames give the centre and the size as shares of the page. On the 8 x 10 in
            // design the hole is centred at 4, 4 in and measures 6.4 x 6 in; on the 10 x 8 in one
            // it is centred at 5, 3.2 in and measures 8 x 4.8 in.
            image->addChild(QStringLiteral("photo"), QString(),
                            pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.4, 0.8, 0.6),
                            pmvImage::ClipRecord(), pmvImage::Holder::make());
            image->addChild(QStringLiteral("names"), QString(),
                            pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.8, 0.8, 0.1),
                            pmvImage::ClipRecord(), GroupNameList::make());
            for (const auto& line : {std::make_pair(0.9, "@group"), std::make_pair(0.95, "@Teacher")}) {
                auto text = pmvImage::Text::make();
                text->insertFormat(fixtures::faceFormat(u"Liberation Sans"));
                text->setText(QString::fromLatin1(line.second));
                // The child's key is the text without its "@", so "@group" is stored under
                // "group".
                image->addChild(QString::fromLatin1(line.second).mid(1), QString(),
                                pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, line.first, 0.8, 0.05),
                                pmvImage::ClipRecord(), text);
            }
        };
        // The unsplit image is filled first, then the design is split and each orientation gets
        // its own size. Without the two later calls the upright and the lying image would not be
        // sure to differ in size, which the resize and page size tests depend on.
        fill(design->GetImage(true), 8, 10);
        design->SplitVersion(VersionDefault, true);
        fill(design->GetVerticalImage(true), 8, 10);
        fill(design->GetHorizontalImage(true), 10, 8);
        CCutMarks marks;
        marks.marks = {CutMark{1, true, false}, CutMark{7, true, false}};
        design->SetCutMarks(marks);
        design->SaveFileTo(templates.filePath(QStringLiteral("Class.grp")));
    }

    // Gives no rows when the image is missing, is no composite or has no name list, so callers
    // must assert the number of rows before they index into them.
    static std::vector<GroupNameList::Row> NameRows(const std::shared_ptr<pmvImage::IImage>& image) {
        const auto design = std::dynamic_pointer_cast<pmvImage::Composite>(image);
        if (!design)
            return {};
        const auto list = std::dynamic_pointer_cast<GroupNameList>(design->child(QStringLiteral("names")));
        return list ? list->rows() : std::vector<GroupNameList::Row>{};
    }

    static QString Text(CInfoSource& source, const QString* object, const char* field) {
        VARIANT result;
        if (!source.GetValue(object, QString::fromLatin1(field), 0, result, 0))
            return QStringLiteral("<none>");
        return QString(result.bstrVal);
    }

    // Takes two steps: the subject is first linked to folder 301, then that link is given the name
    // "Teacher". Pages made afterwards can find the person under that name.
    void MakeTeacher(const QString& subject) {
        backend->Subjects().AddSubjectRelationship(subject, QStringLiteral("301"));
        backend->Subjects().SetSubjectRelationship(subject, QStringLiteral("301"), QStringLiteral("Teacher"));
    }

    QTemporaryDir templates;
    int formattedVersion = 0;
};

TEST_F(GroupPageDb, RowsKeepEveryPlaceAndPrintNamesByTheVersionsFormat) {
    SetPhoto(QStringLiteral("751"));
    CGroupPage plain(&document, GroupPageRef{kPage, 0}, QString());
    // Empty, written (no prefix), a subject; then "Dr." with an empty name,
    // prefix and suffix around the built-in name, and a key of no subject.
    const std::vector<GroupNameList::Row> expected = {
            {QStringLiteral("Back"), {QString(), QStringLiteral("Ms Lee"), QStringLiteral("Anna Miller")}},
            {QStringLiteral("Front"), {QStringLiteral("Dr. "), QStringLiteral("Sir Tom Miller Jr."), QString()}}};
    const auto printed = NameRows(plain.GetImage(PageImagePreview));
    ASSERT_EQ(printed.size(), expected.size());
    // Joining with "|" compares a whole row at once and keeps empty places visible: the first row
    // becomes "|Ms Lee|Anna Miller", so a dropped empty place would show as a missing bar.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(printed[i].name, expected[i].name);
        EXPECT_EQ(printed[i].names.join(QLatin1Char('|')), expected[i].names.join(QLatin1Char('|'))) << i;
    }

    CGroupPage formatted(&document, GroupPageRef{kPage, formattedVersion}, QString());
    const auto rows = NameRows(formatted.GetImage(PageImagePreview));
    ASSERT_EQ(rows.size(), 2u);
    // The pattern's own blanks stay where the prefix or suffix is empty.
    EXPECT_EQ(rows[0].names.join(QLatin1Char('|')), QStringLiteral("|Ms Lee| Anna Miller "));
    // With just the prefix filled, "@name-prefix @firstname @lastname @name-suffix" leaves "Dr."
    // and the pattern's three blanks. The deleted subject gives an empty place rather than those
    // three blanks, so the format is not applied to it.
    EXPECT_EQ(rows[1].names.join(QLatin1Char('|')), QStringLiteral("Dr.   |Sir Tom Miller Jr.|"));

    // The photo fills the hole; the design carries the page's hash.
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(plain.GetImage(PageImageNormal));
    ASSERT_TRUE(image);
    const auto hole = std::dynamic_pointer_cast<pmvImage::Holder>(image->child(QStringLiteral("photo")));
    ASSERT_TRUE(hole);
    EXPECT_TRUE(hole->image());
    EXPECT_EQ(image->key(), plain.GetHash());
    EXPECT_EQ(plain.GetImage(PageImageNormal), image); // made once
    EXPECT_EQ(plain.GetObjects(), ImageKeySet{QStringLiteral("751")});
    EXPECT_EQ(plain.GetPageTypes(), std::set<int>{PageTypeGroup});
}

TEST_F(GroupPageDb, HashesFollowPageVersionAndResize) {
    // Makes a new page for every call, so equal hashes come from equal inputs and not from a value
    // kept in one page object.
    const auto hash = [this](int version, const QString& options) {
        return CGroupPage(&document, GroupPageRef{kPage, version}, options).GetHash();
    };
    // The paper is given in hundredths of a millimetre: 20320 / 2540 is 8 in and 25400 / 2540 is
    // 10 in.
    const QString resize = QStringLiteral("<resize>20320:25400:1</resize>");
    EXPECT_EQ(hash(0, resize), hash(0, resize));
    // Making the page for subject 500 leaves the hash as it was, so the object a page is made for
    // does not count as part of its content.
    EXPECT_EQ(hash(0, QString()),
              CGroupPage(&document, ObjectRef{ObjectKindSubject, QStringLiteral("500")}, {kPage, 0}, QString())
                      .GetHash());
    EXPECT_NE(hash(0, resize), hash(formattedVersion, resize));
    EXPECT_NE(hash(0, resize), hash(0, QString()));
}

TEST_F(GroupPageDb, ResizingMapsTheDesignOntoThePaper) {
    SetPhoto(QStringLiteral("751")); // 80 x 60: the lying design
    // The third number is the way of resizing. Putting 8 x 10 in onto 10 x 10 in shows the
    // difference: filling takes the larger ratio, 10 / 8 = 1.25, so the height becomes 12.5 in and
    // half of the extra 2.5 in is cut off above, hence -1.25. Fitting takes the smaller ratio, 1,
    // and halves the 2 in left over in width, hence 1. Keeping the size gives the same numbers
    // here because the fitted scale is already 1.
    const struct {
        const char* resize;
        bool landscape;
        ResizeTransform expected;
    } cases[] = {
            {"20320:25400:1", false, {1, 1, 0, 0}},           // 8 x 10 in on 8 x 10 in
            {"25400:25400:2", false, {1.25, 1.25, 0, -1.25}}, // filled, centred
            {"25400:25400:1", false, {1, 1, 1, 0}},           // fitted, centred
            {"25400:25400:0", false, {1, 1, 1, 0}},           // kept, centred
            {"25400:20320:1", true, {1, 1, 0, 0}},            // the lying design
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resize);
        CGroupPage page(&document, GroupPageRef{kPage, 0},
                        QStringLiteral("<resize>%1</resize>").arg(QLatin1String(c.resize)));
        // The argument decides which design is measured, not the photo's shape, so the upright
        // cases hold although the photo is a lying one.
        const ResizeTransform t = page.GetResizeTransform(c.landscape);
        EXPECT_NEAR(t.scaleX, c.expected.scaleX, 1e-9);
        EXPECT_NEAR(t.scaleY, c.expected.scaleY, 1e-9);
        EXPECT_NEAR(t.offsetX, c.expected.offsetX, 1e-9);
        EXPECT_NEAR(t.offsetY, c.expected.offsetY, 1e-9);
    }

    // Filled onto 10 x 10 in: the paper's size, the cut marks moved with the
    // design (x scaled by 1.25 from the left edge), the hole moved too.
    CGroupPage filled(&document, GroupPageRef{kPage, 0}, QStringLiteral("<resize>25400:25400:2</resize>"));
    const pmvImage::MeasuredSize size = filled.GetPageSize();
    EXPECT_NEAR(size.width, 10, 1e-6);
    EXPECT_NEAR(size.height, 10, 1e-6);
    const CCutMarks marks = filled.GetCutMarks();
    ASSERT_EQ(marks.marks.size(), 2);
    EXPECT_DOUBLE_EQ(marks.marks[0].Offset, 1.25);
    EXPECT_DOUBLE_EQ(marks.marks[1].Offset, 8.75);
    // The upright design is asked for by name, since this page's lying photo would choose the
    // other one. The two resized designs must also have different keys, or one could be taken for
    // the other.
    const auto upright = filled.GetDesignImage(true, false, false);
    EXPECT_NEAR(upright->size().width, 10, 1e-6);
    const pmvImage::TPmvFrame hole = upright->childFrame(QStringLiteral("photo"));
    EXPECT_NEAR(hole.cx, 5, 1e-9);               // 0.5 x 8 in, scaled
    EXPECT_NEAR(hole.cy, 4 * 1.25 - 1.25, 1e-9); // 0.4 x 10 in, scaled and moved up
    EXPECT_NE(upright->key(), filled.GetDesignImage(false, false, false)->key());
}

// A page without a photo is drawn on the lying design and reports its size,
// so it prints on the paper it is drawn for.
TEST_F(GroupPageDb, APageWithoutAPhotoReportsTheLyingDesignItDraws) {
    CGroupPage page(&document, GroupPageRef{kPage, 0}, QString());
    const pmvImage::MeasuredSize size = page.GetPageSize();
    EXPECT_EQ(size.width, 10);
    EXPECT_EQ(size.height, 8);
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(page.GetImage(PageImageNormal));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 10);
    const auto hole = std::dynamic_pointer_cast<pmvImage::Holder>(image->child(QStringLiteral("photo")));
    ASSERT_TRUE(hole);
    EXPECT_FALSE(hole->image());
    EXPECT_EQ(Text(page, nullptr, "School"), QStringLiteral("Hill School District")); // the folders' walk

    SetPhoto(QStringLiteral("751"));
    // A new page is made after the photo is stored. Its options carry no resize element, so the
    // design's own width of 10 in stays.
    CGroupPage upright(&document, GroupPageRef{kPage, 0}, QStringLiteral("<x/>"));
    EXPECT_EQ(upright.GetPageSize().width, 10); // an 80 x 60 photo lies too

    // An id with no row must still give a page whose methods can be called: it is not valid, its
    // size is zero, its image null and its cut marks empty.
    CGroupPage unknown(&document, GroupPageRef{QStringLiteral("999"), 0}, QString());
    EXPECT_FALSE(unknown.IsValid());
    EXPECT_EQ(unknown.GetPageSize().width, 0);
    EXPECT_FALSE(unknown.GetImage(PageImageFinal));
    EXPECT_TRUE(unknown.GetCutMarks().marks.isEmpty());
}

TEST_F(GroupPageDb, FieldsComeFromTheFolderTheJobAndTheOnePersonOfARelationship) {
    CGroupPage page(&document, GroupPageRef{kPage, 0}, QString());
    const QString teacher = QStringLiteral("Teacher");
    const QString folder = QStringLiteral("folder");
    EXPECT_EQ(Text(page, nullptr, "group"), QStringLiteral("Class 3B"));
    EXPECT_EQ(Text(page, nullptr, "Name"), QStringLiteral("Class 3B"));
    EXPECT_EQ(Text(page, nullptr, "folder"), QStringLiteral("3B"));
    // Naming "folder" as the object asks the folder directly, past any person who holds a
    // relationship of the same name as the field.
    EXPECT_EQ(Text(page, &folder, "Teacher"), QStringLiteral("Ms Folder"));
    // Nobody has the relationship: the folder's field answers.
    EXPECT_EQ(Text(page, nullptr, "Teacher"), QStringLiteral("Ms Folder"));

    // With a single Teacher the relationship wins over the folder's field: the bare field gives
    // the person's full name, and the relationship's name as the object reaches that person's
    // other fields.
    MakeTeacher(QStringLiteral("501"));
    CGroupPage one(&document, GroupPageRef{kPage, 0}, QString());
    EXPECT_EQ(Text(one, &teacher, "FirstName"), QStringLiteral("Tom"));
    EXPECT_EQ(Text(one, nullptr, "Teacher"), QStringLiteral("Tom Miller"));

    // A second Teacher makes the relationship ambiguous. No person is picked, so the bare field
    // falls back to the folder's text and Tom's first name is no longer given.
    MakeTeacher(QStringLiteral("503"));
    CGroupPage two(&document, GroupPageRef{kPage, 0}, QString());
    EXPECT_EQ(Text(two, nullptr, "Teacher"), QStringLiteral("Ms Folder"));
    EXPECT_NE(Text(two, &teacher, "FirstName"), QStringLiteral("Tom"));

    // The caption names the override's owner.
    two.SetOwner(ObjectRef{ObjectKindSubject, QStringLiteral("500")});
    EXPECT_TRUE(two.GetCaption().endsWith(QStringLiteral(": Class 3B"))) << two.GetCaption().toStdString();
    two.ClearOwner();
    EXPECT_EQ(two.GetCaption(), QStringLiteral("Class 3B"));
}

TEST_F(GroupPageDb, AClassPagePrintsAtItsDesignsSize) {
    SetPhoto(QStringLiteral("751"));
    MakeTeacher(QStringLiteral("501"));
    CGroupPage page(&document, GroupPageRef{kPage, 0}, QString());
    const pmvImage::MeasuredSize size = page.GetPageSize();
    // These are assertions because the golden picture is of a 10 x 8 in page; at another size the
    // comparison would say nothing useful. The Teacher made above puts a person's name, not the
    // folder's, into the printed text.
    ASSERT_EQ(size.width, 10);
    ASSERT_EQ(size.height, 8);

    fixtures::ExpectPrintedPageMatchesGolden(page, size, 30,
                                             QStringLiteral(QUENVAR_SOURCE_DIR "/pages/tests/golden/class_page.png"));
}

} // namespace

// A subject's picture by pose and view, and the split into a top row, the
// middle and a bottom row in the version's order.
#include "pages/composite/tests/db/CompositeFixture.h"

namespace {

// Checks which picture a composite page picks for a subject and how it splits the placed subjects
// into three rows. SetUp gives subject 511 a second picture, 820 for pose "2", beside 811 for pose
// "1", so a pose list can lead to different pictures. The expected rows are not spelled out in
// order: InOrder sorts the placed subjects with the document's own sort and keeps the wanted ones,
// so one comparison covers both membership and order. The row test writes labels, relationships
// and version before it opens a page.
class CompositeRowsDb : public CompositeFixture {
protected:
    void SetUp() override {
        CompositeFixture::SetUp();
        // 511 has a second picture, of pose "2".
        Exec("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES "
             "(820,{J},'K511B',-1,200,'/photos','k511b.jpg')");
        Match(QStringLiteral("820"), QStringLiteral("511"), QStringLiteral("2"));
    }

    static QStringList Ids(const std::vector<CCompositePage::SubjectPick>& row) {
        // Keeps the row's order and any repeated subject, so a comparison also catches a subject
        // listed twice.
        QStringList ids;
        for (const auto& pick : row)
            ids << pick.subject;
        return ids;
    }
    // The subjects in the version's order that are in the list.
    QStringList InOrder(const CCompositePage& page, const QStringList& wanted) {
        // All placed subjects are sorted and filtered afterwards. A wanted subject the page does
        // not place drops out of the expectation too.
        IdList all;
        for (const QString& subject : page.PlacedSubjects())
            all << subject;
        QStringList ordered;
        for (const QString& subject : document.SortSubjectKeys(all, page.Version().Sort, nullptr))
            if (wanted.contains(subject))
                ordered << subject;
        return ordered;
    }
    ObjectIdSet Placed(const CCompositePage& page) {
        // The set does not carry over the order of PlacedSubjects, so SortIntoRows has to
        // establish the order itself.
        ObjectIdSet set;
        for (const QString& subject : page.PlacedSubjects())
            set.insert(subject);
        return set;
    }
};

TEST_F(CompositeRowsDb, PicturesAreChosenByTheFirstUsablePoseAndView) {
    const auto page = Page();
    // Poses and views are tab-separated lists, tried from the left. An empty image stands for the
    // primary picture, looked up when the case runs.
    const struct {
        const char* subject;
        const char* pose;
        const char* view;
        QString image, poseName, viewName;
    } cases[] = {
            {"511", "9\t2", "", QStringLiteral("820"), QStringLiteral("2"), QString()},
            {"511", "1", "", QStringLiteral("811"), QStringLiteral("1"), QString()},
            {"511", "\t1", "Far\tClose", QStringLiteral("811"), QStringLiteral("1"), QStringLiteral("Close")},
            {"511", "", "close", QString(), QString(), QStringLiteral("close")}, // the primary picture
            {"510", "7", "Far", QStringLiteral("810"), QString(), QString()},    // no pose "7": the primary
    };
    // "9\t2" finds nothing for 9 and takes 820 by pose 2; "\t1" passes over the empty entry. A
    // view comes back as it was asked, "close" or "Close", yet both give the same view id.
    for (const auto& c : cases) {
        const CCompositePage::ImagePick pick = page->PickSubjectImages(
                QString::fromLatin1(c.subject), {{QString::fromLatin1(c.pose), QString::fromLatin1(c.view)}});
        const QString image =
                c.image.isEmpty() ? document.GetSubjectPrimaryImage(QString::fromLatin1(c.subject)) : c.image;
        EXPECT_EQ(pick.imageKey, image) << c.pose;
        EXPECT_EQ(pick.poseName, c.poseName) << c.pose;
        EXPECT_EQ(pick.viewName, c.viewName) << c.view;
        EXPECT_EQ(pick.viewId, c.viewName.isEmpty() ? QString() : close) << c.view;
    }
    // A subject without pictures gets none.
    Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (530,{J},301,'K530')");
    EXPECT_TRUE(
            page->PickSubjectImages(QStringLiteral("530"), {{QStringLiteral("1"), QStringLiteral("Close")}}).IsEmpty());
}

TEST_F(CompositeRowsDb, RowsByGroupAndByPoseKeepTheVersionsOrder) {
    // The objects are read, changed and written back whole. "Back" and "back" must both match the
    // bottom group, so case does not count.
    CompositeObjects objects = backend->Composites().GetCompositeObjects(composite);
    SetObjectText(objects.Labels, QStringLiteral("513"), QStringLiteral("Back"));
    SetObjectText(objects.Labels, QStringLiteral("514"), QStringLiteral("back"));
    backend->Composites().SetCompositeObjects(composite, objects);
    // 514 now has a label and a relationship, so it qualifies for both outer rows.
    for (const char* tall : {"514", "515"}) {
        backend->Subjects().AddSubjectRelationship(QString::fromLatin1(tall), QStringLiteral("301"));
        backend->Subjects().SetSubjectRelationship(QString::fromLatin1(tall), QStringLiteral("301"),
                                                   QStringLiteral("Tall"));
    }
    const struct {
        const char* topPose;
        const char* topView;
        QStringList top, bottom;
    } cases[] = {
            // 514 is in both groups: the bottom row; 511 has the top row's
            // pose and view.
            {"2", "Close", {"511", "515"}, {"513", "514"}},
            // Without a top-row pose and view only the group reaches it.
            {"", "", {"515"}, {"513", "514"}},
    };
    for (const auto& c : cases) {
        // The version is set before Page(), so each round opens its page on the new settings.
        // Poses "1", "M" and "2" differ so that a pick shows which setting it came from.
        SetVersion([&](CompositeVersion& v) {
            v.ImagePose = QStringLiteral("1");
            v.ImagePoseMain = QStringLiteral("M");
            v.ImageViewMain = QStringLiteral("MV");
            v.TopRowImagePose = QString::fromLatin1(c.topPose);
            v.TopRowImageView = QString::fromLatin1(c.topView);
            v.TopRowImageGroup = QStringLiteral("Tall");
            v.BottomRowImageGroup = QStringLiteral("Back");
        });
        const auto page = Page();
        const CCompositePage::Rows rows = page->SortIntoRows(Placed(*page));
        EXPECT_EQ(Ids(rows.top), InOrder(*page, c.top)) << c.topPose;
        EXPECT_EQ(Ids(rows.bottom), InOrder(*page, c.bottom)) << c.topPose;
        // Whatever is in neither outer row must be in the middle, so no placed subject may get
        // lost.
        QStringList middle;
        for (const QString& subject : page->PlacedSubjects())
            if (!c.top.contains(subject) && !c.bottom.contains(subject))
                middle << subject;
        EXPECT_EQ(Ids(rows.middle), InOrder(*page, middle)) << c.topPose;
        for (const auto& pick : rows.bottom) {
            EXPECT_EQ(pick.pose, QStringLiteral("M"));
            EXPECT_EQ(pick.view, QStringLiteral("MV"));
        }
        // 515 gets in by its group alone, so only 511 is checked for the top pose. In the second
        // round 511 is in the middle and nothing is checked here.
        for (const auto& pick : rows.top)
            if (pick.subject == QStringLiteral("511")) {
                EXPECT_EQ(pick.pose, QStringLiteral("2"));
                EXPECT_EQ(pick.view, QStringLiteral("Close"));
            }
        for (const auto& pick : rows.middle)
            EXPECT_EQ(pick.pose, QStringLiteral("1"));
    }
}

} // namespace

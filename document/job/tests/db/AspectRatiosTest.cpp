// Aspect ratios, image trims and head guides on the real server.
#include "document/tests/db/JobFixture.h"

#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/job/aspect/AspectRatioSettings.h"

namespace {

// Fixture for comparing the settings the back-end hands out with the rows in the tables. Its
// helpers turn both into short strings, so that one comparison checks content and order together.
class AspectRatiosDb : public JobFixture {
protected:
    AspectRatiosDb() : JobFixture(QStringLiteral("aspect")) {}

    // Reads jobId at each call, since a test may insert and open another job.
    QByteArray Job() const { return QByteArray::number(jobId); }

    // An asterisk after the description marks an inherited entry, one that does not belong to the
    // job itself.
    static QStringList Descriptions(const AspectRatioSettings& settings) {
        QStringList texts;
        for (const AspectRatio& entry : settings.Ratios.Entries())
            texts.append(entry.Description + (entry.Inherited ? "*" : ""));
        return texts;
    }

    // Lists the job's own rows of one image type as "sequence:description:X/Y", for example
    // "1:A:2/9". Global and season rows are left out because the query asks for the JobID.
    QStringList JobRowsBySequence(int imageType) {
        auto rows =
                connection->Execute("SELECT CONCAT(Sequence,':',Description,':',X,'/',Y) FROM AspectRatios WHERE "
                                    "JobID=" +
                                    Job() + " AND ImageType=" + QByteArray::number(imageType) + " ORDER BY Sequence");
        QStringList texts;
        sql::Value value;
        while (rows->Next() && rows->Get(0, &value))
            texts.append(value.ToQString());
        return texts;
    }
};

TEST_F(AspectRatiosDb, ATypeWithoutRowsHasTheDefaults) {
    const AspectRatioSettings& settings = backend->AspectRatios().GetAspectRatioSettings(-2);
    EXPECT_EQ(settings.Ratios.Count(), 0);
    EXPECT_FALSE(settings.ImageTrim.IsOn);
    // X * 10 + Y checks both numbers at once: 11 is 1 by 1, and the 23 further down is 2 by 3.
    EXPECT_EQ(settings.ImageTrim.X * 10 + settings.ImageTrim.Y, 11);
    const HeadGuideSetting& guide = settings.HeadGuide;
    EXPECT_FALSE(guide.IsOn);
    EXPECT_FLOAT_EQ(guide.Center, 0.5f);
    EXPECT_FLOAT_EQ(guide.Top, 0.08f);
    EXPECT_FLOAT_EQ(guide.Bottom, 0.82f);
    EXPECT_EQ(guide.X * 10 + guide.Y, 23);
}

TEST_F(AspectRatiosDb, SavingWritesOnlyTheJobsEntriesInSequenceAndDropsTheRest) {
    connection->Execute("INSERT INTO Seasons (SeasonID,Code) VALUES (4,'S4'),(5,'S5')");
    // The job belongs to season 4, so that season's row is inherited and the one of season 5 must
    // not appear.
    jobId = InsertJob(QStringLiteral("Season job"), QStringLiteral("SEASON23"), 4);
    OpenJob(jobId);
    // The NULL columns give a row its scope: both NULL is global, a SeasonID alone is the
    // season's, a JobID alone the job's. G2 is inserted before G1 to show that Sequence sets the
    // order, not insertion.
    connection->Execute("INSERT INTO AspectRatios (SeasonID,JobID,ImageType,Sequence,Description,X,Y) VALUES "
                        "(NULL,NULL,-2,2,'G2',5,7),(NULL,NULL,-2,1,'G1',4,5),(4,NULL,-2,1,'S1',8,10),"
                        "(5,NULL,-2,1,'other season',1,1),(NULL,NULL,-1,1,'other type',1,1),"
                        "(NULL," +
                        Job() + ",-2,1,'J1',1,1),(NULL," + Job() +
                        ",-2,2,'J2',1,1),"
                        "(NULL," +
                        Job() + ",-2,3,'J3',1,1),(NULL," + Job() + ",-2,4,'J4',1,1)");

    AspectRatioSettings settings = backend->AspectRatios().GetAspectRatioSettings(-2);
    // Global entries, then the job's, then the season's: none replaces another.
    EXPECT_EQ(Descriptions(settings), (QStringList{"G1*", "G2*", "J1", "J2", "J3", "J4", "S1*"}));

    // Keeps G1, G2 and S1 and puts A and B in place of J1 to J4, so the save has two rows to
    // overwrite and two to remove.
    AspectRatioList list;
    for (const AspectRatio& entry : settings.Ratios.Entries()) {
        if (entry.Inherited)
            list.Append(entry);
    }
    for (const char* text : {"A", "B"}) {
        AspectRatio entry;
        entry.Description = text;
        entry.X = text[0] == 'A' ? 2 : 3;
        entry.Y = 9;
        list.Append(entry);
    }
    settings.Ratios = list;
    // Drops the events raised so far, so that the check sees only those of the save.
    events.Clear();
    backend->AspectRatios().SetAspectRatioSettings(-2, settings);
    EXPECT_EQ(events.Names(), QStringList{"AspectRatiosChangeEvent"});
    // A and B are numbered 1 and 2 although they stand fourth and fifth in the list: inherited
    // entries are neither written nor counted.
    EXPECT_EQ(JobRowsBySequence(-2), (QStringList{"1:A:2/9", "2:B:3/9"}));

    // Saving again updates in place: the scope key never rests on a NULL.
    backend->AspectRatios().SetAspectRatioSettings(-2, settings);
    EXPECT_EQ(JobRowsBySequence(-2), (QStringList{"1:A:2/9", "2:B:3/9"}));
    // The two global rows, both seasons' rows and the one of the other image type are untouched by
    // the two saves.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AspectRatios WHERE JobID IS NULL"), 5);

    // After the refresh A and B, which were appended last, stand between the global entries and
    // the season's: the order follows the scope, not the list that was saved.
    backend->Jobs().RefreshJob();
    EXPECT_EQ(Descriptions(backend->AspectRatios().GetAspectRatioSettings(-2)),
              (QStringList{"G1*", "G2*", "A", "B", "S1*"}));
}

// Stored, 17 is in the high byte and 51 in the low one; in memory they change places and 34 stays
// in the middle. Three different values are used so that a wrong order shows. Saving has to swap
// them back.
TEST_F(AspectRatiosDb, ColoursAreStoredRedHighAndHeldRedLow) {
    connection->Execute("INSERT INTO AspectRatios (JobID,ImageType,Sequence,Description,X,Y,Color) VALUES (" + Job() +
                        ",-2,1,'coloured',1,1," + QByteArray::number((17 << 16) | (34 << 8) | 51) + ")");
    AspectRatioSettings settings = backend->AspectRatios().GetAspectRatioSettings(-2);
    ASSERT_EQ(settings.Ratios.Count(), 1);
    EXPECT_EQ(settings.Ratios.At(0).Color, quint32((51 << 16) | (34 << 8) | 17));

    backend->AspectRatios().SetAspectRatioSettings(-2, settings);
    EXPECT_EQ(Count("SELECT Color FROM AspectRatios WHERE JobID=" + Job()), (17 << 16) | (34 << 8) | 51);
}

TEST_F(AspectRatiosDb, HeadGuidesAreStoredInRoundedPercentExceptForIndividualImages) {
    AspectRatioSettings settings;
    // The values are whether the trim is on, then X and Y, as the query on ImageTrims below
    // confirms.
    settings.ImageTrim = {true, 4, 5};
    settings.HeadGuide.IsOn = true;
    // 12.5 percent lies exactly between two whole numbers and is expected as 13, so the rounding
    // goes up here and does not cut off.
    settings.HeadGuide.Top = 0.125f;
    settings.HeadGuide.Center = 0.08f;
    settings.HeadGuide.Bottom = 0.6f;
    for (int imageType : {-2, -1})
        backend->AspectRatios().SetAspectRatioSettings(imageType, settings);

    // Both image types get a trim row, but only one head guide row is written: the one for -1 is
    // left out.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageTrims WHERE JobID=" + Job() + " AND IsOn=1 AND X=4 AND Y=5"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM HeadGuides WHERE JobID=" + Job()), 1);
    EXPECT_EQ(Scalar("SELECT CONCAT(ImageType,':',Top,':',Center,':',Bottom) FROM HeadGuides").ToQString(),
              QStringLiteral("-2:13:8:60"));

    backend->Jobs().RefreshJob();
    const HeadGuideSetting& guide = backend->AspectRatios().GetAspectRatioSettings(-2).HeadGuide;
    EXPECT_TRUE(guide.IsOn);
    // What was saved as 0.125 comes back as 0.13, since the table holds whole percents.
    EXPECT_FLOAT_EQ(guide.Top, 0.13f);
    EXPECT_FLOAT_EQ(guide.Center, 0.08f);
}

// Renaming ImageTrims makes the load throw. Had the failed attempt left its aspect ratio behind,
// the retry would list "only*" twice.
TEST_F(AspectRatiosDb, ALoadThatFailedIsRetriedFromAnEmptyList) {
    connection->Execute("INSERT INTO AspectRatios (ImageType,Sequence,Description,X,Y) VALUES (-2,1,'only',1,1)");
    connection->Execute("RENAME TABLE ImageTrims TO ImageTrimsAway");
    // A failed EXPECT does not end the test, so the table gets its name back on the next line
    // either way.
    EXPECT_ANY_THROW(backend->AspectRatios().GetAspectRatioSettings(-2));
    connection->Execute("RENAME TABLE ImageTrimsAway TO ImageTrims");

    EXPECT_EQ(Descriptions(backend->AspectRatios().GetAspectRatioSettings(-2)), QStringList{"only*"});
}

TEST_F(AspectRatiosDb, ATrimAndAHeadGuideAreReadAloneOrTogether) {
    struct Case {
        int imageType;
        bool trim;
        bool guide;
    };
    // The four types cover each combination of trim row and guide row, so that one missing row
    // cannot hide the other or spoil its defaults.
    const Case cases[] = {{-2, true, false}, {-1, false, true}, {3, true, true}, {4, false, false}};
    for (const Case& c : cases) {
        const QByteArray type = QByteArray::number(c.imageType);
        if (c.trim)
            connection->Execute("INSERT INTO ImageTrims (JobID,ImageType,IsOn,X,Y) VALUES (" + Job() + "," + type +
                                ",1,4,5)");
        if (c.guide)
            connection->Execute("INSERT INTO HeadGuides (JobID,ImageType,IsOn,X,Y,Top,Bottom,Center) VALUES (" + Job() +
                                "," + type + ",1,3,4,10,70,40)");
    }
    // One refresh after all the inserts; the loop below then reads each type's settings.
    backend->Jobs().RefreshJob();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageType);
        const AspectRatioSettings& settings = backend->AspectRatios().GetAspectRatioSettings(c.imageType);
        EXPECT_EQ(settings.ImageTrim.IsOn, c.trim);
        // 45 is the inserted 4 by 5 and 11 the default 1 by 1. The guide checks work alike: 34 or
        // the default 23, and the inserted 70 percent as 0.7 or the default 0.82.
        EXPECT_EQ(settings.ImageTrim.X * 10 + settings.ImageTrim.Y, c.trim ? 45 : 11);
        EXPECT_EQ(settings.HeadGuide.IsOn, c.guide);
        EXPECT_EQ(settings.HeadGuide.X * 10 + settings.HeadGuide.Y, c.guide ? 34 : 23);
        EXPECT_FLOAT_EQ(settings.HeadGuide.Bottom, c.guide ? 0.7f : 0.82f);
    }
}

} // namespace

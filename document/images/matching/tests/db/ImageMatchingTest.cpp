// Matching on the real server: object image lists in number order, primary
// images, match objects, removal of a matched object, shifting runs of
// matches, the batched write and what it does with hostile texts, and a
// failed immediate write that leaves the cache as it was.
#include "document/tests/db/JobFixture.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "base/options/Options.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>

namespace {

class ImageMatchingDb : public JobFixture {
protected:
    ImageMatchingDb() : JobFixture(QStringLiteral("matches")) {}

    QString InsertImage(int type, int number) {
        connection->Execute("INSERT INTO Images (JobID,Type,Number,ImageKey) VALUES (" + QByteArray::number(jobId) +
                            "," + QByteArray::number(type) + "," + QByteArray::number(number) + ",RandomUserKey())");
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }
    QString InsertSubject() {
        connection->Execute("INSERT INTO Subjects (JobID,SubjectKey) VALUES (" + QByteArray::number(jobId) +
                            ",RandomUserKey())");
        return Scalar("SELECT LAST_INSERT_ID()").ToQString();
    }
    // The group images 1..n (type -2).
    QStringList Sequence(int n) {
        QStringList ids;
        for (int i = 1; i <= n; ++i)
            ids << InsertImage(-2, i);
        return ids;
    }
    // The kind and object of each image, e.g. "2:5" or "0:".
    QStringList Matches(const QStringList& ids) {
        QStringList out;
        for (const QString& id : ids) {
            const MatchInfo match = backend->Images().Matching().GetMatchInfo(id);
            out << QString::number(match.Kind) + ":" + match.ObjectKey;
        }
        return out;
    }
    // Records the images of MatchChangedEvent.
    QStringList changed;
    void RecordChanges() {
        events.onEvent = [this](Event* event) {
            if (auto* match = EventAs<MatchChangedEvent>(event))
                changed << match->reference;
        };
    }
};

TEST_F(ImageMatchingDb, ObjectListsPrimaryImagesAndMatchObjects) {
    const QString subject = InsertSubject();
    QMap<int, QString> byNumber;
    for (int number : {7, 3, 12})
        byNumber[number] = InsertImage(-2, number);
    for (int number : {7, 3, 12})
        backend->Images().Matching().MatchWithSubject(byNumber[number], subject);
    EXPECT_EQ(backend->Images().Matching().GetSubjectMatchedImages(subject),
              (IdList{byNumber[3], byNumber[7], byNumber[12]}));
    EXPECT_EQ(FreshBackend()->Images().Matching().GetSubjectMatchedImages(subject),
              (IdList{byNumber[3], byNumber[7], byNumber[12]}));

    // Two other primaries are cleared, one change each, then the image's own.
    backend->Images().Matching().SetMatchPrimary(byNumber[3], true);
    backend->Images().Matching().SetMatchPrimary(byNumber[7], true); // clears 3
    RecordChanges();
    connection->Execute("UPDATE ImageMatches SET IsPrimary=1 WHERE ImageID=" + byNumber[3].toLatin1());
    backend->Jobs().ResetJobState(); // 3 and 7 both primary now
    backend->Images().Matching().SetMatchPrimary(byNumber[12], true);
    EXPECT_EQ(changed, (QStringList{byNumber[3], byNumber[7], byNumber[12]}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageMatches WHERE IsPrimary=1"), 1);
    EXPECT_EQ(document.GetSubjectPrimaryImage(subject), byNumber[12]);

    // A type -1 image matched to the subject has a match object but no match
    // object of the sequence.
    const QString single = InsertImage(-1, 1);
    backend->Images().Matching().MatchWithSubject(single, subject);
    EXPECT_EQ(document.GetImageMatchObject(single), ObjectRef());
    EXPECT_EQ(document.GetMatchObject(single), ObjectRef(ObjectKindSubject, subject));
    EXPECT_EQ(document.GetImageMatchObject(byNumber[3]), ObjectRef(ObjectKindSubject, subject));
    backend->Images().Matching().MatchWithMiscellaneous(byNumber[3], QStringLiteral("teacher"));
    EXPECT_EQ(document.GetMatchObject(byNumber[3]), ObjectRef(ObjectKindMiscellaneous, QString()));
    EXPECT_THROW(backend->Images().Matching().GetMatchedSubject(byNumber[3]), CMyException);
    // An id is text: a marker in it is no place for the kind.
    try {
        backend->Images().Matching().GetMatchedSubject(QStringLiteral("7%1"));
        ADD_FAILURE() << "an unmatched id was taken as matched";
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetText(), QStringLiteral("Image 7%1 is not matched with an object of kind ") +
                                       QString::number(ObjectKindSubject));
    }
    EXPECT_EQ(document.GetImageForObject(ObjectRef(ObjectKindImage, "999"), QString()), QStringLiteral("999"));
    EXPECT_THROW(document.GetImageForObject(ObjectRef(ObjectKindTicket, "1"), QString()), std::invalid_argument);

    // Removing the subject leaves its images unmatched, in the cache and the
    // database.
    backend->Subjects().RemoveSubject(subject);
    EXPECT_FALSE(backend->Images().Matching().IsMatched(byNumber[7]));
    EXPECT_FALSE(backend->Images().Matching().IsMatched(single));
    EXPECT_TRUE(backend->Images().Matching().GetSubjectMatchedImages(subject).isEmpty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageMatches WHERE SubjectID IS NOT NULL"), 0);
}

TEST_F(ImageMatchingDb, ShiftsMoveRunsAndRefuseWhenNoImageIsFree) {
    const QStringList ids = Sequence(5);
    const QString a = InsertSubject(), b = InsertSubject(), c = InsertSubject(), d = InsertSubject();
    backend->Images().Matching().MatchWithSubject(ids[0], a);
    backend->Images().Matching().MatchWithSubject(ids[1], b);
    backend->Images().Matching().MatchWithSubject(ids[2], c);
    backend->Images().Matching().MatchWithSubject(ids[4], d);
    RecordChanges();
    events.Clear();
    EXPECT_TRUE(backend->Images().Matching().ShiftMatchesDown(ids[0]));
    const QString s = QString::number(ObjectKindSubject) + ":";
    EXPECT_EQ(Matches(ids), (QStringList{"0:", s + a, s + b, s + c, s + d}));
    EXPECT_EQ(changed, (QStringList{ids[0], ids[1], ids[2], ids[3]}));
    EXPECT_EQ(events.Names().first(), QStringLiteral("MatchMovingEvent"));
    EXPECT_EQ(events.Names().last(), QStringLiteral("MatchMovedEvent"));
    // Batched: the database follows on the flush.
    EXPECT_TRUE(backend->Images().Matching().HasDirtyMatches());
    backend->FlushDeferredWrites();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageMatches WHERE SubjectID IS NOT NULL"), 4);
    EXPECT_EQ(FreshBackend()->Images().Matching().GetMatchInfo(ids[3]).ObjectKey, c);

    // Now the run from index 1 fills the sequence: no free image after it.
    changed.clear();
    events.Clear();
    EXPECT_FALSE(backend->Images().Matching().ShiftMatchesDown(ids[1]));
    EXPECT_EQ(Matches(ids), (QStringList{"0:", s + a, s + b, s + c, s + d}));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(events.Names(), (QStringList{"MatchMovingEvent", "MatchMovedEvent"}));

    // Up from the last image frees index 0's neighbour run: A..D move up.
    EXPECT_TRUE(backend->Images().Matching().ShiftFollowingMatchesUp(ids[1]));
    EXPECT_EQ(Matches(ids), (QStringList{s + a, s + b, s + c, s + d, "0:"}));

    // A locked image is never moved and ends a run.
    backend->Images().Matching().SetMatchLocked(ids[0], true);
    EXPECT_FALSE(backend->Images().Matching().CanShiftMatchesDown(ids[0]));
    EXPECT_FALSE(backend->Images().Matching().ShiftMatchesDown(ids[0]));
    EXPECT_FALSE(backend->Images().Matching().ShiftMatchesDown(QString())); // the place after the last image
}

TEST_F(ImageMatchingDb, SlidingMatchesShiftTheRunOrMatchOutsideTheSequenceDirectly) {
    const QStringList ids = Sequence(3);
    const QString a = InsertSubject(), b = InsertSubject(), n = InsertSubject();
    backend->Images().Matching().MatchWithSubject(ids[0], a);
    backend->Images().Matching().MatchWithSubject(ids[1], b);
    const QString single = InsertImage(-1, 1);
    backend->Images().Matching().MatchWithSubject(single, a);

    GetOptions().MatchTableSlide = true;
    backend->Images().Matching().MatchWithSubject(ids[1], n);
    const QString s = QString::number(ObjectKindSubject) + ":";
    EXPECT_EQ(Matches(ids), (QStringList{s + a, s + n, s + b}));
    // An image outside the sequence is matched as it is.
    backend->Images().Matching().MatchWithSubject(single, n);
    EXPECT_EQ(backend->Images().Matching().GetMatchedSubject(single), n);
    // With no free image the slide is refused with a clear error.
    EXPECT_THROW(backend->Images().Matching().MatchWithSubject(ids[0], n), CMyException);
    GetOptions().MatchTableSlide = false;
    EXPECT_EQ(Matches(ids), (QStringList{s + a, s + n, s + b}));
}

TEST_F(ImageMatchingDb, UnmatchAllKeepsOtherTypesAndTheMonitorSettingIsAlwaysWritten) {
    const QStringList ids = Sequence(2);
    const QString single = InsertImage(-1, 1);
    const QString subject = InsertSubject();
    for (const QString& id : ids + QStringList{single})
        backend->Images().Matching().MatchWithSubject(id, subject);
    events.Clear();
    backend->Images().Matching().UnmatchAll();
    EXPECT_EQ(events.Names(),
              (QStringList{"UnmatchingWithEvent", "MatchChangedEvent", "UnmatchingWithEvent", "MatchChangedEvent"}));
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(ImageID) FROM ImageMatches").ToQString(), single);

    for (bool value : {true, true}) {
        events.Clear();
        backend->Images().Matching().SetMonitorMismatched(value);
        EXPECT_EQ(events.Names(), QStringList{"MonitorMismatchedChanged"});
    }
    EXPECT_TRUE(backend->Images().Matching().GetMonitorMismatched());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JobSettings WHERE KeyName='MonitorMismatched' AND IntegerValue=1"), 1);
}

TEST_F(ImageMatchingDb, TheBatchRefusesAKeyThatIsNoIdBeforeWritingAnything) {
    const QStringList ids = Sequence(3);
    const QString a = InsertSubject();
    backend->Images().Matching().MatchWithSubject(ids[0], a);
    GetOptions().MatchTableSlide = true;
    backend->Images().Matching().MatchWithSubject(ids[0], QStringLiteral("1) OR (1=1"));
    GetOptions().MatchTableSlide = false;
    ASSERT_TRUE(backend->Images().Matching().HasDirtyMatches());
    EXPECT_THROW(backend->WriteMatchBatch(), CMyException);
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(CONCAT(ImageID,':',SubjectID)) FROM ImageMatches").ToQString(),
              ids[0] + ":" + a);
}

TEST_F(ImageMatchingDb, BatchesOfThirtyTwoBindEveryText) {
    QStringList ids;
    for (int i = 1; i <= 40; ++i)
        ids << InsertImage(-2, i);
    const QString hostile = QStringLiteral("O'Brien \\ x') OR 1=1 -- ");
    backend->Images().Matching().MatchWithMiscellaneous(ids[0], hostile);
    for (int i = 1; i < 39; ++i)
        backend->Images().Matching().MatchWithMiscellaneous(ids[i], QStringLiteral("m%1").arg(i));
    // Forty changes while batching: the run of 39 moves down by one.
    ASSERT_TRUE(backend->Images().Matching().ShiftPrecedingMatchesDown(ids[39])); // 39 images move down by one
    EXPECT_TRUE(backend->Images().Matching().HasDirtyMatches());
    EXPECT_TRUE(backend->WriteMatchBatch());  // 32
    EXPECT_FALSE(backend->WriteMatchBatch()); // 8
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ImageMatches"), 39);

    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=%1").arg(testdb::Port()),
                  QStringLiteral("--user=") + testdb::User(), QStringLiteral("--password=") + testdb::Password(),
                  QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-r"), db.Name(), QStringLiteral("-e"),
                  QStringLiteral("SELECT Miscellaneous FROM ImageMatches WHERE ImageID=%1").arg(ids[1])});
    ASSERT_TRUE(client.waitForFinished());
    EXPECT_EQ(client.readAllStandardError(), QByteArray());
    EXPECT_EQ(QString::fromUtf8(client.readAllStandardOutput()), hostile + "\n");
    EXPECT_EQ(FreshBackend()->Images().Matching().GetMatchMiscellaneous(ids[1]), hostile);
}

TEST_F(ImageMatchingDb, AFailedWriteLeavesTheCacheAsItWasAndAClosedJobWritesWhatItCan) {
    const QStringList ids = Sequence(2);
    const QString subject = InsertSubject();
    backend->Images().Matching().MatchWithSubject(ids[0], subject);
    // A subject id without a row is refused by the foreign key.
    EXPECT_ANY_THROW(backend->Images().Matching().MatchWithSubject(ids[0], QStringLiteral("999999")));
    EXPECT_EQ(backend->Images().Matching().GetMatchedSubject(ids[0]), subject);
    EXPECT_EQ(backend->Images().Matching().GetSubjectMatchedImages(subject), IdList{ids[0]});
    EXPECT_TRUE(backend->Images().Matching().GetSubjectMatchedImages(QStringLiteral("999999")).isEmpty());

    // A dirty match whose image went meanwhile is dropped at the close with
    // one report, and the job still closes.
    backend->Images().Matching().UnmatchImageAt(2);
    ASSERT_TRUE(backend->Images().Matching().ShiftMatchesDown(ids[0]));
    connection->Execute("DELETE FROM Subjects WHERE SubjectID=" + subject.toLatin1());
    ScopedReportCapture reports;
    EXPECT_TRUE(backend->Jobs().CloseJob());
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_FALSE(backend->Images().Matching().HasDirtyMatches());
}

} // namespace

namespace {

TEST_F(ImageMatchingDb, MatchingByPositionAndWithAFolderAndTheObjectsImages) {
    const QStringList ids = Sequence(5);
    const QString subject = InsertSubject();
    connection->Execute("INSERT INTO Families (JobID,FamilyKey,Name) VALUES (" + QByteArray::number(jobId) +
                        ",'FAM1','Doe')");
    const QString family = Scalar("SELECT LAST_INSERT_ID()").ToQString();
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 1"), {});
    EXPECT_FALSE(backend->Images().Matching().SubjectHasMatchedImages(subject));

    // Positions count from 1 along the match sequence.
    backend->Images().Matching().MatchSubjectAt(1, subject);
    backend->Images().Matching().MatchFamilyAt(2, family);
    backend->Images().Matching().MatchFolderAt(3, folder);
    backend->Images().Matching().MatchMiscellaneousAt(4, QStringLiteral("teacher"));
    const QString s = QString::number(ObjectKindSubject) + ":", f = QString::number(ObjectKindFamily) + ":",
                  g = QString::number(ObjectKindFolder) + ":", m = QString::number(ObjectKindMiscellaneous) + ":";
    EXPECT_EQ(Matches(ids), (QStringList{s + subject, f + family, g + folder, m, "0:"}));
    EXPECT_EQ(backend->Images().Matching().GetMatchInfo(ids[3]).Miscellaneous, QStringLiteral("teacher"));
    EXPECT_THROW(backend->Images().Matching().MatchSubjectAt(6, subject), std::out_of_range);
    EXPECT_THROW(backend->Images().Matching().UnmatchImageAt(0), std::out_of_range);
    EXPECT_TRUE(backend->Images().Matching().SubjectHasMatchedImages(subject));
    EXPECT_TRUE(backend->Images().Matching().FamilyHasMatchedImages(family));
    EXPECT_TRUE(backend->Images().Matching().FolderHasMatchedImages(folder));

    // A single image (type -1) is matched with the folder directly.
    const QString single = InsertImage(-1, 1);
    backend->Images().Matching().MatchWithFolder(single, folder);
    EXPECT_EQ(document.GetMatchObject(single), ObjectRef(ObjectKindFolder, folder));

    // The image for an object is its primary image.
    backend->Images().Matching().SetMatchPrimary(ids[0], true);
    backend->Images().Matching().SetMatchPrimary(ids[1], true);
    backend->Images().Matching().SetMatchPrimary(ids[2], true);
    EXPECT_EQ(document.GetImageForObject(ObjectRef(ObjectKindSubject, subject), QString()), ids[0]);
    EXPECT_EQ(document.GetImageForObject(ObjectRef(ObjectKindFamily, family), QString()), ids[1]);
    EXPECT_EQ(document.GetImageForObject(ObjectRef(ObjectKindFolder, folder), QString()), ids[2]);

    backend->Images().Matching().UnmatchImageAt(2);
    EXPECT_FALSE(backend->Images().Matching().FamilyHasMatchedImages(family));
    backend->FlushDeferredWrites();
    EXPECT_FALSE(FreshBackend()->Images().Matching().FamilyHasMatchedImages(family));
    EXPECT_TRUE(FreshBackend()->Images().Matching().FolderHasMatchedImages(folder));

    // Up from an image: the run before it moves up into the free image
    // before the run and frees the image before it. Up from the end: the run
    // at the end moves.
    EXPECT_TRUE(backend->Images().Matching().ShiftMatchesUp(ids[4]));
    EXPECT_EQ(Matches(ids), (QStringList{s + subject, g + folder, m, "0:", "0:"}));
    backend->Images().Matching().MatchSubjectAt(5, subject);
    EXPECT_TRUE(backend->Images().Matching().ShiftMatchesUp(QString()));
    EXPECT_EQ(Matches(ids), (QStringList{s + subject, g + folder, m, s + subject, "0:"}));
    backend->FlushDeferredWrites();
    EXPECT_EQ(FreshBackend()->Images().Matching().GetMatchInfo(ids[1]).ObjectKey, folder);
}

} // namespace

// Arrangements over the job document on the real server: a solve is stored
// once (one row, one INSERT), reused by later arrangements and by a fresh
// session, solved again when the stored result does not match, stored under
// each start's own key, and never stored when refused or stopped. The
// stored column is read back with python3's zlib and base64.
#include "document/tests/db/JobFixture.h"

#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "pages/composite/arrangement/Arrangement.h"
#include "pages/composite/arrangement/ArrangementKey.h"
#include "pages/composite/arrangement/ArrangementText.h"
#include "pages/composite/arrangement/tests/ArrangementTestRequests.h"

#include <QProcess>

#include <memory>

using namespace arrangementtest;

namespace {

const pmvImage::MeasuredSize kSquare = Size(pmvImage::UnitsRelative, 1, 1);

ArrangementRequest ClassRequest() {
    ArrangementRequest request;
    ArrangementBlock top = Holder(10, 10, 250, 120);
    top.boardPlace = BoardMiddleRow;
    top.obstacles = {Mm(30, 30, 30, 20)};
    request.blocks = {top, Holder(10, 140, 250, 60)};
    return request;
}

ArrangementInput InputOf(const ArrangementRequest& request, int count) {
    ArrangementInput input;
    input.request = request;
    input.itemCount = count;
    input.flags = RowsPlain;
    input.boardSize = Size(pmvImage::UnitsMillimetre, 60, 15);
    return input;
}

class ArrangementStoreDb : public JobFixture {
protected:
    ArrangementStoreDb() : JobFixture(QStringLiteral("arrangements")), cache(&document) {}

    void Start(Arrangement& arrangement, const ArrangementRequest& request, int count) {
        arrangement.Start(request, kSquare, count, RowsPlain, 0, 0, Size(pmvImage::UnitsMillimetre, 60, 15));
    }
    int Rows() { return Count("SELECT COUNT(*) FROM CompositePageArrangements"); }
    QByteArray StoredColumn(const QString& key) {
        auto select = connection->Prepare(
                "SELECT Arrangement FROM CompositePageArrangements WHERE JobID=? AND CompositePageArrangementKey=?");
        select->BindValue(0, sql::Value(jobId));
        select->BindValue(1, sql::Value::FromQString(key));
        return select->Execute()->GetScalar(false).ToAnsi();
    }

    DocumentArrangementCache cache;
};

TEST_F(ArrangementStoreDb, StoresASolveOnceAndLaterArrangementsReuseIt) {
    const int inserts = SessionCounter("Com_insert");
    Arrangement arrangement(&cache);
    Start(arrangement, ClassRequest(), 24);
    arrangement.Wait();
    ASSERT_TRUE(arrangement.IsOk()) << arrangement.GetErrorText().toStdString();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(arrangement.IsDone());
    arrangement.Wait();
    EXPECT_EQ(SessionCounter("Com_insert") - inserts, 1);
    EXPECT_EQ(Rows(), 1);
    const QString key = arrangement.GetKey();
    EXPECT_EQ(key, ArrangementKey(InputOf(ClassRequest(), 24)));

    // The column is the text, zlib-packed and in URL-safe Base64.
    const QString text = FormatArrangement(arrangement.GetResults());
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,zlib,base64;"
                                 "sys.stdout.write(zlib.decompress(base64.urlsafe_b64decode(sys.argv[1])).decode())"),
                  QString::fromLatin1(StoredColumn(key))});
    ASSERT_TRUE(python.waitForFinished());
    EXPECT_EQ(QString::fromLatin1(python.readAllStandardOutput()), text);

    // Another page with the same request: the stored result, no worker, no
    // further INSERT; the same in a fresh session that reads the table.
    Arrangement again(&cache);
    Start(again, ClassRequest(), 24);
    EXPECT_TRUE(again.IsDone());
    EXPECT_TRUE(again.IsOk());
    EXPECT_TRUE(SameResults(again.GetResults(), arrangement.GetResults()));
    EXPECT_EQ(SessionCounter("Com_insert") - inserts, 1);

    CTheDocument freshDocument(FreshBackend());
    DocumentArrangementCache freshCache(&freshDocument);
    Arrangement fresh(&freshCache);
    Start(fresh, ClassRequest(), 24);
    EXPECT_TRUE(fresh.IsDone());
    EXPECT_TRUE(fresh.IsOk());
    EXPECT_EQ(FormatArrangement(fresh.GetResults()), text);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(ArrangementStoreDb, SolvesAgainWhenTheStoredResultLacksACell) {
    const ArrangementInput input = InputOf(ClassRequest(), 10);
    const QString key = ArrangementKey(input);
    ArrangementResults shortOne(2);
    for (int i = 0; i < 9; ++i)
        shortOne[0].cells.push_back(Mm(20 + i, 20, 5, 5));
    backend->Composites().StoreCompositeArrangement(key, FormatArrangement(shortOne));

    Arrangement arrangement(&cache);
    Start(arrangement, ClassRequest(), 10);
    arrangement.Wait();
    EXPECT_TRUE(arrangement.IsOk());
    EXPECT_EQ(CellCount(arrangement.GetResults()), 10u);
    EXPECT_FALSE(SameResults(arrangement.GetResults(), shortOne));
    // The job's copy now answers the solved text.
    EXPECT_EQ(document.LoadCompositeArrangement(key), FormatArrangement(arrangement.GetResults()));
}

TEST_F(ArrangementStoreDb, EachStartStoresUnderItsOwnRequestsKey) {
    Arrangement arrangement(&cache);
    Start(arrangement, ClassRequest(), 12);
    arrangement.Wait();
    const QString firstKey = arrangement.GetKey();
    const QString firstText = FormatArrangement(arrangement.GetResults());

    // The design changed and the page starts its arrangement again.
    ArrangementRequest changed = ClassRequest();
    changed.blocks.pop_back();
    Start(arrangement, changed, 12);
    arrangement.Wait();
    ASSERT_TRUE(arrangement.IsOk());
    const QString secondKey = arrangement.GetKey();
    EXPECT_EQ(secondKey, ArrangementKey(InputOf(changed, 12)));
    EXPECT_NE(secondKey, firstKey);
    EXPECT_EQ(Rows(), 2);

    auto fresh = FreshBackend();
    EXPECT_EQ(fresh->Composites().LoadCompositeArrangement(firstKey), firstText);
    EXPECT_EQ(fresh->Composites().LoadCompositeArrangement(secondKey), FormatArrangement(arrangement.GetResults()));
    EXPECT_EQ(ParseArrangement(fresh->Composites().LoadCompositeArrangement(secondKey)).size(), 1u);
}

TEST_F(ArrangementStoreDb, RefusedFailedAndStoppedStartsStoreNothing) {
    const int inserts = SessionCounter("Com_insert");
    Arrangement refused(&cache);
    refused.Start(ClassRequest(), kSquare, 12, RowsPlain | ArrangementOverlapFlag, 1.0, 0, UnitRelativeSize());
    EXPECT_TRUE(refused.IsDone());
    Arrangement failed(&cache);
    Start(failed, ClassRequest(), 100000);
    failed.Wait();
    EXPECT_FALSE(failed.IsOk());

    // Many large holders whose cells a picture blocks: a long solve,
    // stopped, then destroyed while solving.
    ArrangementRequest slow;
    for (int i = 0; i < 12; ++i) {
        ArrangementBlock holder = Holder(0, i * 1100, 1000, 1000);
        holder.obstacles = {Mm(500, i * 1100 + 500, 990, 990)};
        slow.blocks.push_back(holder);
    }
    Arrangement stopped(&cache);
    Start(stopped, slow, 40);
    stopped.Stop();
    EXPECT_TRUE(stopped.IsDone());
    {
        Arrangement destroyed(&cache);
        Start(destroyed, slow, 40);
        EXPECT_FALSE(destroyed.IsDone());
    }
    EXPECT_EQ(SessionCounter("Com_insert") - inserts, 0);
    EXPECT_EQ(Rows(), 0);
}

} // namespace

// The stores' kept statements on the real server: after the connection was
// killed and came back on a new session, records of every family that were
// not read before still load.
#include "document/sql/tests/db/KillSession.h"
#include "document/tests/db/JobFixture.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

namespace {

class StoreReconnectDb : public JobFixture {
protected:
    StoreReconnectDb() : JobFixture(QStringLiteral("reconnect")) {}
};

TEST_F(StoreReconnectDb, RecordsOfEveryFamilyLoadAfterTheConnectionCameBack) {
    const QString firstFolder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 1A"), DetailsValues());
    const QString secondFolder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 1B"), DetailsValues());
    const QString firstSubject =
            backend->Subjects().AddSubjectWithDetails(firstFolder, QStringLiteral("Ada"), DetailsValues());
    const QString secondSubject =
            backend->Subjects().AddSubjectWithDetails(firstFolder, QStringLiteral("Ben"), DetailsValues());
    const QString firstFamily =
            backend->Families().AddFamily(QString(), firstFolder, QStringLiteral("Lovelace"), DetailsValues());
    const QString secondFamily =
            backend->Families().AddFamily(QString(), firstFolder, QStringLiteral("Baker"), DetailsValues());

    // Forget the records, then read one of each family, so that each store
    // prepares and keeps its record load on the first session.
    backend->Jobs().ResetJobState();
    ASSERT_EQ(backend->Folders().GetFolderName(firstFolder), QStringLiteral("Class 1A"));
    ASSERT_EQ(backend->Subjects().GetSubjectLabel(firstSubject), QStringLiteral("Ada"));
    ASSERT_EQ(backend->Families().GetFamilyName(firstFamily), QStringLiteral("Lovelace"));

    ASSERT_TRUE(KillAndReconnect(db.Connection(), *connection)) << "the connection did not come back";

    EXPECT_EQ(backend->Folders().GetFolderName(secondFolder), QStringLiteral("Class 1B"));
    EXPECT_EQ(backend->Subjects().GetSubjectLabel(secondSubject), QStringLiteral("Ben"));
    EXPECT_EQ(backend->Families().GetFamilyName(secondFamily), QStringLiteral("Baker"));
}

} // namespace

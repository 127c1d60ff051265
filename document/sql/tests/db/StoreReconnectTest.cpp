// The stores' kept statements on the real server: after the connection was
// killed and came back on a new session, records of every family that were
// not read before still load.
#include "document/tests/db/JobFixture.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

namespace {

class StoreReconnectDb : public JobFixture {
protected:
    StoreReconnectDb() : JobFixture(QStringLiteral("reconnect")) {}

    // Kills the back-end's session from another connection and waits until
    // the back-end's connection has come back by itself on a new session.
    void KillAndReconnect() {
        const int id = connection->Execute("SELECT CONNECTION_ID()")->GetScalar(true).ToInt();
        db.Connection().Execute("KILL " + QByteArray::number(id));
        for (int attempt = 0; attempt < 5; ++attempt) {
            try {
                if (connection->Execute("SELECT CONNECTION_ID()")->GetScalar(true).ToInt() != id)
                    return;
            } catch (const sql::Error&) {
                // the first command after the kill fails; the next one reconnects
            }
        }
        FAIL() << "the connection did not come back";
    }
};

TEST_F(StoreReconnectDb, RecordsOfEveryFamilyLoadAfterTheConnectionCameBack) {
    const QString firstFolder = backend->AddFolder(QString(), QStringLiteral("Class 1A"), DetailsValues());
    const QString secondFolder = backend->AddFolder(QString(), QStringLiteral("Class 1B"), DetailsValues());
    const QString firstSubject = backend->AddSubjectWithDetails(firstFolder, QStringLiteral("Ada"), DetailsValues());
    const QString secondSubject = backend->AddSubjectWithDetails(firstFolder, QStringLiteral("Ben"), DetailsValues());
    const QString firstFamily = backend->AddFamily(QString(), firstFolder, QStringLiteral("Lovelace"), DetailsValues());
    const QString secondFamily = backend->AddFamily(QString(), firstFolder, QStringLiteral("Baker"), DetailsValues());

    // Forget the records, then read one of each family, so that each store
    // prepares and keeps its record load on the first session.
    backend->ResetJobState();
    ASSERT_EQ(backend->GetFolderName(firstFolder), QStringLiteral("Class 1A"));
    ASSERT_EQ(backend->GetSubjectLabel(firstSubject), QStringLiteral("Ada"));
    ASSERT_EQ(backend->GetFamilyName(firstFamily), QStringLiteral("Lovelace"));

    KillAndReconnect();

    EXPECT_EQ(backend->GetFolderName(secondFolder), QStringLiteral("Class 1B"));
    EXPECT_EQ(backend->GetSubjectLabel(secondSubject), QStringLiteral("Ben"));
    EXPECT_EQ(backend->GetFamilyName(secondFamily), QStringLiteral("Baker"));
}

} // namespace

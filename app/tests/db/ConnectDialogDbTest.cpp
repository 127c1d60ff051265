// Connecting at start-up: the dialog connects to the private server, a
// start whose stored connection works shows no dialog at all, and one whose
// stored connection is refused shows the dialog with the server's reason.
#include "app/tests/db/WorkstationFixture.h"
#include "app/ui/SqlConnectDlg.h"
#include "base/errors/ErrorReport.h"
#include "base/options/Options.h"
#include "base/ui/ModalDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

class ConnectDialogDb : public WorkstationFixture {
protected:
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(testdb::Port()); }
    testdb::ScratchDatabase m_db{QStringLiteral("connectdlg")};
};

TEST_F(ConnectDialogDb, OkOnTheDialogConnectsToTheServer) {
    GetOptions().YxoPortalUrl.clear();
    GetOptions().YxoPortalUsername.clear();
    GetOptions().YxoPortalPassword.clear();
    sql::StoreConnectionSettings({});
    ScopedAnsweredModalDialogs answered;
    bool shown = false;
    // The program's own dialog, filled in and confirmed as an operator would.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSqlConnectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        dialog->Edit(CSqlConnectDlg::IDC_HOST)->setText(Host());
        dialog->Edit(CSqlConnectDlg::IDC_USERNAME)->setText(testdb::User());
        dialog->Edit(CSqlConnectDlg::IDC_PASSWORD)->setText(testdb::Password());
        dialog->Edit(CSqlConnectDlg::IDC_DBNAME)->setText(m_db.Name());
        dialog->OnOK();
    });
    ScopedQuestionAnswer createSchema(true);
    ASSERT_TRUE(sql::OpenDatabase(nullptr));
    EXPECT_TRUE(shown);
    EXPECT_EQ(sql::OpenDatabaseName(), m_db.Name());
    EXPECT_EQ(GetOptions().SqlHost, Host());
    dynamic_cast<sql::MySql&>(*sql::GetConnection()).Close();
    auto admin = testdb::Connect();
    admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(sql::AuxiliaryDatabaseName(m_db.Name())));
}

TEST_F(ConnectDialogDb, AStartWithAWorkingStoredConnectionShowsNoDialog) {
    ASSERT_TRUE(OpenWorkstationDatabase(m_db.Name()));
    dynamic_cast<sql::MySql&>(*sql::GetConnection()).Close();
    int shown = 0;
    sql::SetConnectDialog([&](QWidget*, sql::ConnectionSettings&, const QString&) {
        ++shown;
        return false;
    });
    EXPECT_TRUE(sql::OpenDatabase(nullptr));
    EXPECT_EQ(shown, 0);
}

// Stored settings the server refuses bring the program's own dialog, which
// says why above the fields; nothing else is shown.
TEST_F(ConnectDialogDb, AStoredUserTheServerRefusesBringsTheDialogWithTheServersReason) {
    const QString refused = QStringLiteral("quenvar_refused_%1").arg(QCoreApplication::applicationPid());
    sql::StoreConnectionSettings({Host(), refused, QStringLiteral("not-a-password"), m_db.Name()});
    ScopedAnsweredModalDialogs answered;
    ScopedReportCapture reports;
    QString said;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSqlConnectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (QLabel* failure = dialog->FailureLabel())
            said = failure->text();
        EXPECT_EQ(dialog->Edit(CSqlConnectDlg::IDC_USERNAME)->text(), refused);
        dialog->reject();
    });
    EXPECT_FALSE(sql::OpenDatabase(nullptr));
    EXPECT_TRUE(said.startsWith(
            QStringLiteral("Failed to connect to database: Error: Access denied for user '%1'").arg(refused)))
            << said.toStdString();
    EXPECT_EQ(reports.Count(), 0);
}

} // namespace

// The connection dialog against the portal double: when OK may be pressed,
// how the probe's answers are judged, the certificate that is not trusted,
// and that Cancel and a failed probe change no option.
#include "app/ui/SqlConnectDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "base/options/Options.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/portal/TestCertificates.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using portaltest::Certificates;
using portaltest::PortalDouble;
using portaltest::Route;

// Both passwords are distinctive strings, so Told() can look for them in each report.
const QString kPortalPassword = QStringLiteral("portal-secret-7");
const QString kDatabasePassword = QStringLiteral("db-secret-9");
// The opening of the report on a failed probe; a reason may follow, as for a wrong password.
const QString kFixedText = QStringLiteral("Can't communicate with web site.\n\n");

// The tests work on the process-wide options, which are saved first and put back afterwards. The
// portal settings start empty, apart from the test authority's file, which lets the portal
// double's certificate pass.
class SqlConnectDlgTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved = GetOptions();
        GetOptions().YxoPortalUrl.clear();
        GetOptions().YxoPortalUsername.clear();
        GetOptions().YxoPortalPassword.clear();
        GetOptions().YxoPortalCaFile = Certificates().caFile;
        GetOptions().YxoPortalTrustedHost.clear();
        GetOptions().YxoPortalTrustedSha256.clear();
    }
    void TearDown() override { GetOptions() = m_saved; }

    // A dialog with the database filled in and the portal as given.
    std::unique_ptr<CSqlConnectDlg> Dialog(const QString& url, const QString& user = QStringLiteral("lab"),
                                           const QString& password = kPortalPassword) {
        auto dialog = std::make_unique<CSqlConnectDlg>(
                nullptr, sql::ConnectionSettings{"db.example", "operator", kDatabasePassword, "jobs"});
        dialog->Edit(CSqlConnectDlg::IDC_PORTAL_URL)->setText(url);
        dialog->Edit(CSqlConnectDlg::IDC_PORTAL_USERNAME)->setText(user);
        dialog->Edit(CSqlConnectDlg::IDC_PORTAL_PASSWORD)->setText(password);
        return dialog;
    }

    // What the operator was told; passwords never appear in it.
    QStringList Told() const {
        QStringList texts;
        for (const ErrorReport& report : m_reports.Reports()) {
            EXPECT_FALSE(report.text.contains(kPortalPassword));
            EXPECT_FALSE(report.text.contains(kDatabasePassword));
            texts << report.text;
        }
        return texts;
    }

    COptions m_saved;
    ScopedReportCapture m_reports;
};

// Host, user and database are required; the database password is optional, as a socket login has
// none. The three portal fields count together: all filled or all empty allows OK, while a lone
// URL or a missing portal password blocks it.
TEST_F(SqlConnectDlgTest, OkNeedsTheServerAndAWholePortalOrNone) {
    const struct {
        const char* name;
        QStringList fields; // host, user, password, database, URL, portal user, portal password
        bool enabled;
    } cases[] = {
            {"everything", {"h", "u", "p", "d", "https://x", "pu", "pp"}, true},
            {"no host", {"", "u", "p", "d", "https://x", "pu", "pp"}, false},
            {"no user", {"h", "", "p", "d", "https://x", "pu", "pp"}, false},
            {"no database", {"h", "u", "p", "", "https://x", "pu", "pp"}, false},
            {"a socket login without password", {"h", "u", "", "d", "https://x", "pu", "pp"}, true},
            {"no portal at all", {"h", "u", "p", "d", "", "", ""}, true},
            {"only a URL", {"h", "u", "p", "d", "https://x", "", ""}, false},
            {"no portal password", {"h", "u", "p", "d", "https://x", "pu", ""}, false},
    };
    // In the order of the fields column above, since the loops pair the two by index.
    const CSqlConnectDlg::Control ids[] = {CSqlConnectDlg::IDC_HOST,           CSqlConnectDlg::IDC_USERNAME,
                                           CSqlConnectDlg::IDC_PASSWORD,       CSqlConnectDlg::IDC_DBNAME,
                                           CSqlConnectDlg::IDC_PORTAL_URL,     CSqlConnectDlg::IDC_PORTAL_USERNAME,
                                           CSqlConnectDlg::IDC_PORTAL_PASSWORD};
    // One dialog serves all the cases, so each case sets all seven fields and nothing is left from
    // the one before.
    CSqlConnectDlg dialog(nullptr, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 7; ++i)
            dialog.Edit(ids[i])->setText(c.fields[i]);
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.enabled);
    }
    // The quenvarer name is not needed.
    for (int i = 0; i < 7; ++i)
        dialog.Edit(ids[i])->setText(cases[0].fields[i]);
    // The first case's values allow OK, so the emptied field is the one thing under test.
    dialog.Edit(CSqlConnectDlg::IDC_QUENVARER)->clear();
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

// The content type decides, not the status: a 500 with text/xml passes, while text/xml with a
// charset parameter fails because the value has to match as a whole. A refused login adds its
// reason to the fixed text.
TEST_F(SqlConnectDlgTest, TheProbeAcceptsOnlyAnAnswerOfTypeTextXml) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    const struct {
        const char* name;
        QJsonObject answer;
        bool accepted;
        QString told;
    } cases[] = {
            {"500 with text/xml", {{"status", 500}, {"type", "text/xml"}, {"body", "<Error/>"}}, true, QString()},
            {"text/xml with a charset",
             {{"type", "text/xml; charset=utf-8"}, {"body", "<YXOOrders/>"}},
             false,
             kFixedText},
            {"an HTML page", {{"type", "text/html"}, {"body", "<html/>"}}, false, kFixedText},
            {"a wrong password",
             {{"user", "lab"}, {"password", "other"}},
             false,
             kFixedText + "Incorrect username/password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        portal.SetRoutes({Route("/yxo/orders", c.answer)});
        portal.ClearRequests();
        m_reports.Clear();
        // An accepted case stores its URL, which would otherwise make the last check of a refused
        // case fail.
        GetOptions().YxoPortalUrl.clear();
        auto dialog = Dialog(portal.BaseUrl());
        dialog->OnOK();
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.accepted);
        // An empty told stands for no report at all, not for a report without text.
        EXPECT_EQ(Told(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
        // ASSERT, because first() below needs a request to exist.
        ASSERT_EQ(portal.Requests().size(), 1);
        EXPECT_EQ(portal.Requests().first().target, "/yxo/orders?probe");
        // The options change only with an accepted probe.
        EXPECT_EQ(GetOptions().YxoPortalUrl, c.accepted ? portal.BaseUrl() : QString());
    }
}

// The portal would accept these credentials, so the refusal comes from the client's side: the
// request arrives without an authorization header, and the operator is pointed to https instead of
// being told that the password is wrong.
TEST_F(SqlConnectDlgTest, CredentialsForAnotherMachineOverPlainHttpAreExplained) {
    PortalDouble portal(PortalDouble::Scheme::Http, QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(portal.IsRunning());
    portal.SetRoutes({Route("/yxo/orders", {{"user", "lab"}, {"password", kPortalPassword}, {"type", "text/xml"}})});
    auto dialog = Dialog(QStringLiteral("http://127.0.0.2:%1").arg(portal.Port()));
    dialog->OnOK();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(Told().size(), 1);
    EXPECT_TRUE(Told().first().startsWith(kFixedText));
    EXPECT_FALSE(Told().first().contains("Incorrect username/password"));
    EXPECT_TRUE(Told().first().contains("https")) << Told().first().toStdString();
    EXPECT_FALSE(portal.Requests().first().HasHeader("authorization"));
}

// Three dialogs in turn meet one portal whose certificate no configured authority vouches for: the
// first question is answered no, the second yes, and the third dialog must pass on what the second
// stored.
TEST_F(SqlConnectDlgTest, AnUnknownCertificateShowsItsFingerprintAndOnceTrustedPasses) {
    PortalDouble portal;
    ASSERT_TRUE(portal.IsRunning());
    portal.SetRoutes({Route("/yxo/orders", {{"type", "text/xml"}, {"body", "<YXOOrders/>"}})});
    GetOptions().YxoPortalCaFile.clear(); // only the system's authorities
    QString fingerprint;
    // Builds the fingerprint as upper-case hex pairs with colons: bytes 0a and ff give 0A:FF: and
    // the last colon is cut off. The cast to unsigned char keeps a byte such as ff from turning
    // negative and printing more than two digits.
    for (const char byte : Certificates().sha256)
        fingerprint += QStringLiteral("%1:").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    fingerprint.chop(1);

    {
        ScopedQuestionAnswer no(false);
        auto dialog = Dialog(portal.BaseUrl());
        dialog->OnOK();
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        ASSERT_EQ(no.Questions().size(), 1);
        EXPECT_TRUE(no.Questions().first().contains(fingerprint)) << no.Questions().first().toStdString();
        // Declining reports the failure with the same fingerprint and stores no trust.
        ASSERT_EQ(Told().size(), 1);
        EXPECT_TRUE(Told().first().contains(fingerprint));
        EXPECT_TRUE(GetOptions().YxoPortalTrustedSha256.isEmpty());
    }
    {
        ScopedQuestionAnswer yes(true);
        auto dialog = Dialog(portal.BaseUrl());
        dialog->OnOK();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Trust is stored as the host together with the fingerprint.
        EXPECT_EQ(GetOptions().YxoPortalTrustedHost, "127.0.0.1");
        EXPECT_EQ(GetOptions().YxoPortalTrustedSha256, fingerprint);
    }
    // Kept with the options: the next dialog asks nothing.
    ScopedQuestionAnswer none(false);
    // A question here would be answered no, so acceptance shows that the stored fingerprint was
    // enough.
    auto again = Dialog(portal.BaseUrl());
    again->OnOK();
    EXPECT_EQ(again->result(), QDialog::Accepted);
    EXPECT_TRUE(none.Questions().isEmpty());
}

// Empty portal fields let OnOK accept without a probe; no portal double runs here to answer one. A
// cancelled dialog leaves the options as they were, an accepted one takes the new value.
TEST_F(SqlConnectDlgTest, NoPortalMeansNoProbeAndCancelChangesNothing) {
    GetOptions().YxoPortalQuenvarer = QStringLiteral("before");
    {
        auto dialog = Dialog(QString(), QString(), QString());
        dialog->Edit(CSqlConnectDlg::IDC_QUENVARER)->setText(QStringLiteral("after"));
        dialog->reject();
        EXPECT_EQ(GetOptions().YxoPortalQuenvarer, "before");
    }
    auto dialog = Dialog(QString(), QString(), QString());
    dialog->Edit(CSqlConnectDlg::IDC_QUENVARER)->setText(QStringLiteral("after"));
    // An empty database password is allowed and must come back empty, not as the one the dialog
    // was opened with.
    dialog->Edit(CSqlConnectDlg::IDC_PASSWORD)->clear();
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(Told().isEmpty());
    EXPECT_EQ(GetOptions().YxoPortalQuenvarer, "after");
    const sql::ConnectionSettings database = dialog->DatabaseSettings();
    EXPECT_EQ(database.host, "db.example");
    EXPECT_EQ(database.password, "");
}

} // namespace

#include "app/ui/SqlConnectDlg.h"

#include "base/errors/Exception.h"
#include "base/errors/OperatorQuestion.h"
#include "base/options/Options.h"
#include "base/errors/ErrorReport.h"
#include "base/WaitCursor.h"
#include "base/net/HttpErrors.h"
#include "base/net/PortalClient.h"
#include "base/ui/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const kCannotCommunicate = "Can't communicate with web site.\n\n";

QLineEdit* AddEdit(QFormLayout& form, QWidget* owner, const QString& label, int id, const QString& text,
                   bool hidden = false) {
    auto* edit = new QLineEdit(text, owner);
    edit->setObjectName(QString::number(id));
    if (hidden)
        edit->setEchoMode(QLineEdit::Password);
    form.addRow(label, edit);
    return edit;
}

QCheckBox* AddCheckBox(QFormLayout& form, QWidget* owner, const QString& label, int id, bool checked) {
    auto* box = new QCheckBox(label, owner);
    box->setObjectName(QString::number(id));
    box->setChecked(checked);
    form.addRow(box);
    return box;
}

QString Fingerprint(const QByteArray& digest) {
    QStringList pairs;
    for (const char byte : digest)
        pairs << QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    return pairs.join(QLatin1Char(':'));
}

} // namespace

CSqlConnectDlg::CSqlConnectDlg(QWidget* parent, const sql::ConnectionSettings& database, const QString& failure)
    : QDialog(parent) {
    const COptions& options = GetOptions();
    m_trustedHost = options.YxoPortalTrustedHost;
    m_trustedSha256 = options.YxoPortalTrustedSha256;
    setWindowTitle(tr("MySQL Connect"));
    // At start-up, before the main window shows, the dialog stands alone.
    if (!parent || !parent->isVisible())
        setWindowFlag(Qt::Window);

    auto* layout = new QVBoxLayout(this);
    if (!failure.isEmpty()) {
        m_failure = new QLabel(failure, this);
        m_failure->setWordWrap(true);
        m_failure->setTextFormat(Qt::PlainText); // the server's words, never markup
        m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m_failure);
    }
    auto* server = new QGroupBox(tr("MySQL Server"), this);
    auto* serverForm = new QFormLayout(server);
    AddEdit(*serverForm, server, tr("&Host:"), IDC_HOST, database.host);
    AddEdit(*serverForm, server, tr("&Username:"), IDC_USERNAME, database.user);
    AddEdit(*serverForm, server, tr("&Password:"), IDC_PASSWORD, database.password, true);
    AddEdit(*serverForm, server, tr("&Database:"), IDC_DBNAME, database.database);
    AddCheckBox(*serverForm, server, tr("&Remember password"), IDC_REMEMBER_PASSWORD, options.RememberPasswords);
    layout->addWidget(server);

    auto* web = new QGroupBox(tr("Web Server"), this);
    auto* webForm = new QFormLayout(web);
    AddEdit(*webForm, web, tr("U&RL:"), IDC_PORTAL_URL, options.YxoPortalUrl);
    AddEdit(*webForm, web, tr("&Username:"), IDC_PORTAL_USERNAME, options.YxoPortalUsername);
    AddEdit(*webForm, web, tr("&Password:"), IDC_PORTAL_PASSWORD, options.YxoPortalPassword, true);
    AddCheckBox(*webForm, web, tr("Refresh in background"), IDC_BACKGROUND_REFRESH, options.YxoPortalEnableRefresh);
    AddCheckBox(*webForm, web, tr("Hold orders with notes"), IDC_HOLD_NOTES, options.YxoPortalHoldNotes);
    AddEdit(*webForm, web, tr("&Quenvarer:"), IDC_QUENVARER, options.YxoPortalQuenvarer);
    layout->addWidget(web);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CSqlConnectDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    for (const Control id :
         {IDC_HOST, IDC_USERNAME, IDC_PASSWORD, IDC_DBNAME, IDC_PORTAL_URL, IDC_PORTAL_USERNAME, IDC_PORTAL_PASSWORD})
        connect(Edit(id), &QLineEdit::textChanged, this, &CSqlConnectDlg::UpdateOkButton);
    UpdateOkButton();
}

QLineEdit* CSqlConnectDlg::Edit(Control id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

QCheckBox* CSqlConnectDlg::CheckBox(Control id) const {
    return findChild<QCheckBox*>(QString::number(id));
}

sql::ConnectionSettings CSqlConnectDlg::DatabaseSettings() const {
    return {Edit(IDC_HOST)->text().trimmed(), Edit(IDC_USERNAME)->text().trimmed(), Edit(IDC_PASSWORD)->text(),
            Edit(IDC_DBNAME)->text().trimmed()};
}

// Host, user and database are needed; the password may be empty (a socket
// login). The portal is given whole or not at all.
void CSqlConnectDlg::UpdateOkButton() {
    const bool database = !Edit(IDC_HOST)->text().trimmed().isEmpty() &&
                          !Edit(IDC_USERNAME)->text().trimmed().isEmpty() &&
                          !Edit(IDC_DBNAME)->text().trimmed().isEmpty();
    int portalFields = 0;
    for (const Control id : {IDC_PORTAL_URL, IDC_PORTAL_USERNAME, IDC_PORTAL_PASSWORD})
        portalFields += Edit(id)->text().isEmpty() ? 0 : 1;
    m_ok->setEnabled(database && (portalFields == 0 || portalFields == 3));
}

bool CSqlConnectDlg::Probe(QString& failure) {
    COptions portal = GetOptions();
    portal.YxoPortalUrl = Edit(IDC_PORTAL_URL)->text().trimmed();
    portal.YxoPortalUsername = Edit(IDC_PORTAL_USERNAME)->text();
    portal.YxoPortalPassword = Edit(IDC_PORTAL_PASSWORD)->text();
    portal.YxoPortalTrustedHost = m_trustedHost;
    portal.YxoPortalTrustedSha256 = m_trustedSha256;
    const HttpClient client = MakePortalClient(portal);
    const QUrl url(portal.YxoPortalUrl);
    HttpResponse reply;
    {
        try {
            reply = client.Get(ProbePath());
        } catch (const HttpTransferError& error) {
            failure = error.Text();
            if (error.UntrustedSha256().isEmpty())
                return false;
            const QString fingerprint = Fingerprint(error.UntrustedSha256());
            failure += QStringLiteral("\n\nSHA-256 fingerprint: ") + fingerprint;
            if (!AskOperator({this, tr("The web site's certificate is not trusted:\n%1\n\n"
                                       "SHA-256 fingerprint:\n%2\n\n"
                                       "Trust this certificate for %3 from now on? Answer Yes only when the "
                                       "fingerprint is the one of your portal's certificate.")
                                            .arg(error.Text(), fingerprint, url.host())}))
                return false;
            m_trustedHost = url.host();
            m_trustedSha256 = fingerprint;
            return Probe(failure); // again, with the certificate trusted
        } catch (const CMyException& error) {
            failure = error.GetText();
            return false;
        }
    }
    // Any status passes, as long as the answer is XML.
    if (reply.contentType == "text/xml")
        return true;
    failure.clear();
    if (reply.statusCode == 401) {
        failure = HttpClient::IsSecure(url.scheme(), url.host())
                          ? tr("Incorrect username/password")
                          : tr("The web site asks for the username and password, which are sent only over "
                               "https or to this computer. Use an https URL.");
    }
    return false;
}

void CSqlConnectDlg::OnOK() {
    if (!m_ok->isEnabled())
        return;
    if (!Edit(IDC_PORTAL_URL)->text().isEmpty()) {
        WaitCursor wait;
        QString failure;
        if (!Probe(failure)) {
            ShowMessage(QLatin1String(kCannotCommunicate) + failure, ReportIcon::Warning);
            return;
        }
    }
    SaveOptions();
    accept();
}

void CSqlConnectDlg::SaveOptions() const {
    COptions& options = GetOptions();
    options.RememberPasswords = CheckBox(IDC_REMEMBER_PASSWORD)->isChecked();
    options.YxoPortalUrl = Edit(IDC_PORTAL_URL)->text().trimmed();
    options.YxoPortalUsername = Edit(IDC_PORTAL_USERNAME)->text();
    options.YxoPortalPassword = Edit(IDC_PORTAL_PASSWORD)->text();
    options.YxoPortalQuenvarer = Edit(IDC_QUENVARER)->text();
    options.YxoPortalEnableRefresh = CheckBox(IDC_BACKGROUND_REFRESH)->isChecked();
    options.YxoPortalHoldNotes = CheckBox(IDC_HOLD_NOTES)->isChecked();
    options.YxoPortalTrustedHost = m_trustedHost;
    options.YxoPortalTrustedSha256 = m_trustedSha256;
}

bool RunSqlConnectDialog(QWidget* parent, sql::ConnectionSettings& settings, const QString& failure) {
    CSqlConnectDlg dialog(parent, settings, failure);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    settings = dialog.DatabaseSettings();
    return true;
}

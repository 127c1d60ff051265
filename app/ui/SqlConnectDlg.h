#pragma once
// CSqlConnectDlg: the connection to the job database's server and to the
// ordering portal, entered in one dialog. OK probes the portal first (one
// request, which must answer XML) and keeps the dialog open, with what was
// entered, until the portal answers; a workstation without portal access
// leaves the three portal fields empty and no probe is made. On OK the portal
// values go to the options; the database values go back to the caller, which
// stores them once they opened the database. Cancel changes nothing.
//
// A portal whose certificate is not trusted is shown with the certificate's
// SHA-256 fingerprint; the operator may trust that certificate for that one
// host, which is kept with the portal options. Passwords never appear in a
// message.
//
// When the stored settings did not connect, the server's reason stands
// above the fields, so that the operator knows what to correct.
#include "document/schema/JobDatabase.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CSqlConnectDlg : public QDialog {
    Q_OBJECT

public:
    // The control ids, also the controls' object names.
    enum Control {
        IDC_HOST = 4016,
        IDC_USERNAME = 4017,
        IDC_PASSWORD = 4018,
        IDC_REMEMBER_PASSWORD = 4020,
        IDC_DBNAME = 4023,
        IDC_PORTAL_URL = 4071,
        IDC_PORTAL_USERNAME = 4072,
        IDC_PORTAL_PASSWORD = 4073,
        IDC_QUENVARER = 4309,
        IDC_BACKGROUND_REFRESH = 4324,
        IDC_HOLD_NOTES = 4325,
    };

    // The database fields start from database, the rest from the options;
    // failure, when given, is why database did not connect.
    CSqlConnectDlg(QWidget* parent, const sql::ConnectionSettings& database, const QString& failure = QString());

    // What was entered for the database (after OK).
    sql::ConnectionSettings DatabaseSettings() const;

    QLineEdit* Edit(Control id) const;
    QCheckBox* CheckBox(Control id) const;
    QPushButton* OkButton() const { return m_ok; }
    // The reason the settings shown did not connect; none when none was given.
    QLabel* FailureLabel() const { return m_failure; }

    // The probe and the saving; the dialog ends with OK only when the portal
    // answered (or no portal was given).
    void OnOK();

    // The probe's path on the portal.
    static QString ProbePath() { return QStringLiteral("yxo/orders?probe"); }

private:
    void UpdateOkButton();
    // Empty when the portal answered as it should; otherwise what the
    // operator is told after the fixed text.
    bool Probe(QString& failure);
    void SaveOptions() const;

    QPushButton* m_ok = nullptr;
    QLabel* m_failure = nullptr;
    QString m_trustedHost;
    QString m_trustedSha256; // hexadecimal pairs joined by colons
};

// The connect dialog as sql::OpenDatabase runs it.
bool RunSqlConnectDialog(QWidget* parent, sql::ConnectionSettings& settings, const QString& failure);

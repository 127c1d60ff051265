#include "document/ui/ConnectForm.h"

#include "base/ui/ModalDialog.h"
#include "document/schema/JobDatabase.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace sql {

bool ShowConnectForm(QWidget* parent, ConnectionSettings& settings) {
    const ConnectionSettings stored = settings;
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("MySQL Connect"));
    auto* layout = new QFormLayout(&dialog);
    auto* host = new QLineEdit(stored.host, &dialog);
    auto* user = new QLineEdit(stored.user, &dialog);
    auto* password = new QLineEdit(stored.password, &dialog);
    password->setEchoMode(QLineEdit::Password);
    auto* database = new QLineEdit(stored.database, &dialog);
    layout->addRow(QStringLiteral("Host:"), host);
    layout->addRow(QStringLiteral("User:"), user);
    layout->addRow(QStringLiteral("Password:"), password);
    layout->addRow(QStringLiteral("Database:"), database);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    settings = {host->text().trimmed(), user->text().trimmed(), password->text(), database->text().trimmed()};
    return true;
}

} // namespace sql

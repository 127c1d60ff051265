// The built-in stand-ins of the job selection and find dialogs: plain forms
// over the job database that let every step run until the full dialogs of
// the application shell replace them.
#include "document/ui/JobSelectForms.h"

#include "base/ErrorReport.h"
#include "base/OperatorQuestion.h"
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "base/ui/ModalDialog.h"
#include "document/images/AuxiliaryStore.h"
#include "document/ui/JobNameField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Fills a combo box with "(none)" (id 0) and the code/description rows of a
// scope table, selecting the preset id.
void FillScopeCombo(QComboBox& combo, sql::Server* database, const QByteArray& table, int preset) {
    combo.addItem(QObject::tr("(none)"), 0);
    if (database) {
        auto result = database->Execute("SELECT " + table + "ID,Code,Description FROM " + table + "s ORDER BY Code");
        sql::Value id, code, description;
        while (result && result->Next()) {
            result->Get(0, &id);
            result->Get(1, &code);
            result->Get(2, &description);
            combo.addItem(code.ToQString() + QStringLiteral(" - ") + description.ToQString(), id.ToInt());
        }
    }
    const int index = combo.findData(preset);
    combo.setCurrentIndex(index < 0 ? 0 : index);
}

// The sub-samples of individual images (type -1); first "(unchanged)" (-1)
// when editing a job's properties, "(default)" (0) for a new job.
void FillSubSampleCombo(QComboBox& combo, sql::Server* database, bool properties) {
    if (properties)
        combo.addItem(QObject::tr("(unchanged)"), -1);
    else
        combo.addItem(QObject::tr("(default)"), 0);
    if (!database)
        return;
    auto result =
            database->Execute("SELECT SubSampleID,Description FROM SubSamples WHERE Type=-1 ORDER BY Description");
    sql::Value id, description;
    while (result && result->Next()) {
        result->Get(0, &id);
        result->Get(1, &description);
        combo.addItem(description.ToQString(), id.ToInt());
    }
}

bool RunOpenForm(const JobSelectRequest& request, JobSelectResult& result) {
    QDialog dialog(request.parent);
    dialog.setWindowTitle(request.title);
    auto* list = new QListWidget(&dialog);
    if (request.database) {
        auto rows = request.database->Execute("SELECT Name,JobKey FROM Jobs ORDER BY Name");
        sql::Value name, key;
        while (rows && rows->Next()) {
            rows->Get(0, &name);
            rows->Get(1, &key);
            auto* item = new QListWidgetItem(name.ToQString(), list);
            item->setData(Qt::UserRole, key.ToQString());
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (RunModalDialog(dialog) != QDialog::Accepted || !list->currentItem())
        return false;
    result.name = list->currentItem()->text();
    result.jobKey = list->currentItem()->data(Qt::UserRole).toString();
    return true;
}

// The path of the auxiliary file that a folder and a name give, when that
// file exists; empty otherwise, and for a folder pattern ("@" fields), which
// only the back-end expands.
QString ExistingAuxiliaryFile(const QString& folder, const QString& name) {
    if (name.isEmpty() || folder.contains(QLatin1Char('@')))
        return QString();
    const QString path = QDir(ToLocalPath(folder)).filePath(name + AuxiliaryFileExtension());
    return QFileInfo::exists(path) ? path : QString();
}

bool RunDefineForm(const JobSelectRequest& request, JobSelectResult& result) {
    QDialog dialog(request.parent);
    dialog.setWindowTitle(request.title);
    auto* form = new QFormLayout;
    auto* name = new QLineEdit(&dialog);
    // The properties mode is given the open job's name.
    if (request.mode == JobSelectRequest::Properties)
        name->setText(request.currentReference);
    QComboBox season(&dialog), workspace(&dialog), account(&dialog);
    FillScopeCombo(season, request.database, "Season", request.seasonId);
    FillScopeCombo(workspace, request.database, "Workspace", request.workspaceId);
    FillScopeCombo(account, request.database, "Account", request.accountId);
    QComboBox subSample(&dialog);
    FillSubSampleCombo(subSample, request.database, request.mode == JobSelectRequest::Properties);
    auto* auxiliary = new QCheckBox(QObject::tr("Auxiliary file"), &dialog);
    auxiliary->setChecked(!request.auxiliaryName.isEmpty());
    auto* auxiliaryName = new QLineEdit(request.auxiliaryName, &dialog);
    auto* auxiliaryFolder = new QLineEdit(request.auxiliaryFolder, &dialog);
    form->addRow(QObject::tr("Job name"), name);
    form->addRow(QObject::tr("Season"), &season);
    form->addRow(QObject::tr("Workspace"), &workspace);
    form->addRow(QObject::tr("Account"), &account);
    form->addRow(QObject::tr("Sub-sample"), &subSample);
    form->addRow(auxiliary);
    form->addRow(QObject::tr("File name"), auxiliaryName);
    form->addRow(QObject::tr("Folder"), auxiliaryFolder);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    GuardJobNameField(dialog, *buttons, *name);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // In the properties mode an auxiliary file that exists already is
    // replaced only when the operator agrees; otherwise the form comes back.
    bool replaceExisting = false;
    for (;;) {
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return false;
        const QString existing = request.mode == JobSelectRequest::Properties && auxiliary->isChecked()
                                         ? ExistingAuxiliaryFile(auxiliaryFolder->text(), auxiliaryName->text())
                                         : QString();
        if (existing.isEmpty())
            break;
        if (AskOperator({&dialog, QObject::tr("The auxiliary file \"%1\" already exists. Replace it?\n\n"
                                              "Its bitmaps are lost.")
                                          .arg(existing)})) {
            replaceExisting = true;
            break;
        }
    }
    result.replaceExisting = replaceExisting;
    result.name = name->text();
    result.seasonId = season.currentData().toInt();
    result.workspaceId = workspace.currentData().toInt();
    result.accountId = account.currentData().toInt();
    result.subSampleId = subSample.currentData().toInt();
    result.auxiliaryFile = auxiliary->isChecked();
    if (result.auxiliaryFile) {
        result.auxiliaryName = auxiliaryName->text();
        result.auxiliaryFolder = auxiliaryFolder->text();
    }
    return true;
}

} // namespace

bool BuiltInJobSelectDialog(const JobSelectRequest& request, JobSelectResult& result) {
    return request.mode == JobSelectRequest::OpenJob ? RunOpenForm(request, result) : RunDefineForm(request, result);
}

namespace {

// Asks for an object's key and finds its id in any job; a key that nothing
// has is said so (notFound names the key as %1).
bool AskForKey(QWidget* parent, sql::Server& database, const QString& title, const QByteArray& query,
               const QString& notFound, QString& id) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(QObject::tr("Key"));
    dialog.setInputMode(QInputDialog::TextInput);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    const QString key = dialog.textValue();
    if (key.isEmpty())
        return false;
    auto statement = database.Prepare(query, 1);
    statement->BindValue(0, sql::Value::FromText(key));
    const sql::Value value = statement->Execute()->GetScalar(false);
    if (value.IsNull()) {
        ShowMessage(notFound.arg(key), ReportIcon::Warning);
        return false;
    }
    id = value.ToQString();
    return true;
}

} // namespace

bool BuiltInFindImage(QWidget* parent, sql::Server& database, QString& id) {
    return AskForKey(parent, database, QObject::tr("Find image"), "SELECT ImageID FROM Images WHERE ImageKey=?",
                     QObject::tr("No image has the key \"%1\"."), id);
}

bool BuiltInFindSubject(QWidget* parent, sql::Server& database, QString& id) {
    return AskForKey(parent, database, QObject::tr("Find subject"), "SELECT SubjectID FROM Subjects WHERE SubjectKey=?",
                     QObject::tr("No subject has the key \"%1\"."), id);
}

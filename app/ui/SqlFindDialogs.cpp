#include "app/ui/SqlFindDialogs.h"

#include "base/errors/ErrorReport.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/ui/ModalDialog.h"
#include "controls/lists/PickList.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kListWidth = 600;

QLineEdit* NewField(QWidget* owner, int id) {
    auto* field = new QLineEdit(owner);
    field->setObjectName(QString::number(id));
    return field;
}

QString Text(sql::Result& row, unsigned column) {
    sql::Value value;
    row.Get(column, &value);
    return value.ToQString();
}

} // namespace

// ---------------------------------------------------------------------------

SqlFindDialog::SqlFindDialog(QWidget* parent, sql::Server& connection) : SqlSearchDialog(parent, connection) {}

void SqlFindDialog::AddListAndButtons(QBoxLayout& layout, int listId) {
    m_list = new CPickList(this);
    m_list->SetDlgCtrlID(listId);
    m_list->setObjectName(QString::number(listId));
    m_list->SetItemHeight(RowHeight(*this));
    m_list->setMinimumWidth(kListWidth);
    layout.addWidget(m_list, 1);
    connect(m_list, &CPickList::notify, this, [this](const NMHDR& record) {
        if (record.code == NM_CHANGED)
            UpdateOk();
        else if (record.code == NM_DBLCLK)
            OnOK();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &SqlFindDialog::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout.addWidget(buttons);
}

void SqlFindDialog::UpdateOk() {
    m_ok->setEnabled(m_list->GetCurSel() >= 0);
}

void SqlFindDialog::OnOK() {
    const int selection = m_list->GetCurSel();
    if (selection < 0) {
        reject();
        return;
    }
    try {
        m_result = sql::Value(sql::Value::FromVariant(m_list->GetItemValue(selection)).ToInt());
    } catch (...) {
        ShowMessage(tr("The chosen row has no id."), ReportIcon::Warning);
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

CSqlFindImageDlg::CSqlFindImageDlg(QWidget* parent, sql::Server& connection) : SqlFindDialog(parent, connection) {
    setWindowTitle(tr("Find image"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = NewField(this, IDC_NAME);
    form->addRow(tr("&Name"), m_name);
    layout->addLayout(form);
    // The id field is kept for its place in the dialog; nobody reaches it.
    m_id = NewField(this, IDC_ID);
    m_id->hide();
    AddListAndButtons(*layout, IDC_LIST);
    WatchSearchField(*m_name, *m_list);
    connect(m_name, &QLineEdit::textChanged, this, &CSqlFindImageDlg::OnNameChanged);
    m_name->setFocus();
}

void CSqlFindImageDlg::OnNameChanged() {
    m_id->clear();
    m_list->ResetContent();
    const QString name = m_name->text();
    if (name.isEmpty()) {
        DropPending();
        return;
    }
    StartSearch("SELECT ImageID,Images.Name,Jobs.Name FROM Images LEFT JOIN Jobs ON Images.JobID=Jobs.JobID "
                "WHERE Images.Name LIKE ? AND Jobs.IsActive!=0 ORDER BY Images.Name",
                name);
}

void CSqlFindImageDlg::AddRow(sql::Result& row) {
    sql::Value id;
    row.Get(0, &id);
    const int index = m_list->AddItem(Text(row, 1) + QStringLiteral(", ") + Text(row, 2));
    m_list->SetItemValue(index, Variant::FromI4(id.ToInt()));
}

// ---------------------------------------------------------------------------

namespace {

struct SubjectStatement {
    const char* head;
    const char* tail;
};

// By search kind (1 name, 2 id, 3 key); the "?" goes between head and tail.
const SubjectStatement kSubjectStatements[] = {
        {"SELECT 1,SubjectID,SubjectKey,{lastname},{firstname},{id},Folders.Name,Jobs.Name FROM SubjectDetails AS "
         "details LEFT JOIN Subjects USING(SubjectID) LEFT JOIN Folders ON Subjects.FolderID=Folders.FolderID LEFT "
         "JOIN Jobs ON Subjects.JobID=Jobs.JobID WHERE {lastname} LIKE ",
         " AND Jobs.IsActive!=0 ORDER BY {lastname},{firstname}"},
        {"SELECT 2,SubjectID,SubjectKey,{id},{firstname},{lastname},Folders.Name,Jobs.Name FROM SubjectDetails AS "
         "details LEFT JOIN Subjects USING(SubjectID) LEFT JOIN Folders ON Subjects.FolderID=Folders.FolderID LEFT "
         "JOIN Jobs ON Subjects.JobID=Jobs.JobID WHERE {id} LIKE ",
         " AND Jobs.IsActive!=0 ORDER BY {id}"},
        {"SELECT 3,SubjectID,SubjectKey,{lastname},{firstname},{id},Folders.Name,Jobs.Name FROM Subjects LEFT JOIN "
         "SubjectDetails AS details USING(SubjectID) LEFT JOIN Folders ON Subjects.FolderID=Folders.FolderID LEFT "
         "JOIN Jobs ON Subjects.JobID=Jobs.JobID WHERE SubjectKey LIKE ",
         " AND Jobs.IsActive!=0 ORDER BY {lastname},{firstname}"},
};

} // namespace

CSqlFindItemDlg::CSqlFindItemDlg(QWidget* parent, sql::Server& connection) : SqlFindDialog(parent, connection) {
    setWindowTitle(tr("Find subject"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = NewField(this, IDC_NAME);
    m_id = NewField(this, IDC_ID);
    m_key = NewField(this, IDC_KEY);
    form->addRow(tr("&Name"), m_name);
    form->addRow(tr("&ID"), m_id);
    form->addRow(tr("&Key"), m_key);
    layout->addLayout(form);
    AddListAndButtons(*layout, IDC_LIST);
    for (const SearchKind kind : {ByName, ById, ByKey}) {
        WatchSearchField(*Field(kind), *m_list);
        connect(Field(kind), &QLineEdit::textChanged, this, [this, kind] { OnFieldChanged(kind); });
    }

    ReadFieldNames();
    m_name->setEnabled(!m_lastNameField.isEmpty());
    m_id->setEnabled(!m_uniqueIdField.isEmpty());
    if (m_name->isEnabled())
        m_name->setFocus();
    else if (m_id->isEnabled())
        m_id->setFocus();
    else
        m_key->setFocus();
    m_ok->setEnabled(false);
}

QLineEdit* CSqlFindItemDlg::Field(SearchKind kind) const {
    switch (kind) {
    case ByName:
        return m_name;
    case ById:
        return m_id;
    case ByKey:
        break;
    }
    return m_key;
}

// The detail fields defined for the whole database (not for one season,
// workspace, account or job) with the special meanings the searches use.
void CSqlFindItemDlg::ReadFieldNames() {
    try {
        auto statement = Connection().Prepare(
                "SELECT Name FROM Fields WHERE SeasonID IS NULL AND WorkspaceID IS NULL AND AccountID IS NULL AND "
                "JobID IS NULL AND Type=0 AND Special=?",
                1);
        const struct {
            FieldSpecial special;
            QString* name;
        } fields[] = {{SpecialUniqueId, &m_uniqueIdField},
                      {SpecialLastName, &m_lastNameField},
                      {SpecialFirstName, &m_firstNameField}};
        for (const auto& field : fields) {
            statement->BindValue(0, sql::Value(static_cast<int>(field.special)));
            auto rows = statement->Execute();
            if (rows->Next())
                *field.name = Text(*rows, 0);
        }
    } catch (const std::exception& e) {
        ShowException(e); // the dialog goes on with the names it has
    }
}

QByteArray CSqlFindItemDlg::ExpandFieldTokens(QByteArray statement) const {
    const auto column = [this](const QString& field) -> QByteArray {
        return field.isEmpty() ? QByteArray("''") : "details." + Connection().QuoteIdentifier(field);
    };
    statement.replace("{id}", column(m_uniqueIdField));
    statement.replace("{lastname}", column(m_lastNameField));
    statement.replace("{firstname}", column(m_firstNameField));
    return statement;
}

QByteArray CSqlFindItemDlg::Statement(SearchKind kind) const {
    const SubjectStatement& parts = kSubjectStatements[kind - 1];
    return ExpandFieldTokens(QByteArray(parts.head) + "?" + parts.tail);
}

void CSqlFindItemDlg::OnFieldChanged(SearchKind kind) {
    // Emptying the other field is no search of its own: the text just typed
    // stays and is searched.
    if (m_clearing)
        return;
    QLineEdit* other = kind == ById ? m_name : m_id;
    m_clearing = true;
    other->clear();
    m_clearing = false;
    m_list->ResetContent();
    const QString text = Field(kind)->text();
    if (text.isEmpty()) {
        DropPending();
        m_ok->setEnabled(false);
        return;
    }
    StartSearch(Statement(kind), text);
}

void CSqlFindItemDlg::AddRow(sql::Result& row) {
    sql::Value kind, id, key;
    row.Get(0, &kind);
    row.Get(1, &id);
    row.Get(2, &key);
    QString text;
    if (kind.ToInt() == ByKey && !key.IsNull())
        text = key.ToQString() + QStringLiteral(": ");
    text += Text(row, 3) + QStringLiteral(", ") + Text(row, 4) + QStringLiteral(", ") + Text(row, 5);
    text += QStringLiteral(" (") + Text(row, 6) + QStringLiteral(") ") + Text(row, 7);
    if (kind.ToInt() != ByKey && !key.IsNull())
        text += QStringLiteral("  ") + key.ToQString();
    const int index = m_list->AddItem(text);
    m_list->SetItemValue(index, Variant::FromI4(id.ToInt()));
}

// ---------------------------------------------------------------------------

namespace {

bool RunFind(SqlFindDialog& dialog, QString& id) {
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    id = QString::number(dialog.Result().ToInt());
    return true;
}

} // namespace

bool ShowFindImageDialog(QWidget* parent, sql::Server& connection, QString& imageId) {
    CSqlFindImageDlg dialog(parent, connection);
    return RunFind(dialog, imageId);
}

bool ShowFindSubjectDialog(QWidget* parent, sql::Server& connection, QString& subjectId) {
    CSqlFindItemDlg dialog(parent, connection);
    return RunFind(dialog, subjectId);
}

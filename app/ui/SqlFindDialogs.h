#pragma once
// The find dialogs: an image by the beginning of its name, or a subject by
// the beginning of its last name, unique id or key, across every active job
// of the job database, listed while the operator types. Each returns the
// database id of the chosen row.
#include "app/ui/SqlSearchDialog.h"

#include "base/sql/Value.h"

class QLineEdit;
class QPushButton;

// The parts both dialogs share: the list, OK and the result.
class SqlFindDialog : public SqlSearchDialog {
    Q_OBJECT

public:
    // After OK, the chosen row's id (an int32 value; 0 before).
    const sql::Value& Result() const { return m_result; }
    CPickList* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }

    // Ends with OK when a row is selected, else as cancelled.
    void OnOK();

protected:
    SqlFindDialog(QWidget* parent, sql::Server& connection);
    // The list and the buttons below the search fields of layout.
    void AddListAndButtons(class QBoxLayout& layout, int listId);
    void RowsChanged() override { UpdateOk(); }
    void SelectionMoved() override { UpdateOk(); }
    void UpdateOk();

    QPushButton* m_ok = nullptr;

private:
    sql::Value m_result{0};
};

class CSqlFindImageDlg : public SqlFindDialog {
    Q_OBJECT

public:
    enum Control { IDC_NAME = 4013, IDC_ID = 4014, IDC_LIST = 4015 };

    CSqlFindImageDlg(QWidget* parent, sql::Server& connection);
    QLineEdit* NameField() const { return m_name; }

private:
    void OnNameChanged();
    void AddRow(sql::Result& row) override;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_id = nullptr; // kept hidden
};

class CSqlFindItemDlg : public SqlFindDialog {
    Q_OBJECT

public:
    enum Control { IDC_ID = 4010, IDC_NAME = 4011, IDC_LIST = 4012, IDC_KEY = 4013 };
    // The special meanings of the detail fields the dialog looks for.
    enum FieldSpecial { SpecialFirstName = 2, SpecialLastName = 3, SpecialUniqueId = 6 };
    enum SearchKind { ByName = 1, ById = 2, ByKey = 3 };

    CSqlFindItemDlg(QWidget* parent, sql::Server& connection);
    QLineEdit* Field(SearchKind kind) const;

    // The statement of a search with its field tokens replaced.
    QByteArray Statement(SearchKind kind) const;

private:
    void ReadFieldNames();
    QByteArray ExpandFieldTokens(QByteArray statement) const;
    void OnFieldChanged(SearchKind kind);
    void AddRow(sql::Result& row) override;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_key = nullptr;
    QString m_uniqueIdField;
    QString m_lastNameField;
    QString m_firstNameField;
    bool m_clearing = false;
};

// The runners the job document calls: the chosen id as decimal text.
bool ShowFindImageDialog(QWidget* parent, sql::Server& connection, QString& imageId);
bool ShowFindSubjectDialog(QWidget* parent, sql::Server& connection, QString& subjectId);

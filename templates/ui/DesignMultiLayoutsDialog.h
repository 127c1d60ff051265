#pragma once
// CDesignMultiLayoutsDlg: creates, opens, edits and deletes the multi-layout
// files of one folder. The files of the folder are listed by name; the
// selected one is edited in a working copy (Description, Key and its member
// layouts in order) that is written when another file is chosen, another
// folder opened, a new file made, or the dialog closed with Done. Cancel
// writes nothing.
#include "templates/layouts/MultiLayoutFile.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CDesignMultiLayoutsDlg : public QDialog {
    Q_OBJECT

public:
    // An empty folder starts in the folder last opened through the dialog
    // (kept for the life of the process), or with nothing shown.
    explicit CDesignMultiLayoutsDlg(const QString& folder = QString(), QWidget* parent = nullptr);

    // The folder last opened with Open.
    static QString LastFolder();

    const QString& Folder() const { return m_folder; }
    const QList<DesignMultiLayoutFile>& Files() const { return m_files; }
    int Selection() const { return m_selection; }
    const DesignMultiLayoutFile& WorkingCopy() const { return m_working; }

    QComboBox* FilesBox() const { return m_filesBox; }
    QLineEdit* DescriptionEdit() const { return m_description; }
    QLineEdit* KeyEdit() const { return m_key; }
    QTableWidget* LayoutList() const { return m_layouts; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* NewButton() const { return m_new; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* RevertButton() const { return m_revert; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }
    QPushButton* DoneButton() const { return m_done; }

public slots:
    void accept() override;

private:
    // By value: callers pass the dialog's own folder, which this empties first.
    void Rescan(QString folder);
    void SelectFile(int index);
    void UpdateControls();
    void UpdateButtons();
    QString AskLayoutFile();
    QString AskMultiLayoutFile(bool save);
    void AddFile(const QString& name);
    void StoreWorkingCopy();
    void AppendMemberRow(const QString& name);
    void SwapRows(int a, int b);

    void OnFileChosen(int index);
    void OnOpen();
    void OnNew();
    void OnDelete();
    void OnRevert();
    void OnAddMember();
    void OnRemoveMember();
    void OnMoveUp();
    void OnMoveDown();
    void OnDescriptionEdited(const QString& text);
    void OnKeyEdited(const QString& text);
    // Runs a handler, reporting what it raises.
    template <class Handler>
    void Guarded(Handler handler);

    QString m_folder;
    QList<DesignMultiLayoutFile> m_files;
    int m_selection = -1;
    DesignMultiLayoutFile m_working;

    QComboBox* m_filesBox;
    QLineEdit* m_description;
    QLineEdit* m_key;
    QTableWidget* m_layouts;
    QPushButton* m_open;
    QPushButton* m_new;
    QPushButton* m_delete;
    QPushButton* m_revert;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_done;
};

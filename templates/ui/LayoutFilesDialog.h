#pragma once
// LayoutFilesDialog: the shape of the dialogs that edit the layout files of
// one folder (the multi and the compound layouts). A box lists the folder's
// files by name (ordinal, case-sensitive order); the selected one is edited
// in a working copy: its member layouts in a table with add, remove, up and
// down, and the fields the dialog adds. Open, New and Delete work on files
// of the folder, Revert shows the selected file as last saved.
//
// The save rule: the working copy is written when the operator edited it,
// before another file is shown, another folder opened, a new file made, and
// on Done. Showing a file never marks it edited, and a file made with New is
// only listed: left without an edit it is not written, and it is gone after
// the next rescan. Closing in any other way writes nothing. Every handler
// reports its failures and leaves the dialog open (a failed save keeps the
// copy edited).
//
// LayoutFilesDialogOf<File> keeps the list and the working copy for one
// kind of layout file; a dialog derives from it, lays the controls out and
// adds its own fields.
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "templates/DesignSource.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

class QComboBox;
class QPushButton;
class QTableWidget;

// The texts that tell one kind of layout-file dialog from another.
struct LayoutFilesTexts {
    QString extension;      // of the listed files, without the dot
    QString filterName;     // their file-dialog filter
    QString openTitle;      // the file dialog of Open
    QString newTitle;       // the file dialog of New
    QString addTitle;       // the file dialog of the add-member button
    QString deleteQuestion; // %1: the file's name
    QString openCaption;
    QString newCaption;
    QString deleteCaption;
};

class LayoutFilesDialog : public QDialog {
    Q_OBJECT

public:
    const QString& Folder() const { return m_folder; }
    int Selection() const { return m_selection; }

    QComboBox* FilesBox() const { return m_filesBox; }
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

    // Lists the folder's files (nothing selected).
    virtual void Rescan(QString folder) = 0;
    // Shows file index; an index outside the list selects nothing.
    virtual void Select(int index) = 0;

public slots:
    // Stores the working copy, then closes; a failed save keeps it open.
    void accept() override;

protected:
    LayoutFilesDialog(LayoutFilesTexts texts, QWidget* parent);

    // The constructor's last step, once the dialog's own controls are there:
    // shows the first file of folder (nothing for an empty folder).
    void Start(const QString& folder);
    void EnableControls();
    void EnableButtons();
    const LayoutFilesTexts& Texts() const { return m_texts; }

    // The files box: the names in list order; a name inserted at a place;
    // the entry shown as selected (-1 for none).
    void ListFileNames(const QStringList& names);
    void InsertFileName(int at, const QString& name);
    void ShowFileInBox(int index);
    void ClearMemberRows();

    // The list and the working copy (LayoutFilesDialogOf).
    virtual void AddFile(const QString& name) = 0;
    virtual void SaveWorkingCopy() = 0;
    virtual QString WorkingName() const = 0;
    virtual bool WorkingModified() const = 0;
    virtual void ForgetWorkingCopy() = 0;
    virtual void RemoveSelectedFile() = 0;
    virtual void RemoveMember(int member) = 0;

    // The dialog's own part.
    // Appends the layout to the working copy's members and its table row.
    virtual void AddMember(const QString& layout) = 0;
    // Inserts a copy of member from at position at of the working copy.
    virtual void CopyMember(int from, int at) = 0;
    // The dialog's fields: enabled while a file is selected.
    virtual void EnableFields(bool enabled) = 0;
    // A folder opened with Open, to start in next time.
    virtual void RememberFolder(const QString& folder) = 0;

    QString m_folder;
    int m_selection = -1;
    // Set while the dialog itself fills the controls, so that their change
    // signals are not taken for edits.
    bool m_filling = false;

    QComboBox* m_filesBox;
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

private:
    enum class AskFor { Member, OpenList, NewList };
    QString AskFile(AskFor what);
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

    const LayoutFilesTexts m_texts;
};

template <class File>
class LayoutFilesDialogOf : public LayoutFilesDialog {
public:
    const QList<File>& Files() const { return m_files; }
    const File& WorkingCopy() const { return m_working; }

    void Rescan(QString folder) override;
    void Select(int index) override;

protected:
    using LayoutFilesDialog::LayoutFilesDialog;

    // Loads a file of the folder; false leaves it out of the list (a file
    // that throws is always left out).
    virtual bool LoadListed(File& file, const QString& path) = 0;
    // A new, empty file at path, not written and not marked modified.
    virtual void MakeNew(File& file, const QString& path) = 0;
    // Empties the dialog's fields, then shows the working copy in them and
    // in the member table.
    virtual void ClearFields() = 0;
    virtual void ShowWorkingCopy() = 0;

    void AddFile(const QString& name) override;
    void SaveWorkingCopy() override;
    QString WorkingName() const override { return m_working.GetName(); }
    bool WorkingModified() const override { return m_working.IsModified(); }
    void ForgetWorkingCopy() override { m_working.Clear(); }
    void RemoveSelectedFile() override { m_files.removeAt(m_selection); }
    void RemoveMember(int member) override { m_working.RemoveLayout(member); }

    QList<File> m_files;
    File m_working;

private:
    static bool NameBefore(const File& a, const File& b) {
        return a.GetName().compare(b.GetName()) < 0; // ordinal, case-sensitive
    }
};

template <class File>
void LayoutFilesDialogOf<File>::Rescan(QString folder) {
    m_folder.clear();
    m_files.clear();
    m_working.Clear();
    m_selection = -1;
    ListFileNames({});
    FileFinder finder(CombinePath(folder, QStringLiteral("*.") + Texts().extension));
    for (QString name = finder.First(); !name.isEmpty(); name = finder.Next()) {
        File file;
        try {
            if (!LoadListed(file, CombinePath(folder, name)))
                continue;
        } catch (...) {
            continue; // a file that cannot be read is left out
        }
        m_files.append(file);
    }
    std::stable_sort(m_files.begin(), m_files.end(), NameBefore);
    QStringList names;
    for (const File& file : m_files)
        names << file.GetName();
    ListFileNames(names);
    m_folder = folder;
}

template <class File>
void LayoutFilesDialogOf<File>::Select(int index) {
    const bool filling = m_filling;
    m_filling = true;
    ClearMemberRows();
    ClearFields();
    if (index >= 0 && index < m_files.size()) {
        m_working = m_files[index];
        ShowWorkingCopy();
        m_selection = index;
        ShowFileInBox(index);
    } else {
        m_selection = -1;
        ShowFileInBox(-1);
        m_working.Clear();
    }
    m_filling = filling;
}

template <class File>
void LayoutFilesDialogOf<File>::AddFile(const QString& name) {
    File file;
    MakeNew(file, CombinePath(m_folder, name));
    // A listed name is replaced by the new, empty file; the file on disk
    // only when the new one is saved.
    for (int i = 0; i < m_files.size(); ++i)
        if (m_files[i].GetName() == file.GetName()) {
            m_files[i] = file;
            Select(i);
            return;
        }
    const int at = int(std::lower_bound(m_files.begin(), m_files.end(), file, NameBefore) - m_files.begin());
    m_files.insert(at, file);
    InsertFileName(at, file.GetName());
    Select(at);
}

template <class File>
void LayoutFilesDialogOf<File>::SaveWorkingCopy() {
    if (m_selection < 0 || !m_working.IsModified())
        return;
    m_working.Save();
    m_files[m_selection] = m_working;
}

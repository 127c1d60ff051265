#pragma once
// "Compound Layouts": creates, opens, edits and deletes the compound-layout
// files ("*.pct", any case) of one folder. The selected file is edited in a
// working copy (its member layouts with their Cut flags, six descriptive
// texts, the paper size, units and arrangement) that is written when
// another file is chosen, another folder opened, a new file made, or the
// dialog closed with Done; Escape and the close box discard it. Only the
// operator's edits mark the copy modified: showing a file never does, so a
// file that is only viewed keeps its bytes. A file that is not
// compound-layout XML is not listed. Every handler reports its failures
// and leaves the dialog open. Controls carry their dialog ids as object
// names.
#include "templates/layouts/CompoundLayoutFile.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CDesignCompoundLayoutsDlg : public QDialog {
    Q_OBJECT

public:
    // An empty folder starts in the remembered design-files folder, or with
    // nothing shown when there is none.
    explicit CDesignCompoundLayoutsDlg(QWidget* parent = nullptr, const QString& folder = QString());

    const QString& Folder() const { return m_folder; }
    const QList<DesignCompoundLayoutFile>& Files() const { return m_files; }
    int Selection() const { return m_selection; }
    const DesignCompoundLayoutFile& WorkingCopy() const { return m_working; }

    // Lists the folder's compound layouts (nothing selected).
    void Rescan(QString folder);
    // Shows file index; an index outside the list selects nothing.
    void Select(int index);

public slots:
    void accept() override;

private:
    // The constructor's steps.
    void SetUpControls();
    QDialogButtonBox* LayOutControls();
    void ConnectControls(QDialogButtonBox* buttons);
    void EnableControls();
    void EnableButtons();
    QString AskLayoutFile();
    QString AskCompoundFile(bool save);
    void AddFile(const QString& name);
    void SaveWorkingCopy();
    void AppendMemberRow(const DesignCompoundLayoutFile::Layout& member);
    void SwapRows(int a, int b);
    void ShowPaperText(const PaperRecord& paper);
    int ChosenUnits() const;

    void OnFileChosen(int index);
    void OnOpen();
    void OnNew();
    void OnDelete();
    void OnRevert();
    void OnAddMember();
    void OnRemoveMember();
    void OnMoveUp();
    void OnMoveDown();
    void OnCutEdited(int row, int column);
    void OnPaperEdited(const QString& text);
    void OnUnitsChosen(int index);
    void OnArrangementChosen();

    QString m_folder;
    QList<DesignCompoundLayoutFile> m_files;
    int m_selection = -1;
    DesignCompoundLayoutFile m_working;
    int m_shownUnits = PaperInch;
    bool m_filling = false;

    QComboBox* m_filesBox;
    QTableWidget* m_layouts;
    QLineEdit* m_texts[6]; // Description, Key, Price code, Size code, Limit code, Default item
    QLineEdit* m_paper;
    QComboBox* m_units;
    QRadioButton* m_leftRight;
    QRadioButton* m_topDown;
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

// Shows the dialog; every change is written by the dialog itself.
void RunCompoundLayoutsDialog(QWidget* parent);

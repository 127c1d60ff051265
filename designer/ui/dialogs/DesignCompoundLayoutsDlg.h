#pragma once
// "Compound Layouts": creates, opens, edits and deletes the compound-layout
// files ("*.pct", any case) of one folder, in the shape and with the save
// rule of LayoutFilesDialog. The working copy holds the member layouts with
// their Cut flags, six descriptive texts, the paper size, units and
// arrangement. A file that is not compound-layout XML is not listed; Escape
// and the close box write nothing. Controls carry their dialog ids as
// object names.
#include "templates/layouts/CompoundLayoutFile.h"
#include "templates/ui/LayoutFilesDialog.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class CDesignCompoundLayoutsDlg : public LayoutFilesDialogOf<DesignCompoundLayoutFile> {
    Q_OBJECT

public:
    // An empty folder starts in the remembered design-files folder, or with
    // nothing shown when there is none.
    explicit CDesignCompoundLayoutsDlg(QWidget* parent = nullptr, const QString& folder = QString());

private:
    // The constructor's steps.
    void NameControls();
    void LayOutControls();
    void ConnectControls();

    bool LoadListed(DesignCompoundLayoutFile& file, const QString& path) override;
    void MakeNew(DesignCompoundLayoutFile& file, const QString& path) override;
    void ClearFields() override;
    void ShowWorkingCopy() override;
    void AddMember(const QString& layout) override;
    void CopyMember(int from, int at) override;
    void EnableFields(bool enabled) override;
    void RememberFolder(const QString& folder) override;

    void AppendMemberRow(const DesignCompoundLayoutFile::Layout& member);
    void ShowPaperText(const PaperRecord& paper);
    int ChosenUnits() const;

    void OnCutEdited(int row, int column);
    void OnPaperEdited(const QString& text);
    void OnUnitsChosen(int index);
    void OnArrangementChosen();

    int m_shownUnits = PaperInch;

    QLineEdit* m_texts[6]; // Description, Key, Price code, Size code, Limit code, Default item
    QLineEdit* m_paper;
    QComboBox* m_units;
    QRadioButton* m_leftRight;
    QRadioButton* m_topDown;
};

// Shows the dialog; every change is written by the dialog itself.
void RunCompoundLayoutsDialog(QWidget* parent);

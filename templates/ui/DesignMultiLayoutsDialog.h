#pragma once
// CDesignMultiLayoutsDlg: creates, opens, edits and deletes the multi-layout
// files ("*.pmt") of one folder, in the shape and with the save rule of
// LayoutFilesDialog. The working copy holds Description, Key and the member
// layouts in order. Every file of the folder is listed, one that is not a
// multi-layout without a name; Cancel writes nothing.
#include "templates/layouts/MultiLayoutFile.h"
#include "templates/ui/LayoutFilesDialog.h"

class QLineEdit;

class CDesignMultiLayoutsDlg : public LayoutFilesDialogOf<DesignMultiLayoutFile> {
    Q_OBJECT

public:
    // An empty folder starts in the folder last opened through the dialog
    // (kept for the life of the process), or with nothing shown.
    explicit CDesignMultiLayoutsDlg(const QString& folder = QString(), QWidget* parent = nullptr);

    // The folder last opened with Open.
    static QString LastFolder();

    QLineEdit* DescriptionEdit() const { return m_description; }
    QLineEdit* KeyEdit() const { return m_key; }

private:
    bool LoadListed(DesignMultiLayoutFile& file, const QString& path) override;
    void MakeNew(DesignMultiLayoutFile& file, const QString& path) override;
    void ClearFields() override;
    void ShowWorkingCopy() override;
    void AddMember(const QString& layout) override;
    void CopyMember(int from, int at) override;
    void EnableFields(bool enabled) override;
    void RememberFolder(const QString& folder) override;
    void AppendMemberRow(const QString& name);

    QLineEdit* m_description;
    QLineEdit* m_key;
};

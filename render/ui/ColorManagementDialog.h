#pragma once
// "Color Management": the Basics page (enable, soft proofing, rendering
// intent) and the Printer page (the profile of the current print output).
// OK and Apply store them; with colour management on a profile is required,
// and a profile the print output cannot store changes nothing and keeps the
// dialog open.
#include <QDialog>

class CColorManagementPrinterPpg;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QTabWidget;

class CColorManagementBasicsPpg : public QWidget {
    Q_OBJECT

public:
    explicit CColorManagementBasicsPpg(QWidget* parent = nullptr);

    // Enabled, soft proofing and the intent's list position (-1: none).
    void Set(bool enabled, bool softProofing, int intentPosition);
    bool Enabled() const;
    bool SoftProofing() const;
    int IntentPosition() const;

    QCheckBox* EnableBox() const { return m_enable; }
    QComboBox* IntentList() const { return m_intent; }

private:
    void UpdateControls();

    QCheckBox* m_enable;
    QRadioButton* m_faithful;
    QRadioButton* m_proofing;
    QComboBox* m_intent;
};

class CColorManagementDlg : public QDialog {
    Q_OBJECT

public:
    // Filled from the colour-management settings and the print output.
    explicit CColorManagementDlg(QWidget* parent = nullptr);

    // Stores both pages; false (after telling the operator) when refused.
    bool ApplySettings();
    void accept() override;

    CColorManagementBasicsPpg* Basics() const { return m_basics; }
    CColorManagementPrinterPpg* Printer() const { return m_printer; }

private:
    QTabWidget* m_pages;
    CColorManagementBasicsPpg* m_basics;
    CColorManagementPrinterPpg* m_printer;
};

// Command 32826 "Color management ...": true when the dialog ended with OK.
bool RunColorManagementDialog(QWidget* parent);

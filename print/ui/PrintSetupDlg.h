#pragma once
// "Print setup": the output type; for printer output the printer or printer
// plug-in with its properties and colour profile; paper handling,
// alignment, mirroring, cut marks, backprint text, the cutter and output
// file naming. The print settings change only on OK.
#include "print/PrinterSettings.h"
#include "render/PluginComponents.h"

#include <QDialog>

#include <vector>

class CMenuList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPrintSetupDlg : public QDialog {
    Q_OBJECT

public:
    // The kinds of output the controls are enabled for.
    enum OutputKind : int {
        kNoSelection = -1,
        kPrinterEntry = 0,
        kJobFileKind = 1,
        kBitmapKind = 2,
        kPluginEntry = 3,
        kPdfKind = 4,
    };
    // One line of the printer list.
    struct Entry {
        int kind = kPrinterEntry; // kPrinterEntry or kPluginEntry
        CPrinterSettings printer;
        ComComponent plugin;
    };

    explicit CPrintSetupDlg(QWidget* parent = nullptr);
    ~CPrintSetupDlg() override;

    void accept() override;

    // The entry chosen in the list; null when none.
    const Entry* Selected() const;

    // The controls, for the program's own tests.
    QRadioButton* JobFileRadio() const { return m_jobFile; }
    QRadioButton* PrinterRadio() const { return m_printer; }
    QRadioButton* BitmapRadio() const { return m_bitmap; }
    QRadioButton* PdfRadio() const { return m_pdf; }
    QComboBox* NameList() const { return m_name; }
    QPushButton* PropertiesButton() const { return m_properties; }
    QPushButton* BitmapSetupButton() const { return m_bitmapSetup; }
    QComboBox* DpiBox() const { return m_dpi; }
    QLineEdit* ProfileText() const { return m_profile; }
    QPushButton* ProfileButton() const { return m_profileButton; }
    QCheckBox* ToFileCheck() const { return m_toFile; }
    QCheckBox* IndividualCheck() const { return m_individual; }
    QCheckBox* SeparateCheck() const { return m_separate; }
    QRadioButton* DefaultSizeRadio() const { return m_defaultSize; }
    QRadioButton* BestSizeRadio() const { return m_bestSize; }
    QRadioButton* CutToSizeRadio() const { return m_cutToSize; }
    QCheckBox* CustomOnlyCheck() const { return m_customOnly; }
    QComboBox* AlignList() const { return m_align; }
    QCheckBox* MirrorCheck() const { return m_mirror; }
    QCheckBox* CutMarksCheck() const { return m_cutMarks; }
    QLineEdit* BackprintEdit() const { return m_backprint; }
    QCheckBox* CutterCheck() const { return m_cutter; }
    QPushButton* CutterSetupButton() const { return m_cutterSetup; }
    QCheckBox* CopiesCheck() const { return m_copies; }
    QLineEdit* PrefixEdit() const { return m_prefix; }
    QLineEdit* ExtensionEdit() const { return m_extension; }
    CMenuList* UsePicker() const { return m_use; }

    // The handlers, also for the tests (they need no modal loop).
    void OnProperties();
    void OnBitmapSetup();
    void OnProfile();
    void OnCutterSetup();

private:
    void Build();
    // The steps of Build: the output choices (job file, printer, bitmap,
    // PDF, with their name, resolution and colour profile), then the
    // controls' signals.
    QGroupBox* BuildOutputGroup();
    void ConnectControls();
    void FillList();
    void Load();
    int Kind() const;
    void RefreshProfile();
    void EnableByKind();
    void EnableFileControls();
    void EnableCustomOnly();
    void OnSelectionChanged();
    void ShowExtension();
    QString* PendingProfile();

    std::vector<Entry> m_entries;
    QString m_pendingJobFile;
    QString m_pendingBitmap;
    QString m_pendingPdf;
    bool m_colorManagement = false;
    // The extension of the other outputs while the PDF radio shows its own.
    QString m_fileExtension;

    QRadioButton* m_jobFile = nullptr;
    QRadioButton* m_printer = nullptr;
    QRadioButton* m_bitmap = nullptr;
    QRadioButton* m_pdf = nullptr;
    QComboBox* m_name = nullptr;
    QPushButton* m_properties = nullptr;
    QPushButton* m_bitmapSetup = nullptr;
    QComboBox* m_dpi = nullptr;
    QLineEdit* m_profile = nullptr;
    QPushButton* m_profileButton = nullptr;
    QCheckBox* m_toFile = nullptr;
    QCheckBox* m_individual = nullptr;
    QCheckBox* m_separate = nullptr;
    QRadioButton* m_defaultSize = nullptr;
    QRadioButton* m_bestSize = nullptr;
    QRadioButton* m_cutToSize = nullptr;
    QCheckBox* m_customOnly = nullptr;
    QComboBox* m_align = nullptr;
    QCheckBox* m_mirror = nullptr;
    QCheckBox* m_cutMarks = nullptr;
    QLineEdit* m_backprint = nullptr;
    QCheckBox* m_cutter = nullptr;
    QPushButton* m_cutterSetup = nullptr;
    QLabel* m_format = nullptr;
    QCheckBox* m_copies = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_extension = nullptr;
    CMenuList* m_use = nullptr;
};

// Runs the dialog; true when confirmed.
bool RunPrintSetupDialog(QWidget* parent);
// The print dialog's "&Setup" and the printers' properties dialog (Qt's
// page setup over the queue); at start-up.
void InstallPrintSetupDialog();

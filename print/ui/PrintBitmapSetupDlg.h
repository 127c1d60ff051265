#pragma once
// "Print Bitmap Setup": the resolution, file format, rotation, look-up table
// and sharpening of bitmap file output, stored in the print settings on OK.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

class CPrintBitmapSetupDlg : public QDialog {
    Q_OBJECT

public:
    explicit CPrintBitmapSetupDlg(QWidget* parent = nullptr);
    ~CPrintBitmapSetupDlg() override;

    // Refuses a resolution of 0 or less (the focus goes to it); otherwise
    // stores the values and closes.
    void accept() override;

    // The controls, for the program's own tests.
    QComboBox* DpiBox() const { return m_dpi; }
    QComboBox* FormatList() const { return m_format; }
    QButtonGroup* Rotation() const { return m_rotate; }
    QComboBox* LutList() const { return m_lut; }
    QPushButton* LutButton() const { return m_lutButton; }
    QCheckBox* SharpenCheck() const { return m_sharpen; }
    QComboBox* KernelList() const { return m_kernel; }
    QSpinBox* StrengthEdit() const { return m_strength; }

private:
    // The LUT list: "[none]" then the entries; the entry with exactly that
    // id selected, else "[none]".
    void FillLuts(const QString& selectId);
    void OnLuts();
    void OnSharpen();

    QComboBox* m_dpi;
    QComboBox* m_format;
    QButtonGroup* m_rotate;
    QComboBox* m_lut;
    QPushButton* m_lutButton;
    QCheckBox* m_sharpen;
    QComboBox* m_kernel;
    QSpinBox* m_strength;
};

// The print setup dialog's "Set&up" for bitmap output: true when confirmed.
bool RunBitmapSetupDialog(QWidget* parent);

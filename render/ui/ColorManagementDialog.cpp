#include "render/ui/ColorManagementDialog.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "document/job/shell/FrameTitle.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/PrintOutput.h"
#include "render/ui/PrinterProfilePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

CColorManagementBasicsPpg::CColorManagementBasicsPpg(QWidget* parent)
    : QWidget(parent), m_enable(new QCheckBox(tr("&Enable Color Management"), this)),
      m_faithful(new QRadioButton(
              tr("&View the most faithful image reproduction possible on the monitor, without regard to the printer"),
              this)),
      m_proofing(new QRadioButton(tr("View images on the monitor as they will appear when printed ('soft &proofing')"),
                                  this)),
      m_intent(new QComboBox(this)) {
    // In the order of the stored positions.
    m_intent->addItems({tr("Perceptual (recommended)"), tr("Saturation"), tr("Relative Colorimetric"),
                        tr("Absolute Colorimetric")});
    auto* intent = new QFormLayout;
    intent->addRow(tr("Rendering &intent:"), m_intent);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enable);
    layout->addWidget(m_faithful);
    layout->addWidget(m_proofing);
    layout->addLayout(intent);
    layout->addStretch();
    connect(m_enable, &QCheckBox::toggled, this, &CColorManagementBasicsPpg::UpdateControls);
}

void CColorManagementBasicsPpg::Set(bool enabled, bool softProofing, int intentPosition) {
    m_enable->setChecked(enabled);
    (softProofing ? m_proofing : m_faithful)->setChecked(true);
    m_intent->setCurrentIndex(intentPosition >= 0 && intentPosition < m_intent->count() ? intentPosition : -1);
    UpdateControls();
}

bool CColorManagementBasicsPpg::Enabled() const {
    return m_enable->isChecked();
}
bool CColorManagementBasicsPpg::SoftProofing() const {
    return m_proofing->isChecked();
}
int CColorManagementBasicsPpg::IntentPosition() const {
    return m_intent->currentIndex();
}

void CColorManagementBasicsPpg::UpdateControls() {
    const bool on = m_enable->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(m_faithful), static_cast<QWidget*>(m_proofing), static_cast<QWidget*>(m_intent)})
        control->setEnabled(on);
}

CColorManagementDlg::CColorManagementDlg(QWidget* parent)
    : QDialog(parent), m_pages(new QTabWidget(this)), m_basics(new CColorManagementBasicsPpg(m_pages)),
      m_printer(new CColorManagementPrinterPpg(m_pages)) {
    setWindowTitle(tr("Color Management"));
    m_pages->addTab(m_basics, tr("Basics"));
    m_pages->addTab(m_printer, tr("Printer"));
    auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CColorManagementDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CColorManagementDlg::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &CColorManagementDlg::ApplySettings);

    m_basics->Set(ColorManagementSettings::Enabled(), ColorManagementSettings::SoftProofing(),
                  ColorManagementSettings::StoredIntent(ColorManagementSettings::Intent()));
    const std::shared_ptr<PrintOutput> output = CurrentPrintOutput();
    const int type = output->GetOutputType();
    QString name;
    if (type == kOutputPrinter) {
        name = output->GetPrinterName();
    } else if (type == kOutputBitmapDump) {
        name = output->GetDumpPluginName();
        if (name.isEmpty())
            name = output->GetDumpPluginProgId();
    }
    m_printer->SetOutput(type, name, output->GetIcmProfile());
    m_printer->Initialise();
}

bool CColorManagementDlg::ApplySettings() {
    const bool enabled = m_basics->Enabled();
    const QString profile = m_printer->ChosenProfile();
    if (enabled && profile.isEmpty()) {
        ShowMessage(tr("A printer profile is required when color management is enabled."), ReportIcon::Warning);
        return false;
    }
    // The profile first: when it cannot be stored, nothing changes.
    bool stored = false;
    try {
        stored = CurrentPrintOutput()->SetIcmProfile(profile);
    } catch (...) {
        stored = false;
    }
    if (!stored) {
        ShowMessage(tr("The color profile could not be saved for the current output; the color management "
                       "settings were not changed."),
                    ReportIcon::Warning);
        return false;
    }
    ColorManagementSettings::SetEnabled(enabled);
    ColorManagementSettings::SetSoftProofing(m_basics->SoftProofing());
    const int position = m_basics->IntentPosition();
    ColorManagementSettings::SetIntent(position >= 0 ? ColorManagementSettings::IntentFromStored(position) : -1);
    if (QWidget* mainWindow = MainFrame())
        mainWindow->update();
    return true;
}

void CColorManagementDlg::accept() {
    if (ApplySettings())
        QDialog::accept();
}

bool RunColorManagementDialog(QWidget* parent) {
    CColorManagementDlg dialog(parent);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

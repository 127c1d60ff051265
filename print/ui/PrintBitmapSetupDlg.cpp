/*
 * Edits the bitmap output values of the CPrint singleton. The constructor builds the controls,
 * connects them and then loads the current settings into them; the values shown are written back
 * only by accept, which checks the resolution before it stores anything. The lists keep the number
 * or id to be stored as item data behind the visible text, so loading searches by data and storing
 * reads it back. The look-up table list is rebuilt when the dialog opened from its button is
 * confirmed.
 */
#include "print/ui/PrintBitmapSetupDlg.h"

#include "base/ui/ModalDialog.h"
#include "print/PrintSettings.h"
#include "render/ui/LutListDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString kNone = QStringLiteral("[none]");

struct NamedValue {
    const char* text;
    int value;
};

// The first entry is also what SelectValue falls back to, so the order matters beyond its looks.
constexpr NamedValue kFormats[] = {
        {"JPEG", 10}, {"TIFF", 3}, {"TARGA", 4}, {"PNG", 75}, {"Windows bitmap (BMP)", 6},
};
constexpr NamedValue kKernels[] = {{"3", 3}, {"5", 5}, {"7", 7}};
const char* const kDpis[] = {"75", "100", "150", "200", "300"};
// The index is the number of quarter turns; it becomes the button's id and so the stored
// BitmapRotate.
const char* const kTurns[] = {"&0\u00B0", "&90\u00B0", "&180\u00B0", "&270\u00B0"};

// findData answers -1 for a value that is not listed, and the first entry is taken instead. A
// stored kernel of 4 therefore shows as 3, and confirming the dialog stores 3.
void SelectValue(QComboBox* list, int value) {
    const int index = list->findData(value);
    list->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

CPrintBitmapSetupDlg::CPrintBitmapSetupDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print Bitmap Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_dpi = new QComboBox(this);
    // The listed resolutions are only suggestions. Free text can be typed, so accept has to parse
    // and check it.
    m_dpi->setEditable(true);
    for (const char* dpi : kDpis)
        m_dpi->addItem(QString::fromLatin1(dpi));
    form->addRow(QStringLiteral("&DPI:"), m_dpi);
    m_format = new QComboBox(this);
    for (const NamedValue& format : kFormats)
        m_format->addItem(QString::fromLatin1(format.text), format.value);
    form->addRow(QStringLiteral("&Format:"), m_format);
    layout->addLayout(form);

    auto* rotate = new QGroupBox(QStringLiteral("Rotate"), this);
    auto* rotateLayout = new QHBoxLayout(rotate);
    m_rotate = new QButtonGroup(this);
    for (int turns = 0; turns < 4; ++turns) {
        auto* button = new QRadioButton(QString::fromUtf8(kTurns[turns]), rotate);
        m_rotate->addButton(button, turns);
        rotateLayout->addWidget(button);
    }
    layout->addWidget(rotate);

    auto* lut = new QGroupBox(QStringLiteral("Apply &LUT"), this);
    auto* lutLayout = new QHBoxLayout(lut);
    m_lut = new QComboBox(lut);
    m_lutButton = new QPushButton(QStringLiteral("LUTs..."), lut);
    lutLayout->addWidget(m_lut, 1);
    lutLayout->addWidget(m_lutButton);
    layout->addWidget(lut);

    auto* sharpen = new QHBoxLayout;
    m_sharpen = new QCheckBox(QStringLiteral("&Sharpen"), this);
    m_kernel = new QComboBox(this);
    for (const NamedValue& kernel : kKernels)
        m_kernel->addItem(QString::fromLatin1(kernel.text), kernel.value);
    m_strength = new QSpinBox(this);
    // The strength is stored as a short; this upper limit (32767) keeps the cast in accept from
    // losing anything.
    m_strength->setRange(0, std::numeric_limits<short>::max());
    sharpen->addWidget(m_sharpen);
    auto* sharpenForm = new QFormLayout;
    sharpenForm->addRow(QStringLiteral("&Kernel"), m_kernel);
    sharpenForm->addRow(QStringLiteral("S&trength"), m_strength);
    sharpen->addLayout(sharpenForm);
    layout->addLayout(sharpen);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintBitmapSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrintBitmapSetupDlg::reject);
    connect(m_lutButton, &QPushButton::clicked, this, &CPrintBitmapSetupDlg::OnLuts);
    connect(m_sharpen, &QCheckBox::toggled, this, &CPrintBitmapSetupDlg::OnSharpen);

    const CPrint& settings = CPrint::Instance();
    m_dpi->setCurrentText(QString::number(settings.BitmapDPI));
    SelectValue(m_format, settings.BitmapFormat);
    // There is no button for an id outside 0 to 3. In that case none is checked, and accept stores
    // 0 unless the operator picks one.
    if (QAbstractButton* turn = m_rotate->button(settings.BitmapRotate))
        turn->setChecked(true);
    m_sharpen->setChecked(settings.Sharpen.On);
    SelectValue(m_kernel, settings.Sharpen.Kernel);
    m_strength->setValue(settings.Sharpen.Strength);
    FillLuts(settings.LUT);
    // setChecked signals only a change. When sharpening is off the box was unchecked already, so
    // the kernel and strength fields would stay enabled without this call.
    OnSharpen();
}

CPrintBitmapSetupDlg::~CPrintBitmapSetupDlg() = default;

// Rebuilds the whole list with its signals held back. "[none]" sits at index 0 with an empty id,
// so the first table has index 1.
void CPrintBitmapSetupDlg::FillLuts(const QString& selectId) {
    const QSignalBlocker quiet(m_lut);
    m_lut->setUpdatesEnabled(false);
    m_lut->clear();
    m_lut->addItem(kNone, QString());
    int selected = 0;
    for (const LutEntry& entry : CPrint::Instance().Luts.Entries()) {
        m_lut->addItem(entry.Name, entry.Id);
        // The entry just added is the last one, at count - 1. If two entries had the same id, the
        // later one would be selected.
        if (entry.Id == selectId)
            selected = m_lut->count() - 1;
    }
    m_lut->setCurrentIndex(selected);
    m_lut->setUpdatesEnabled(true);
}

// The other dialog is given the id selected at the moment. The list is filled again only on
// confirmation, and then with the id chosen there.
void CPrintBitmapSetupDlg::OnLuts() {
    CLUTsDlg dialog(CPrint::Instance().Luts, true, m_lut->currentData().toString(), this);
    if (RunModalDialog(dialog) == QDialog::Accepted)
        FillLuts(dialog.SelectedId());
}

void CPrintBitmapSetupDlg::OnSharpen() {
    m_kernel->setEnabled(m_sharpen->isChecked());
    m_strength->setEnabled(m_sharpen->isChecked());
}

void CPrintBitmapSetupDlg::accept() {
    bool ok = false;
    // The whole text must be a number: " 300 " passes after trimming, "300 dpi" does not. On
    // failure the method returns before the first setting is touched, and the dialog stays open.
    const int dpi = m_dpi->currentText().trimmed().toInt(&ok);
    if (!ok || dpi <= 0) {
        m_dpi->setFocus();
        QApplication::beep();
        return;
    }
    CPrint& settings = CPrint::Instance();
    settings.BitmapDPI = dpi;
    settings.BitmapFormat = m_format->currentData().toInt();
    // checkedId is -1 when no button is checked, which is stored as no rotation.
    settings.BitmapRotate = qMax(0, m_rotate->checkedId());
    settings.LUT = m_lut->currentData().toString();
    settings.Sharpen.On = m_sharpen->isChecked();
    settings.Sharpen.Kernel = static_cast<short>(m_kernel->currentData().toInt());
    settings.Sharpen.Strength = static_cast<short>(m_strength->value());
    QDialog::accept();
}

// By the time this answers true, accept has already stored the values; the caller has nothing to
// fetch.
bool RunBitmapSetupDialog(QWidget* parent) {
    CPrintBitmapSetupDlg dialog(parent);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

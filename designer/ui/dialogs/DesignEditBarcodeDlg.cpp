/*
 * Edits a linear or a 2D barcode through one set of controls. One of the two setters must run
 * before Open, which lists the symbologies of that kind and shows the barcode's settings. accept
 * works in three steps, reading the controls, checking the values and writing them, and stops at
 * the first that fails with the dialog still open. Density and alignment apply to linear barcodes
 * and are disabled for 2D ones.
 */
#include "designer/ui/dialogs/DesignEditBarcodeDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "controls/colour/ColourPicker.h"
#include "controls/lists/MenuList.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

CDesignEditBarcodeDlg::CDesignEditBarcodeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Barcode"));
    auto* form = new QFormLayout(this);
    m_type = new CMenuList(this);
    m_type->setObjectName(QStringLiteral("3041"));
    m_type->SetDlgCtrlID(3041);
    form->addRow(tr("&Barcode type:"), m_type);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("3042"));
    form->addRow(tr("&Text to encode:"), m_text);
    m_density = new QLineEdit(this);
    m_density->setObjectName(QStringLiteral("3043"));
    // Accepts up to ten digits and also an empty text, so ReadControls must still refuse an empty
    // density.
    m_density->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), m_density));
    form->addRow(tr("&Characters/inch:"), m_density);
    m_colour = new CColourPicker(this);
    m_colour->setObjectName(QStringLiteral("3277"));
    m_colour->SetDlgCtrlID(3277);
    form->addRow(tr("Bar c&olor:"), m_colour);
    auto* radios = new QHBoxLayout;
    const QString captions[] = {tr("&left"), tr("c&enter"), tr("&right")};
    for (int i = 0; i < 3; ++i) {
        m_alignment[i] = new QRadioButton(captions[i], this);
        // The index is the alignment value itself: 0 left, 1 center, 2 right, with ids 3415 to
        // 3417. Open and ReadControls rely on this order.
        m_alignment[i]->setObjectName(QString::number(3415 + i));
        radios->addWidget(m_alignment[i]);
    }
    form->addRow(tr("Alignment:"), radios);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Each setter drops the other barcode, because IsTwoD looks at m_barcode2D alone and a leftover
// one would decide the kind wrongly.
void CDesignEditBarcodeDlg::SetBarcode(std::shared_ptr<pmvImage::Barcode> barcode) {
    m_barcode = std::move(barcode);
    m_barcode2D.reset();
}

void CDesignEditBarcodeDlg::SetBarcode2D(std::shared_ptr<pmvImage::Barcode2D> barcode) {
    m_barcode2D = std::move(barcode);
    m_barcode.reset();
}

bool CDesignEditBarcodeDlg::Open() {
    if (!m_barcode && !m_barcode2D)
        return false;
    m_type->ResetContent();
    // The list must be filled before SelectValue below, which looks for the barcode's symbology
    // among these entries.
    for (const auto& symbology : designer::BarcodeSymbologies(IsTwoD()))
        m_type->AddItem(Variant::FromInt(symbology.first), symbology.second);
    designer::BarcodeSettings s;
    // A failed read is reported, and the controls then show the defaults in s.
    RunReported([&] {
        s = IsTwoD() ? designer::ReadBarcodeSettings(*m_barcode2D) : designer::ReadBarcodeSettings(*m_barcode);
    });
    m_type->SelectValue(Variant::FromInt(s.symbology));
    m_text->setText(s.text);
    m_density->setText(QString::number(s.density));
    m_density->setEnabled(!IsTwoD());
    m_colour->SetColour(s.colour);
    // A 2D barcode has no alignment; a linear one always has one.
    for (int i = 0; i < 3; ++i) {
        m_alignment[i]->setEnabled(!IsTwoD());
        m_alignment[i]->setChecked(i == s.alignment);
    }
    m_text->setFocus();
    return true;
}

bool CDesignEditBarcodeDlg::ReadControls(designer::BarcodeSettings& s) {
    // No type chosen reads as the first one.
    s.symbology = m_type->GetCurSelValue().vt == VT_EMPTY ? 0 : m_type->value();
    s.text = m_text->text();
    // The density edit is disabled for a 2D barcode, so its text is not read and s keeps its
    // default.
    if (!IsTwoD()) {
        bool whole = false;
        // Ten digits can exceed an int, so the text is read as 64 bits first. 9999999999 parses
        // and is then cut to 1073741824, which still fits an int; an empty text does not parse and
        // brings the message.
        const qlonglong density = m_density->text().trimmed().toLongLong(&whole);
        if (!whole) {
            ShowMessage(tr("Please enter an integer."));
            m_density->setFocus();
            return false;
        }
        s.density = int(std::clamp<qlonglong>(density, -1, 1LL << 30)); // beyond any range: refused below
    }
    s.colour = m_colour->GetColour();
    // With no button checked, s.alignment keeps its default.
    for (int i = 0; i < 3; ++i)
        if (m_alignment[i]->isChecked())
            s.alignment = i;
    return true;
}

void CDesignEditBarcodeDlg::accept() {
    designer::BarcodeSettings s;
    if (!ReadControls(s))
        return;
    // The check comes before any write, so a refused value leaves the barcode untouched and the
    // typed values stay in the controls.
    const QString refusal = designer::CheckBarcodeSettings(s, IsTwoD());
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    const bool written = RunReported([&] {
        if (IsTwoD())
            designer::WriteBarcodeSettings(s, *m_barcode2D);
        else
            designer::WriteBarcodeSettings(s, *m_barcode);
    });
    if (written)
        QDialog::accept();
}

bool RunEditBarcodeDialog(QWidget* parent, const std::shared_ptr<pmvImage::Barcode>& barcode,
                          const std::shared_ptr<pmvImage::Barcode2D>& barcode2D) {
    CDesignEditBarcodeDlg dialog(parent);
    // A 2D barcode wins if both are given. If both are null, SetBarcode stores null, Open returns
    // false and no dialog appears.
    if (barcode2D)
        dialog.SetBarcode2D(barcode2D);
    else
        dialog.SetBarcode(barcode);
    if (!dialog.Open())
        return false;
    return RunModalDialog(dialog) == QDialog::Accepted;
}

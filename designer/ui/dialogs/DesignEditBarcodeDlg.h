#pragma once
// "Barcode": what a linear or 2D barcode encodes and how it looks. The
// object is read when the dialog opens and written at OK, only once every
// value has been checked; a refused value or a failing write keeps the
// dialog open with the object as it was. Controls carry their dialog ids
// as object names.
#include "designer/objects/BarcodeSettings.h"

#include <QDialog>

#include <memory>

class CColourPicker;
class CMenuList;
class QLineEdit;
class QRadioButton;

class CDesignEditBarcodeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDesignEditBarcodeDlg(QWidget* parent = nullptr);

    void SetBarcode(std::shared_ptr<pmvImage::Barcode> barcode);
    void SetBarcode2D(std::shared_ptr<pmvImage::Barcode2D> barcode);
    // Fills the controls from the object; false without one.
    bool Open();
    void accept() override;

private:
    bool IsTwoD() const { return m_barcode2D != nullptr; }
    // The settings the controls hold; false (with a message) when the
    // density is not a whole number.
    bool ReadControls(designer::BarcodeSettings& settings);

    std::shared_ptr<pmvImage::Barcode> m_barcode;
    std::shared_ptr<pmvImage::Barcode2D> m_barcode2D;
    CMenuList* m_type;
    QLineEdit* m_text;
    QLineEdit* m_density;
    CColourPicker* m_colour;
    QRadioButton* m_alignment[3];
};

// Shows the dialog on a linear or a 2D barcode (the other null); true after
// OK, when the object holds the new settings.
bool RunEditBarcodeDialog(QWidget* parent, const std::shared_ptr<pmvImage::Barcode>& barcode,
                          const std::shared_ptr<pmvImage::Barcode2D>& barcode2D);

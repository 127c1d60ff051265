#pragma once
// "Fill": a flat or fountain fill's type, opacity, angle, colours and the
// texts standing in for the colours. Read when the dialog opens, written
// at OK once every value has been checked; a refused value or a failing
// write keeps the dialog open. Controls carry their dialog ids as names.
#include "designer/objects/FillSettings.h"

#include <QDialog>

#include <memory>

class CColourPicker;
class CMenuList;
class QLabel;
class QLineEdit;
class FillSliderEdit;

class CDesignEditFillDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDesignEditFillDlg(QWidget* parent = nullptr);

    void SetFill(std::shared_ptr<pmvImage::Fill> fill) { m_fill = std::move(fill); }
    // Fills the controls from the object; false without one.
    bool Open();
    void accept() override;

private:
    designer::FillSettings ReadControls() const;
    void UpdateEnabling();

    std::shared_ptr<pmvImage::Fill> m_fill;
    CMenuList* m_type;
    FillSliderEdit* m_opacity;
    FillSliderEdit* m_angle;
    QLabel* m_angleLabel;
    CColourPicker* m_from;
    QLineEdit* m_fromField;
    CColourPicker* m_to;
    QLabel* m_toLabels[3];
    QLineEdit* m_toField;
};

// Shows the dialog on the fill; true after OK.
bool RunEditFillDialog(QWidget* parent, const std::shared_ptr<pmvImage::Fill>& fill);

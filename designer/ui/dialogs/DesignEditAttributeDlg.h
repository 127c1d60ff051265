#pragma once
// "Labeled Holder": a labeled image's label and the colour treatment applied
// to whatever image fills it (black and white, E6 cross processing or
// sepia/colorized with a hue, each with intensity and contrast, cross
// processing with saturation). OK needs a label; it writes the label and a
// new filter (none when no box is checked). A failure to write is reported
// and the dialog stays open. Controls carry their dialog ids as object names.
#include "designer/objects/LabeledHolderSettings.h"

#include <QDialog>

#include <memory>

class CSepiaHueSwatchCtl;
class CUpDownEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pmvImage {
class LabeledHolder;
}

class CDesignEditAttributeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDesignEditAttributeDlg(QWidget* parent = nullptr);

    void SetObject(std::shared_ptr<pmvImage::LabeledHolder> holder) { m_holder = std::move(holder); }
    // Fills the controls from the object; false without one.
    bool Open();
    void accept() override;

    designer::LabeledHolderSettings ReadControls() const;

private:
    void ShowSettings(const designer::LabeledHolderSettings& settings);
    void OnTreatment(QCheckBox* clicked);
    void UpdateEnabling();

    std::shared_ptr<pmvImage::LabeledHolder> m_holder;
    QLineEdit* m_label;
    QCheckBox* m_blackWhite;
    QCheckBox* m_cross;
    QCheckBox* m_sepia;
    CUpDownEdit* m_hue;
    CSepiaHueSwatchCtl* m_swatch;
    CUpDownEdit* m_intensity;
    CUpDownEdit* m_contrast;
    CUpDownEdit* m_saturation;
    QPushButton* m_ok;
    bool m_initialised = false;
};

// Shows the dialog on a labeled holder; true after OK.
bool RunEditAttributeDialog(QWidget* parent, const std::shared_ptr<pmvImage::LabeledHolder>& holder);

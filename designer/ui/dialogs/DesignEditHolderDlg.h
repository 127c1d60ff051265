#pragma once
// "Hole": what fills an image hole when pages are built, the image's colour
// treatment, the poses, views and image number it must match, and whether
// its background is dropped. Read when the dialog opens, written at OK;
// Cancel leaves the hole as it was. Controls carry their dialog ids as
// object names.
#include "designer/objects/HoleSettings.h"

#include <QDialog>

#include <memory>

class CSepiaHueSwatchCtl;
class CUpDownEdit;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CDesignEditHolderDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDesignEditHolderDlg(QWidget* parent = nullptr);

    // The hole and which fills the template allows (a pack layout: every
    // one; any other template: the image only).
    void SetHole(std::shared_ptr<pmvImage::IImage> hole, designer::HoleRestriction restriction);
    // Fills the controls from the hole; false without one or without a
    // colour filter host.
    bool Open();
    void accept() override;

    designer::HoleSettings ReadControls() const;

private:
    void ShowSettings(const designer::HoleSettings& settings);
    void UpdateEnabling();
    // Checking one treatment clears the other two.
    void OnTreatment(QCheckBox* checked);

    std::shared_ptr<pmvImage::IImage> m_hole;
    designer::HoleRestriction m_restriction = designer::HoleAnyFill;
    QRadioButton* m_fills[5] = {}; // by fill kind
    QLineEdit* m_design;
    QCheckBox* m_blackWhite;
    QCheckBox* m_sepia;
    QCheckBox* m_cross;
    CUpDownEdit* m_hue;
    CSepiaHueSwatchCtl* m_swatch;
    CUpDownEdit* m_intensity;
    CUpDownEdit* m_contrast;
    CUpDownEdit* m_saturation;
    QCheckBox* m_noBackground;
    QLineEdit* m_poses;
    QLineEdit* m_views;
    QLineEdit* m_index;
    bool m_initialised = false;
};

// Shows the dialog on the hole; true after OK.
bool RunEditHolderDialog(QWidget* parent, const std::shared_ptr<pmvImage::IImage>& hole,
                         designer::HoleRestriction restriction);

#pragma once
// "Set Mask": edits a copy of a mask image. Load takes a picture file (the
// folder it came from becomes the "Image Masks" folder of the paths
// settings), Make a uniform mask of the typed percentage (0 to 100), and
// the mask can be inverted, turned, flipped or removed. A file that does
// not load, or a percentage out of range, is reported and keeps the mask.
// After OK the caller takes Mask() (null: no mask); Cancel leaves the
// caller's mask untouched. Controls carry their dialog ids as object names.
#include "controls/owner/OwnerCtl.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace pmvImage {
class Dib;
}

class CImageMaskDlg : public QDialog, public COwnerCtlOwner {
    Q_OBJECT
public:
    // The given mask is copied; null starts without a mask.
    explicit CImageMaskDlg(const std::shared_ptr<pmvImage::Dib>& mask, QWidget* parent = nullptr);

    const std::shared_ptr<pmvImage::Dib>& Mask() const { return m_mask; }
    COwnerCtl* Picture() const { return m_picture; }

    void Paint(COwnerCtl& ctl, QPainter& painter, const QRect& client, const QRect& update) override;

private:
    void OnLoad();
    void OnMake();
    void OnNone();
    void OnInvert();
    // Turns or flips the mask when there is one.
    void Transform(const std::function<void(pmvImage::Dib&)>& change);
    void Refresh();

    std::shared_ptr<pmvImage::Dib> m_mask;
    COwnerCtl* m_picture;
    QLineEdit* m_percent;
    QPushButton* m_none;
    QPushButton* m_turns[4]; // rotate CW, rotate CCW, flip X, flip Y
};

// Draws the bitmap as the mask dialogs show it: light grey around, the
// bitmap fitted into the picture less its margins.
void DrawMaskPicture(QPainter& painter, const QRect& client, const pmvImage::Dib* bitmap, bool hatch);

#pragma once
// "Set Bitmap Mask": the operator clicks on the shown bitmap to make that
// colour transparent, takes a mask image from the image mask dialog ("From
// file ..."), or removes the mask (Reset). Every action shows on a preview
// copy; OK applies the last one to the edited bitmap, Cancel leaves it as it
// was. Controls carry their dialog ids as object names.
#include "controls/owner/OwnerCtl.h"
#include "designer/objects/MaskEditing.h"

#include <QDialog>

#include <memory>

class CBitmapMaskDlg : public QDialog, public COwnerCtlOwner {
    Q_OBJECT
public:
    CBitmapMaskDlg(std::shared_ptr<pmvImage::Dib> bitmap, QWidget* parent = nullptr);

    const designer::BitmapMaskChoice& Choice() const { return m_choice; }
    COwnerCtl* Picture() const { return m_picture; }
    // Where the bitmap is shown in the picture.
    QRect ShownRect() const;

    void Paint(COwnerCtl& ctl, QPainter& painter, const QRect& client, const QRect& update) override;
    void OnLButtonDown(COwnerCtl& ctl, QMouseEvent& event) override;
    void OnMouseMove(COwnerCtl&, QMouseEvent&) override {}
    void accept() override;

private:
    void OnFromFile();
    void OnReset();

    std::shared_ptr<pmvImage::Dib> m_bitmap;
    std::shared_ptr<pmvImage::Dib> m_preview;
    QImage m_pick; // the bitmap resampled to the shown size
    designer::BitmapMaskChoice m_choice;
    COwnerCtl* m_picture;
};

// Shows the dialog on the bitmap; true after OK (the bitmap then carries
// the chosen mask). False at once without a bitmap.
bool RunBitmapMaskDialog(QWidget* parent, const std::shared_ptr<pmvImage::Dib>& bitmap);

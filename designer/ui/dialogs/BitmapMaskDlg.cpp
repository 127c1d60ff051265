/*
 * Lets the user choose a transparency mask on a preview copy of a bitmap and writes the choice to
 * the real bitmap only on OK. Clicks, the file button and Reset each record their action in
 * m_choice and make the same change to m_preview, which Paint draws. The edited bitmap is just
 * read until accept hands it to ApplyBitmapMaskChoice together with the last choice. The handlers
 * run inside RunReported, so a failure in them is reported.
 */
#include "designer/ui/dialogs/BitmapMaskDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "base/WaitCursor.h"
#include "designer/ui/dialogs/ImageMaskDlg.h"
#include "imaging/bitmap/Dib.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using designer::BitmapMaskAction;

CBitmapMaskDlg::CBitmapMaskDlg(std::shared_ptr<pmvImage::Dib> bitmap, QWidget* parent)
    : QDialog(parent), m_bitmap(std::move(bitmap)), m_picture(new COwnerCtl(this, this)) {
    setWindowTitle(tr("Set Bitmap Mask"));
    m_picture->setObjectName(QStringLiteral("3135"));
    m_picture->SetDlgCtrlID(3135);
    m_picture->setMinimumSize(320, 240);
    // The preview is a separate Dib with copied content, so masks tried on it leave the edited
    // bitmap alone and Cancel has nothing to undo.
    if (m_bitmap) {
        m_preview = pmvImage::Dib::make();
        m_preview->copyFrom(*m_bitmap);
    }
    auto* fromFile = new QPushButton(tr("From &file ..."), this);
    fromFile->setObjectName(QStringLiteral("3249"));
    auto* reset = new QPushButton(tr("&Reset"), this);
    reset->setObjectName(QStringLiteral("3136"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(fromFile, QDialogButtonBox::ActionRole);
    buttons->addButton(reset, QDialogButtonBox::ResetRole);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Click on the bitmap to pick color for transparency mask"), this));
    layout->addWidget(m_picture, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CBitmapMaskDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fromFile, &QPushButton::clicked, this, &CBitmapMaskDlg::OnFromFile);
    connect(reset, &QPushButton::clicked, this, &CBitmapMaskDlg::OnReset);
}

QRect CBitmapMaskDlg::ShownRect() const {
    if (!m_bitmap)
        return {};
    return designer::MaskShownRect(m_picture->rect(), m_bitmap->width(), m_bitmap->height());
}

void CBitmapMaskDlg::Paint(COwnerCtl&, QPainter& painter, const QRect& client, const QRect&) {
    DrawMaskPicture(painter, client, m_preview.get(), true);
}

// The colour is read from m_pick, which is resampled from the edited bitmap and not from the
// preview. A second click can therefore pick a colour that the preview already shows as
// transparent. A click that yields no colour leaves the choice as it was.
void CBitmapMaskDlg::OnLButtonDown(COwnerCtl&, QMouseEvent& event) {
    RunReported([&] {
        const QRect shown = ShownRect();
        if (!m_bitmap || shown.isEmpty())
            return;
        if (m_pick.size() != shown.size()) // made again when the picture was resized
            m_pick = designer::MaskPickImage(*m_bitmap, shown.size());
        const auto colour = designer::PickMaskColour(m_pick, shown, event.pos());
        if (!colour)
            return;
        WaitCursor wait;
        m_choice.action = BitmapMaskAction::PickedColour;
        m_choice.colour = *colour;
        m_preview->setTransparentColour(static_cast<std::int32_t>(*colour));
        m_picture->update();
    });
}

void CBitmapMaskDlg::OnFromFile() {
    RunReported([&] {
        CImageMaskDlg dialog(m_choice.fileMask, this);
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return;
        WaitCursor wait;
        // The mask stays in m_choice after a later colour pick or Reset, so the mask dialog opens
        // with it again; action tells which choice counts. Accepting that dialog without a mask
        // clears the preview's mask.
        m_choice.fileMask = dialog.Mask();
        m_choice.action = BitmapMaskAction::FileMask;
        if (m_choice.fileMask)
            m_preview->setMaskImage(m_choice.fileMask);
        else
            m_preview->resetMask();
        m_picture->update();
    });
}

void CBitmapMaskDlg::OnReset() {
    RunReported([&] {
        m_choice.action = BitmapMaskAction::Reset;
        if (m_preview)
            m_preview->resetMask();
        m_picture->update();
    });
}

// OK without a bitmap has nothing to apply and closes the dialog as a cancel.
void CBitmapMaskDlg::accept() {
    if (!m_bitmap)
        return QDialog::reject();
    // A failure to set the mask is reported and keeps the dialog open.
    if (RunReported([&] {
            WaitCursor wait;
            designer::ApplyBitmapMaskChoice(m_choice, *m_bitmap);
        }))
        QDialog::accept();
}

bool RunBitmapMaskDialog(QWidget* parent, const std::shared_ptr<pmvImage::Dib>& bitmap) {
    if (!bitmap)
        return false;
    CBitmapMaskDlg dialog(bitmap, parent);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

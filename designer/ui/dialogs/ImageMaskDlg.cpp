/*
 * Lets the operator edit one mask bitmap, which may be null, and draws such a bitmap into a
 * picture area. The constructor takes a private copy, and the button handlers work on m_mask
 * alone. Load and Make put a new bitmap in its place, Invert and the turns change it where it is,
 * and None drops it. After a change Refresh repaints the picture and matches the buttons to
 * whether a mask exists. Work that may throw runs inside RunReported, so control still reaches
 * Refresh after a failure.
 */
#include "designer/ui/dialogs/ImageMaskDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/options/ProfilePaths.h"
#include "designer/objects/MaskEditing.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/drawing/RenderTarget.h"
#include "render/RenderDevices.h"
#include "render/colour/SourceSpaces.h"
#include "templates/ui/DialogHooks.h"
#include "designer/ui/dialogs/ControlIds.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {} // namespace

// The picture is composed in a buffer of the client's size and put on the painter in one piece.
// Positions in the buffer count from 0,0; the client's own corner matters only in the last call.
// Without a bitmap the result is plain grey.
void DrawMaskPicture(QPainter& painter, const QRect& client, const pmvImage::Dib* bitmap, bool hatch) {
    QImage buffer(client.size(), QImage::Format_RGB32);
    buffer.fill(QColor(192, 192, 192));
    if (bitmap && !bitmap->isNull()) {
        const QRect shown = designer::MaskShownRect(QRect(QPoint(), client.size()), bitmap->width(), bitmap->height());
        // The hatch goes down before the bitmap, so it shows only where the bitmap lets the ground
        // through. The block also ends this painter before the buffer is drawn on again, since Qt
        // allows one active painter per device.
        if (hatch) {
            QPainter area(&buffer);
            area.fillRect(buffer.rect(), Qt::white);
            area.fillRect(shown, QBrush(QColor(192, 192, 192), Qt::DiagCrossPattern));
        }
        pmvImage::RenderTarget target(buffer);
        DisplayDevice device(target);
        sRgbSourceSpace space;
        device.DrawBitmap(space, *bitmap, shown, QRect(0, 0, bitmap->width(), bitmap->height()), 0x00CC0020);
    }
    painter.drawImage(client.topLeft(), buffer);
}

CImageMaskDlg::CImageMaskDlg(const std::shared_ptr<pmvImage::Dib>& mask, QWidget* parent)
    : QDialog(parent), m_picture(Named(new COwnerCtl(this, this), 3242)), m_percent(Named(new QLineEdit(this), 3453)),
      m_none(Named(new QPushButton(tr("&None"), this), 3248)) {
    setWindowTitle(tr("Set Mask"));
    // A null mask stays null, which means "no mask" and is not the same as an empty bitmap.
    if (mask) {
        m_mask = pmvImage::Dib::make();
        m_mask->copyFrom(*mask);
    }
    m_picture->SetDlgCtrlID(3242);
    m_picture->setMinimumSize(260, 260);
    // The validator has no range, so 150 can be typed; the limit is checked when Make runs.
    m_percent->setValidator(new QIntValidator(m_percent));
    m_percent->setText(QStringLiteral("50"));
    auto* load = Named(new QPushButton(tr("&Load"), this), 3243);
    auto* make = Named(new QPushButton(tr("&Make"), this), 3454);
    auto* invert = Named(new QPushButton(tr("&Invert"), this), 3455);
    // The order here fixes the indexes in m_turns, which the connections below rely on.
    const std::pair<int, QString> turns[] = {
            {3244, tr("&Rotate CW")}, {3245, tr("Rotate &CCW")}, {3246, tr("Flip &X")}, {3247, tr("Flip &Y")}};
    for (int i = 0; i < 4; ++i)
        m_turns[i] = Named(new QPushButton(turns[i].second, this), turns[i].first);

    auto* side = new QGridLayout;
    side->addWidget(load, 0, 0, 1, 3);
    side->addWidget(m_percent, 1, 0);
    side->addWidget(new QLabel(QStringLiteral("%"), this), 1, 1);
    side->addWidget(make, 1, 2);
    side->addWidget(m_none, 2, 0, 1, 3);
    side->addWidget(invert, 3, 0, 1, 3);
    for (int i = 0; i < 4; ++i)
        side->addWidget(m_turns[i], 4 + i, 0, 1, 3);
    // The turns fill rows 4 to 7; the empty row 8 takes the spare height and keeps the buttons at
    // the top.
    side->setRowStretch(8, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_picture, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(load, &QPushButton::clicked, this, &CImageMaskDlg::OnLoad);
    connect(make, &QPushButton::clicked, this, &CImageMaskDlg::OnMake);
    connect(m_none, &QPushButton::clicked, this, &CImageMaskDlg::OnNone);
    connect(invert, &QPushButton::clicked, this, &CImageMaskDlg::OnInvert);
    // The angle is a fraction of a full turn counted counterclockwise: 0.75 is 270 degrees that
    // way, which is 90 clockwise.
    connect(m_turns[0], &QPushButton::clicked, this, [this] { Transform([](pmvImage::Dib& d) { d.rotate(0.75); }); });
    connect(m_turns[1], &QPushButton::clicked, this, [this] { Transform([](pmvImage::Dib& d) { d.rotate(0.25); }); });
    connect(m_turns[2], &QPushButton::clicked, this, [this] { Transform([](pmvImage::Dib& d) { d.mirrorH(); }); });
    connect(m_turns[3], &QPushButton::clicked, this, [this] { Transform([](pmvImage::Dib& d) { d.mirrorV(); }); });
    Refresh();
}

void CImageMaskDlg::Paint(COwnerCtl&, QPainter& painter, const QRect& client, const QRect&) {
    DrawMaskPicture(painter, client, m_mask.get(), false);
}

// Load, Make and Invert are left enabled without a mask; Invert then answers with a report.
void CImageMaskDlg::Refresh() {
    m_picture->update();
    m_none->setEnabled(m_mask != nullptr);
    for (QPushButton* button : m_turns)
        button->setEnabled(m_mask != nullptr);
}

void CImageMaskDlg::OnLoad() {
    RunReported([this] {
        FileChoice choice;
        choice.parent = this;
        choice.folder = SingleFolderPath(SingleFolder::ImageMasks);
        choice.filters = QStringList{tr("Bitmap Files") + QStringLiteral(" (*.bmp *.png *.jpg *.tif)"),
                                     tr("All Files") + QStringLiteral(" (*)")};
        const QString path = ChooseFile(choice);
        // Leaves only the lambda: the mask is kept and Refresh still runs.
        if (path.isEmpty())
            return;
        // Stored before loading, so the folder is remembered even when the file fails. For
        // /masks/a.png the stored text is /masks/ with its closing slash.
        SetSingleFolderPath(SingleFolder::ImageMasks, QFileInfo(path).absolutePath() + QLatin1Char('/'));
        // A file that does not load raises before the mask is replaced.
        m_mask = designer::LoadMaskFile(path);
    });
    Refresh();
}

void CImageMaskDlg::OnMake() {
    // An empty edit reads 0; a number out of range stops here.
    RunReported([this] { m_mask = designer::MakeUniformMask(m_percent->text().trimmed().toInt()); });
    Refresh();
}

void CImageMaskDlg::OnNone() {
    m_mask.reset();
    Refresh();
}

void CImageMaskDlg::OnInvert() {
    RunReported([this] {
        if (!m_mask)
            throw CMyException(E_POINTER, tr("There is no mask to invert."));
        m_mask->invert();
    });
    Refresh();
}

// Without a mask this returns quietly, where OnInvert reports. The change works on the bitmap
// itself, so m_mask keeps pointing at the same object.
void CImageMaskDlg::Transform(const std::function<void(pmvImage::Dib&)>& change) {
    if (!m_mask)
        return;
    RunReported([&] { change(*m_mask); });
    Refresh();
}

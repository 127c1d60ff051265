/*
 * Supports picking a transparent colour from a shown bitmap and building mask images.
 * MaskShownRect places the bitmap, MaskPickImage makes a copy of just that size, and
 * PickMaskColour reads the pixel under a click, so the copy must be made with the size of the same
 * rectangle.
 */
#include "designer/objects/MaskEditing.h"

#include "base/errors/Exception.h"
#include "base/FitCentred.h"
#include "imaging/bitmap/Dib.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>

namespace designer {

namespace {

QString MaskTr(const char* text) {
    return QCoreApplication::translate("MaskEditing", text);
}

} // namespace

QRect MaskShownRect(const QRect& client, int bitmapWidth, int bitmapHeight) {
    // A client of 210 x 100 loses 10 at left and right and 5 at top and bottom, leaving 190 x 90
    // to fit into.
    const int dx = client.width() / 20;
    const int dy = client.height() / 20;
    return FitCentred(client.adjusted(dx, dy, -dx, -dy), bitmapWidth, bitmapHeight);
}

QImage MaskPickImage(const pmvImage::Dib& bitmap, const QSize& shownSize) {
    pmvImage::Dib copy;
    // Resampling changes the Dib it is called on, so it runs on a copy.
    copy.copyFrom(bitmap);
    if (copy.isNull() || shownSize.isEmpty())
        return {};
    copy.resample(shownSize.width(), shownSize.height(), 24);
    return copy.image();
}

std::optional<std::uint32_t> PickMaskColour(const QImage& pick, const QRect& shown, const QPoint& point) {
    if (!shown.contains(point))
        return std::nullopt;
    // The pick image starts at the shown rectangle's corner, not at the client's.
    const QPoint pixel = point - shown.topLeft();
    // Also covers the null image MaskPickImage returns for a null bitmap or an empty size.
    if (!pick.valid(pixel))
        return std::nullopt;
    return pmvImage::colorRefFromRgb(pick.pixel(pixel));
}

void ApplyBitmapMaskChoice(const BitmapMaskChoice& choice, pmvImage::Dib& bitmap) {
    switch (choice.action) {
    case BitmapMaskAction::PickedColour:
        bitmap.setTransparentColour(static_cast<std::int32_t>(choice.colour));
        break;
    case BitmapMaskAction::FileMask:
        bitmap.setMaskImage(choice.fileMask);
        break;
    case BitmapMaskAction::Reset:
        bitmap.resetMask();
        break;
    case BitmapMaskAction::None:
        break;
    }
}

int MaskGreyLevel(int percent) {
    // The division cuts before the subtraction: 50 gives 255 - 127 = 128, while 0 gives white and
    // 100 black.
    return 255 - percent * 255 / 100;
}

std::shared_ptr<pmvImage::Dib> MakeUniformMask(int percent) {
    // Tested before the grey is computed: 101 would give -2, which is no valid colour component.
    if (percent < 0 || percent > 100)
        throw CMyException(E_INVALIDARG, MaskTr("Please enter an integer between 0 and 100."));
    auto mask = pmvImage::Dib::make();
    mask->create(1, 1, 24);
    const int grey = MaskGreyLevel(percent);
    mask->painter()->fillRect(QRect(0, 0, 1, 1), QColor(grey, grey, grey));
    mask->release();
    mask->makeMask();
    return mask;
}

std::shared_ptr<pmvImage::Dib> LoadMaskFile(const QString& path) {
    auto mask = pmvImage::Dib::make();
    const pmvImage::Status status = mask->loadFile(path, 0);
    if (!status.isOk()) {
        const QString name = QFileInfo(path).fileName();
        // The loader's own message is passed on when there is one; otherwise a general text names
        // the file.
        throw CMyException(E_FAIL, status.text().isEmpty()
                                           ? MaskTr("%1 is not a picture that can be used as a mask.").arg(name)
                                           : MaskTr("Cannot read the mask %1: %2").arg(name, status.text()));
    }
    mask->makeMask();
    return mask;
}

} // namespace designer

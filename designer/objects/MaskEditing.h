#pragma once
// What the mask dialogs do to bitmaps: where a bitmap is shown in a mask
// picture, the colour picked from it, the action the bitmap mask dialog
// applies at OK, and the mask images loaded from a file or made uniform.
// The dialogs work on copies; only the chosen action reaches the bitmap.
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace pmvImage {
class Dib;
}

namespace designer {

// The picture's area less a twentieth of its width at the left and right and
// a twentieth of its height at top and bottom (each cut toward zero), with
// the bitmap's proportions fitted inside it, centred.
QRect MaskShownRect(const QRect& client, int bitmapWidth, int bitmapHeight);

// The image clicks read their colour from: a copy of the bitmap resampled to
// the shown size at 24 bits per pixel.
QImage MaskPickImage(const pmvImage::Dib& bitmap, const QSize& shownSize);
// The COLORREF (0x00BBGGRR) under point; none outside the shown rectangle.
std::optional<std::uint32_t> PickMaskColour(const QImage& pick, const QRect& shown, const QPoint& point);

// The bitmap mask dialog's last action, the only one OK applies.
enum class BitmapMaskAction { None, PickedColour, FileMask, Reset };

struct BitmapMaskChoice {
    BitmapMaskAction action = BitmapMaskAction::None;
    std::uint32_t colour = 0;
    std::shared_ptr<pmvImage::Dib> fileMask; // null: no mask image
};

// Gives the bitmap the chosen transparent colour or mask image, or removes
// its mask; no action changes nothing.
void ApplyBitmapMaskChoice(const BitmapMaskChoice& choice, pmvImage::Dib& bitmap);

// The grey level of a uniform mask: 255 - percent x 255 / 100 (integers).
int MaskGreyLevel(int percent);
// A 1 x 1 mask of that grey. A percentage outside 0..100 raises CMyException
// with the range message.
std::shared_ptr<pmvImage::Dib> MakeUniformMask(int percent);
// The file as a mask (8-bit grey). A file that is not a picture raises
// CMyException naming it.
std::shared_ptr<pmvImage::Dib> LoadMaskFile(const QString& path);

} // namespace designer

#pragma once
// Made-up pictures for the benchmarks, so that what they time works on
// pictures of a realistic size without shipping any.
#include <QImage>
#include <QString>

#include <memory>

namespace pmvImage {
class Dib;
}

// Smooth gradients with fine texture, photograph-like, so that a JPEG of it
// has a realistic size.
QImage MakeTexturedPicture(int width, int height);

// Coarse bands with a little noise: cheap to make, not flat, so that pixel
// work and encoders see varied rows.
QImage MakeBandedPicture(int width, int height);

// Writes the picture to the path as a JPEG of the quality at 300 dpi; throws
// std::runtime_error when the file was not written.
void WriteTestJpeg(const QString& path, const QImage& picture, int quality);

// The picture file decoded in full by the imaging module; throws
// std::runtime_error when it did not decode.
std::shared_ptr<pmvImage::Dib> DecodeTestPicture(const QString& path);

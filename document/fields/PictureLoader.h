#pragma once
// Where the order sources take their full-resolution holder pictures from
// when a page gives them one: a page keeps the final pictures of a print run
// (decoded once however many pages show them) and stores them with the run's
// output. Without a loader a source makes its own pictures.
#include <QString>

#include <memory>

namespace pmvImage {
class IImage;
} // namespace pmvImage

class CPictureLoader {
public:
    virtual ~CPictureLoader() = default;
    // The image's final picture on the background (empty: the image's own);
    // null when the image has none.
    virtual std::shared_ptr<pmvImage::IImage> LoadFinalPicture(const QString& imageId, const QString& backgroundId) = 0;
};

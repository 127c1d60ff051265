#pragma once
// The page objects that show a bitmap or a vector drawing, as data: what
// they show, how, and their content key. Drawing them comes with the
// renderer.
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Effects.h"
#include "imaging/design/Image.h"
#include "imaging/codecs/Metafile.h"
#include "imaging/persistence/Persistence.h"

#include <QByteArray>
#include <QUuid>

#include <memory>

namespace pmvImage {

// What every graphic shares beyond IImage: its natural size is that of
// its content (the bitmap's pixels, the drawing's extent), and it carries
// effects like any other leaf (saved only when it has some, so files
// without them read and write as before).
class Graphic : public IImage, public IImageEffects {};

// Its mask (IImageMasked) keeps the graphic's own saved field.
class BitmapGraphic : public Graphic, public IImageMasked {
public:
    static const QUuid ClassId;     // {305D0C86-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId; // {305D0C87-B6B2-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<BitmapGraphic> make() { return std::make_shared<BitmapGraphic>(); }

    const std::shared_ptr<Dib>& bitmap() const { return m_bitmap; }
    // Null releases the pixels.
    void setBitmap(std::shared_ptr<Dib> bitmap) { m_bitmap = std::move(bitmap); }

    // Crop offsets in hole units (-1.5..1.5) and scale (0.15..5); values
    // outside are clamped, non-finite ones refused.
    void setAdjust(double cropX, double cropY, double scale);
    double cropX() const { return m_cropX; }
    double cropY() const { return m_cropY; }
    double scale() const { return m_scale; }

    // The trim size the picture is cut to, and whether to resample to it.
    void setTargetSize(double width, double height, bool resample);
    double targetWidth() const { return m_targetWidth; }
    double targetHeight() const { return m_targetHeight; }
    bool resampleToTarget() const { return m_resample; }

    void setBackground(std::shared_ptr<Dib> background) { m_background = std::move(background); }
    const std::shared_ptr<Dib>& background() const { return m_background; }

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

protected:
    MeasuredSize naturalSize() const override;

private:
    std::shared_ptr<Dib> m_bitmap;
    std::shared_ptr<Dib> m_background;
    double m_cropX = 0;
    double m_cropY = 0;
    double m_scale = 1;
    double m_targetWidth = 0;
    double m_targetHeight = 0;
    bool m_resample = false;
};

class VectorGraphic : public Graphic {
public:
    static const QUuid ClassId;     // {305D0C8A-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId; // {305D0C8B-B6B2-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<VectorGraphic> make() { return std::make_shared<VectorGraphic>(); }

    const std::shared_ptr<Metafile>& metafile() const { return m_metafile; }
    void setMetafile(std::shared_ptr<Metafile> metafile) { m_metafile = std::move(metafile); }

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

protected:
    MeasuredSize naturalSize() const override;

private:
    std::shared_ptr<Metafile> m_metafile;
};

} // namespace pmvImage

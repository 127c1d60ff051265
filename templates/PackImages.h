#pragma once
// The images of a catalogue's pack layouts and plates, ready for a package
// page: the template's version for the page's purpose (with fallbacks),
// its size in inches, and named placeholders bound to its holders, which
// the renderer fills when the page is drawn. Pack layouts come from
// catalogue 0, plates from catalogue 1.
#include "templates/Designs.h"

// The names under which the placeholders are registered on an image.
extern const QString kDefaultPlaceholder; // "default"
extern const QString kBitmapPlaceholder;  // "bitmap": holders whose "fill" is 1
extern const QString kPlatePlaceholder;   // "image"

// An image's size in inches; x and y are always 0.
struct PackImageSize {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class CPackImages {
public:
    explicit CPackImages(CDesignSets& designs) : m_designs(designs) {}

    // Null when the name is not a pack layout of the catalogue.
    DesignImage GetPackDefaultImage(const QString& name, bool horizontal, bool editable);
    DesignImage GetPackPreviewImage(const QString& name, bool horizontal, bool editable);
    DesignImage GetPackCustomerImage(const QString& name, bool horizontal, bool editable);
    // The customize version, else the customer version, else the oriented
    // Default one.
    DesignImage GetPackCustomizeImage(const QString& name, bool horizontal, bool editable);

    // The sizes of the images the same chains give, without placeholders;
    // size is left as it is when the name is not a pack layout. The Default
    // size ignores the orientation.
    void GetPackDefaultSize(const QString& name, bool horizontal, PackImageSize& size);
    void GetPackPreviewSize(const QString& name, bool horizontal, PackImageSize& size);
    void GetPackCustomerSize(const QString& name, bool horizontal, PackImageSize& size);
    void GetPackCustomizeSize(const QString& name, bool horizontal, PackImageSize& size);
    // Inches as they are, millimetres divided by 25.4, other units 0 by 0.
    static PackImageSize GetImageSize(const pmvImage::IImage& image);

    // The page items of the image the purpose's Get...Image call gives (any
    // purpose but 1 to 3: the Default one), without copying the layout or
    // binding placeholders; none when the name is not a pack layout.
    std::vector<pmvImage::PageItemRecord> ListPackPageItems(const QString& name, int purpose, bool horizontal);

    // Purposes 1 to 3: whether the template has that version; any other
    // purpose is true without a look-up. A name that is not a pack layout
    // raises CMyException(E_INVALIDARG).
    bool HasPackVersion(const QString& name, int purpose);
    bool IsPackVersionOriented(const QString& name, int purpose);
    // The template's cut marks, or shared empty ones for an unknown name.
    const CCutMarks& GetPackCutMarks(const QString& name);

    // The plate's Default version has horizontal and vertical images.
    bool IsPlateOriented(const QString& name);
    // The plate's oriented image with the placeholder "image" bound to every
    // holder; null when the name is not a plate.
    DesignImage MakePlateImage(const QString& name, bool horizontal, bool editable);

    // Registers the placeholders "default" and "bitmap" on the image and
    // binds every holder to one of them by its "fill" value.
    static DesignImage AttachPackLayouts(const DesignImage& image);

private:
    enum class Chain { Default, Preview, Customer, Customize };
    // The version the chain draws: its own when the template has it, else
    // the next in the chain, else the Default one.
    int ChainVersion(const QString& name, Chain chain);
    DesignImage ChainImage(const QString& name, Chain chain, bool horizontal, bool editable);
    void ChainSize(const QString& name, Chain chain, bool horizontal, PackImageSize& size);

    CDesignSets& m_designs;
};

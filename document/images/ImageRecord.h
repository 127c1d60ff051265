#pragma once
// The cached record of one image (ImageInfo) and the value types it holds:
// crop and scale, marks, colour correction, faces; and KeyIndex, the ordered
// image list of one image type.
#include "document/details/DetailFields.h"
#include "document/images/BitmapRoutines.h"
#include "document/images/FaceLandmarks.h"
#include "document/images/ImageCache.h"
#include "document/model/StoreTypes.h"
#include "imaging/bitmap/ColorCorrection.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Offsets of an image in its holder (x, y) and its scale, with the optional
// trim size.
struct ImageCropScale {
    static constexpr double kMinOffset = -1.5;
    static constexpr double kMaxOffset = 1.5;
    static constexpr double kMinScale = 0.15;
    static constexpr double kMaxScale = 5.0;

    double X = 0.0;
    double Y = 0.0;
    double Scale = 1.0;
    bool HasTrim = false;
    std::int32_t TrimWidth = 1;
    std::int32_t TrimHeight = 1;

    // Rounds the three values to two decimals; stores them and answers true
    // when they are then in range, else leaves the record as it is.
    bool SetIfValid(double x, double y, double scale);
    // SetIfValid, or else the unrounded values clamped to their ranges. Both
    // clear the trim.
    void Normalise(double x, double y, double scale);

    bool operator==(const ImageCropScale& other) const;
    bool operator!=(const ImageCropScale& other) const { return !(*this == other); }
};

// A relative position marked on an image; unset marks sit at -1.
struct ImageMark {
    double Position = -1.0;
    bool Unset = true;
    bool operator==(const ImageMark& other) const { return Position == other.Position && Unset == other.Unset; }
};

struct ImageMarks {
    ImageMark Head;
    ImageMark Feet;
    ImageMark Navel;
    bool operator==(const ImageMarks& other) const {
        return Head == other.Head && Feet == other.Feet && Navel == other.Navel;
    }
};

// The six colour-correction values of an image, kept in their ranges.
struct ImageColorCorrection : ColorCorrection {
    static constexpr int kColorLimit = 40;     // red, green, blue, intensity: -40..40
    static constexpr int kContrastLimit = 20;  // contrast: -20..20
    static constexpr int kSaturationMin = -20; // saturation: -20..40
    static constexpr int kSaturationMax = 40;

    ImageColorCorrection() = default;
    // Kept as given when every value is in its range; else each is clamped.
    ImageColorCorrection(int red, int green, int blue, int intensity, int contrast, int saturation);

    bool operator==(const ImageColorCorrection& other) const;
};

// The bits of ImageInfo::Flags.
enum ImageFlag : std::uint32_t {
    ImageFlagNoPicture = 0x1,
    ImageFlagIsOff = 0x2,
    ImageFlagIsTagged = 0x4,
    ImageFlagIsDuplicate = 0x8,
    ImageFlagPreferenceMask = 0x30,
    ImageFlagIsInLab = 0x100,
    ImageFlagMaskOn = 0x200,
    ImageFlagBackgroundOn = 0x400,
    ImageFlagAlphaThumbnail = 0x800,
    ImageFlagHasAdjustments = 0x2000,
    ImageFlagHasFile = 0x8000,
};
constexpr int kImagePreferenceShift = 4;

using ImageViewCrops = std::shared_ptr<const std::map<QString, ImageCropScale>>;
using ImageFaceList = std::shared_ptr<const std::vector<ImageFace>>;

// The cached record of one image, as loaded from the job database.
struct ImageInfo {
    QString Reference; // the ImageID as decimal text
    CreationStamp Created;
    QByteArray GID;
    std::int32_t Type = 0;
    std::int32_t Number = -1; // not loaded
    QString Key;
    QString PathFileName;
    QString MaskFileName;
    ImageCropScale Crop;
    ImageViewCrops ViewCrops; // view id text -> crop; shared, never null
    ImageFaceList Faces;      // shared, never null
    bool FacesUnknown = true;
    ImageMarks Marks;
    ImageColorCorrection ColorCorrection;
    ImageCacheParams ChromaKey;
    std::int32_t Rotate = 0; // tenths of a degree
    std::uint32_t Flags = 0;
    DetailsValues Details;
    DetailsFields ExtraFields;
    DetailsValues ExtraValues;
    // Orientation, mirrors, look-up table and sharpening; meaningful only
    // with ImageFlagHasAdjustments.
    ImageAdjustments Adjustments;

    ImageInfo();

    // Stores the adjustments and sets ImageFlagHasAdjustments.
    void SetAdjustments(const ImageAdjustments& adjustments);
    // The adjustments, or the defaults when none were stored.
    ImageAdjustments GetAdjustments() const;

    bool HasNoPicture() const { return (Flags & ImageFlagNoPicture) != 0; }
    bool HasFile() const { return (Flags & ImageFlagHasFile) != 0; }
};

// The image list of one type: references in display order, with each
// reference's position.
// Throws std::out_of_range saying in words which position of which list was
// asked for and how long the list is.
[[noreturn]] void ThrowNoSuchPosition(const char* list, long long position, long long count);

class KeyIndex {
public:
    // Appends a reference that is not present yet.
    void Add(const QString& reference);
    // Inserts a reference that is not present yet before position (at the end
    // when position is the count); later positions move up by one.
    void InsertAt(int position, const QString& reference);
    // Adds one to (up) or subtracts one from every position at or above
    // position.
    void Shift(int position, bool up);
    void Remove(const QString& reference);
    void Clear();

    int Count() const { return static_cast<int>(m_references.size()); }
    bool Contains(const QString& reference) const { return m_positions.contains(reference); }
    // The 0-based position, -1 when absent.
    int PositionOf(const QString& reference) const;
    // Throws std::out_of_range outside 0..count-1.
    const QString& At(int position) const;
    const QStringList& References() const { return m_references; }

private:
    QStringList m_references;
    // Looked up by reference only, never walked in order.
    QHash<QString, int> m_positions;
};

// The GID rule of image records: a text of 22 characters is kept, any other
// becomes the key of its MD5 digest.
QByteArray NormaliseImageGid(const QByteArray& gid);

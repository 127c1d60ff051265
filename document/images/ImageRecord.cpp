/*
 * Keeps the cached values of an image within their ranges and maintains the ordered reference list
 * of one image type. Crop and colour values are checked as they are stored: a crop is refused or
 * clamped, a colour correction clamped. A new image record starts out pointing at shared empty
 * containers, so its view crops and faces can be read without a null check. The list holds its
 * order twice, as a sequence and as a hash from reference to position, and each change must update
 * both so that they agree.
 */
#include "document/images/ImageRecord.h"

#include "base/archive/Base64.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Two decimals, halves away from zero.
double RoundToHundredths(double value) {
    // Adding half a unit away from zero before truncating does the rounding: 0.125 gives 12.5,
    // then 13.0, then 0.13, and -0.125 gives -0.13.
    const double scaled = value * 100.0;
    return std::trunc(scaled > 0 ? scaled + 0.5 : scaled - 0.5) / 100.0;
}

// Both bounds are included; NaN fails both comparisons and so counts as out of range.
bool InRange(double value, double low, double high) {
    return value >= low && value <= high;
}

// Default-built ImageInfo records point at this one map through a deleter that does nothing, so it
// must have static lifetime and stay empty.
const std::map<QString, ImageCropScale>& NoViewCrops() {
    static const std::map<QString, ImageCropScale> none;
    return none;
}

const std::vector<ImageFace>& NoFaces() {
    static const std::vector<ImageFace> none;
    return none;
}

} // namespace

// ---------------------------------------------------------------------------
// ImageCropScale

bool ImageCropScale::SetIfValid(double x, double y, double scale) {
    const double roundedX = RoundToHundredths(x);
    const double roundedY = RoundToHundredths(y);
    const double roundedScale = RoundToHundredths(scale);
    // The rounded values are tested, so a scale of 0.146 passes as 0.15 and an offset of 1.504 as
    // 1.5. Nothing is stored before this test, which is why a refusal leaves the record untouched.
    if (!InRange(roundedScale, kMinScale, kMaxScale) || !InRange(roundedX, kMinOffset, kMaxOffset) ||
        !InRange(roundedY, kMinOffset, kMaxOffset))
        return false;
    X = roundedX;
    Y = roundedY;
    Scale = roundedScale;
    HasTrim = false;
    // The sizes go back to their defaults too, because operator== compares them even when HasTrim
    // is false.
    TrimWidth = TrimHeight = 1;
    return true;
}

void ImageCropScale::Normalise(double x, double y, double scale) {
    // One bad value sends all three down the clamping path: x 0.123 with scale 9 stores 0.123
    // unrounded and scale 5.0.
    if (SetIfValid(x, y, scale))
        return;
    // NaN compares false everywhere: it lands on the lower bound.
    auto clamp = [](double value, double low, double high) {
        return value > high ? high : (value >= low ? value : low);
    };
    X = clamp(x, kMinOffset, kMaxOffset);
    Y = clamp(y, kMinOffset, kMaxOffset);
    Scale = clamp(scale, kMinScale, kMaxScale);
    HasTrim = false;
    TrimWidth = TrimHeight = 1;
}

bool ImageCropScale::operator==(const ImageCropScale& other) const {
    return X == other.X && Y == other.Y && Scale == other.Scale && HasTrim == other.HasTrim &&
           TrimWidth == other.TrimWidth && TrimHeight == other.TrimHeight;
}

// ---------------------------------------------------------------------------
// ImageColorCorrection

ImageColorCorrection::ImageColorCorrection(int red, int green, int blue, int intensity, int contrast, int saturation) {
    Red = red;
    Green = green;
    Blue = blue;
    Intensity = intensity;
    Contrast = contrast;
    Saturation = saturation;
    auto inColorRange = [](int v) { return v >= -kColorLimit && v <= kColorLimit; };
    const bool valid = inColorRange(red) && inColorRange(green) && inColorRange(blue) && inColorRange(intensity) &&
                       contrast >= -kContrastLimit && contrast <= kContrastLimit && saturation >= kSaturationMin &&
                       saturation <= kSaturationMax;
    if (valid)
        return;
    // Values already in range pass through unchanged: red 55 with contrast -25 becomes 40 and -20,
    // while a green of 10 stays 10.
    Red = std::clamp(red, -kColorLimit, kColorLimit);
    Green = std::clamp(green, -kColorLimit, kColorLimit);
    Blue = std::clamp(blue, -kColorLimit, kColorLimit);
    Intensity = std::clamp(intensity, -kColorLimit, kColorLimit);
    Contrast = std::clamp(contrast, -kContrastLimit, kContrastLimit);
    Saturation = std::clamp(saturation, kSaturationMin, kSaturationMax);
}

bool ImageColorCorrection::operator==(const ImageColorCorrection& other) const {
    return Red == other.Red && Green == other.Green && Blue == other.Blue && Intensity == other.Intensity &&
           Contrast == other.Contrast && Saturation == other.Saturation;
}

// ---------------------------------------------------------------------------
// ImageInfo

ImageInfo::ImageInfo()
    : ViewCrops(std::shared_ptr<const std::map<QString, ImageCropScale>>(&NoViewCrops(), [](const void*) {})),
      Faces(std::shared_ptr<const std::vector<ImageFace>>(&NoFaces(), [](const void*) {})) {}

void ImageInfo::SetAdjustments(const ImageAdjustments& adjustments) {
    Adjustments = adjustments;
    Flags |= ImageFlagHasAdjustments;
}

ImageAdjustments ImageInfo::GetAdjustments() const {
    // The flag alone decides: values written straight into Adjustments without it read back as the
    // defaults.
    return (Flags & ImageFlagHasAdjustments) ? Adjustments : ImageAdjustments();
}

// ---------------------------------------------------------------------------
// KeyIndex

void KeyIndex::Add(const QString& reference) {
    if (Contains(reference))
        return;
    // Count() is taken before the append, when it equals the index the new entry will get.
    m_positions.insert(reference, Count());
    m_references.append(reference);
}

void ThrowNoSuchPosition(const char* list, long long position, long long count) {
    throw std::out_of_range(QStringLiteral("There is no position %1 in the %2 of %3 entries")
                                    .arg(position)
                                    .arg(QLatin1String(list))
                                    .arg(count)
                                    .toStdString());
}

void KeyIndex::InsertAt(int position, const QString& reference) {
    // A reference already listed returns here even if the position is out of range, and it keeps
    // its old place.
    if (Contains(reference))
        return;
    if (position < 0 || position > Count())
        ThrowNoSuchPosition("image list", position, Count());
    // The shift must come before the new entry is hashed, or that entry would move as well.
    // Inserting X at 1 in A, B, C moves B to 2 and C to 3, then X takes 1.
    Shift(position, true);
    m_references.insert(position, reference);
    m_positions.insert(reference, position);
}

void KeyIndex::Shift(int position, bool up) {
    for (int& at : m_positions)
        if (at >= position)
            at += up ? 1 : -1;
}

void KeyIndex::Remove(const QString& reference) {
    const auto found = m_positions.find(reference);
    if (found == m_positions.end())
        return;
    // The position is copied out first, since erasing invalidates the iterator.
    const int position = found.value();
    m_positions.erase(found);
    m_references.removeAt(position);
    Shift(position + 1, false);
}

void KeyIndex::Clear() {
    m_references.clear();
    m_positions.clear();
}

int KeyIndex::PositionOf(const QString& reference) const {
    const auto found = m_positions.find(reference);
    return found == m_positions.end() ? -1 : found.value();
}

const QString& KeyIndex::At(int position) const {
    if (position < 0 || position >= Count())
        ThrowNoSuchPosition("image list", position, Count());
    return m_references.at(position);
}

QByteArray NormaliseImageGid(const QByteArray& gid) {
    constexpr int kKeyLength = 22;
    if (gid.size() == kKeyLength)
        return gid;
    // A plain ASCII id (the usual kind) is its own UTF-8 text, one character
    // a byte: its bytes are digested as they stand. Others take the round
    // trip through the text, which ends at a NUL.
    const bool plainAscii = std::all_of(gid.begin(), gid.end(),
                                        [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; });
    // An empty id counts as plain ASCII, because all_of is true for an empty range.
    return plainAscii ? KeyOfUtf8(gid) : KeyFromText(QString::fromUtf8(gid)).toLatin1();
}

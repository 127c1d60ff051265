/*
 * Defines the nine working spaces and builds, names and compares colour spaces. A working space is
 * computed from its table row: the matrix code gives the D50 endpoints, LittleCMS gives the
 * profile bytes, and both go into one immutable Data that later requests share. A profile space
 * merely wraps a Profile, so its file is read when the bytes or the description are first needed.
 * Comparison works on ids and description texts, not on primaries or profile bytes.
 */
#include "render/colour/ColorSpace.h"

#include "base/errors/Exception.h"
#include "render/colour/ColourMatrices.h"
#include "render/colour/IcmErrors.h"
#include "render/colour/SavedProfile.h"

#include <lcms2.h>

#include <mutex>

namespace {

// Ids start at 1, so the last id is also the count, and the row of a space is its id minus 1. The
// table must stay in the order of WorkingSpaceId: id 6 reads row 5, NTSC.
constexpr int kWorkingSpaceCount = kLastWorkingSpace;

// The sRGB gamma is the pure power 2.2, without the linear segment.
const WorkingSpaceDefinition kWorkingSpaces[kWorkingSpaceCount] = {
        {"sRGB", "sRGB IEC61966-2.1", 2.2, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.329}},
        {"Adobe RGB (1998)", nullptr, 2.19921875, {0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}, {0.3127, 0.329}},
        {"Apple RGB", nullptr, 1.8, {0.625, 0.34}, {0.28, 0.595}, {0.155, 0.07}, {0.3127, 0.329}},
        {"CIE RGB", nullptr, 2.2, {0.735, 0.265}, {0.274, 0.717}, {0.167, 0.009}, {0.3333, 0.3333}},
        {"ColorMatch RGB", nullptr, 1.8, {0.63, 0.34}, {0.295, 0.605}, {0.155, 0.077}, {0.3457, 0.3585}},
        {"NTSC", nullptr, 2.2, {0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}, {0.3101, 0.3162}},
        {"PAL/SECAM", nullptr, 2.2, {0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}, {0.3127, 0.329}},
        {"SMPTE-C", nullptr, 2.2, {0.63, 0.34}, {0.31, 0.595}, {0.155, 0.07}, {0.3127, 0.329}},
        {"Wide Gamut RGB", nullptr, 2.2, {0.7347, 0.2653}, {0.1152, 0.8264}, {0.1566, 0.0177}, {0.3457, 0.3585}},
};

bool isWorkingSpace(int id) {
    return id >= kFirstWorkingSpace && id <= kLastWorkingSpace;
}

// Needs an id already checked, as it indexes the table directly. Throws when the profile cannot be
// made.
std::shared_ptr<const ColorSpace::Data> computeWorkingSpace(int id) {
    const WorkingSpaceDefinition& definition = kWorkingSpaces[id - 1];
    auto data = std::make_shared<ColorSpace::Data>();
    data->flags = ColorSpace::kBuiltIn | ColorSpace::kCalibrated;
    data->id = id;
    data->gamma.fill(float(definition.gamma));
    const std::array<double, 9> endpoints = ComputeWorkingSpaceEndpoints(definition);
    for (std::size_t i = 0; i < endpoints.size(); ++i)
        data->endpoints[i] = float(endpoints[i]);
    data->builtInProfile = MakeWorkingSpaceProfile(definition);
    return data;
}

// Made once per process, on first use, whichever thread asks first.
std::shared_ptr<const ColorSpace::Data> workingSpaceData(int id) {
    // One flag per id keeps the first use of one space from waiting for another. If the
    // computation throws, call_once leaves the flag unset and the next caller tries again.
    static std::once_flag once[kWorkingSpaceCount];
    static std::shared_ptr<const ColorSpace::Data> data[kWorkingSpaceCount];
    std::call_once(once[id - 1], [id] { data[id - 1] = computeWorkingSpace(id); });
    return data[id - 1];
}

} // namespace

const WorkingSpaceDefinition& WorkingSpaceDefinitionOf(int id) {
    if (!isWorkingSpace(id))
        throw CMyException(E_INVALIDARG, QStringLiteral("There is no working space %1").arg(id));
    return kWorkingSpaces[id - 1];
}

// The reference lives as long as the data does. Although this method is const, a profile space may
// read its file here and change the shared Profile, so the one-thread rule of Profile applies to
// it; a working space's bytes are already complete.
const QByteArray& ColorSpace::ProfileBytes() const {
    if (m_data->flags & kBuiltIn)
        return m_data->builtInProfile;
    if ((m_data->flags & kIccProfile) && m_data->profile)
        return m_data->profile->Bytes();
    throw CMyException(E_UNEXPECTED, QStringLiteral("The colour space has no profile"));
}

QString ColorSpace::Name() const {
    if (m_data->flags & kBuiltIn)
        return QString::fromLatin1(kWorkingSpaces[m_data->id - 1].name);
    return m_data->profile ? m_data->profile->ShortName() : QString();
}

ColorSpacePtr GetWorkingSpace(int id) {
    // Called for its range check alone. It must come first, because workingSpaceData uses id - 1
    // as an index without checking.
    WorkingSpaceDefinitionOf(id);
    return std::make_shared<ColorSpace>(workingSpaceData(id));
}

// A null profile is accepted here. Name() is then empty, ProfileBytes() throws E_UNEXPECTED, and
// SameColorSpace finds the space equal to nothing but its own data.
ColorSpacePtr MakeProfileSpace(ColorProfile::ProfilePtr profile) {
    auto data = std::make_shared<ColorSpace::Data>();
    data->flags = ColorSpace::kIccProfile;
    data->profile = std::move(profile);
    return std::make_shared<ColorSpace>(std::move(data));
}

// For id 1 both "srgb" and "SRGB IEC61966-2.1" match. The whole text must agree, so a longer
// description that merely contains the name does not.
bool WorkingSpaceMatchesName(int id, const QString& description) {
    const WorkingSpaceDefinition& definition = WorkingSpaceDefinitionOf(id);
    return description.compare(QLatin1String(definition.name), Qt::CaseInsensitive) == 0 ||
           (definition.otherName && description.compare(QLatin1String(definition.otherName), Qt::CaseInsensitive) == 0);
}

bool SameColorSpace(const ColorSpace::Data& a, const ColorSpace::Data& b) {
    // Settles shared data without touching a profile. Two working spaces are settled by id alone,
    // but the comparisons that involve a profile read its description, which may load the file and
    // throw.
    if (&a == &b)
        return true;
    const bool builtInA = a.flags & ColorSpace::kBuiltIn;
    const bool builtInB = b.flags & ColorSpace::kBuiltIn;
    const bool profileA = (a.flags & ColorSpace::kIccProfile) && a.profile;
    const bool profileB = (b.flags & ColorSpace::kIccProfile) && b.profile;
    if (builtInA && builtInB)
        return a.id == b.id;
    if (profileA && profileB)
        return a.profile->GetDescription().desc.compare(b.profile->GetDescription().desc, Qt::CaseInsensitive) == 0;
    if (builtInA && profileB)
        return WorkingSpaceMatchesName(a.id, b.profile->GetDescription().desc);
    if (profileA && builtInB)
        return WorkingSpaceMatchesName(b.id, a.profile->GetDescription().desc);
    return false;
}

std::array<double, 9> ComputeWorkingSpaceEndpoints(const WorkingSpaceDefinition& definition) {
    const Matrix3 m = RgbToD50Xyz(definition.red, definition.green, definition.blue, definition.white);
    std::array<double, 9> endpoints{};
    // The matrix holds a primary in each column, while the result lists one primary after the
    // other, so this transposes: Z of green, m[2][1], lands at index 3 * 1 + 2 = 5.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            endpoints[std::size_t(3 * c + r)] = m[r][c];
    return endpoints;
}

QByteArray MakeWorkingSpaceProfile(const WorkingSpaceDefinition& definition) {
    const cmsCIExyY white{definition.white[0], definition.white[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{definition.red[0], definition.red[1], 1.0},
                                    {definition.green[0], definition.green[1], 1.0},
                                    {definition.blue[0], definition.blue[1], 1.0}};
    // The three channels share one curve, so it is freed once, after the profile has been made
    // from it. If the curve cannot be built, no profile is made, the bytes stay empty and the
    // function ends in the exception below.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, definition.gamma);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = gamma ? cmsCreateRGBProfile(&white, &primaries, curves) : nullptr;
    cmsFreeToneCurve(gamma);
    QByteArray bytes;
    if (profile) {
        // The description is what WorkingSpaceMatchesName compares, so writing the table's name
        // lets this profile be recognised as its working space when it is met again as an ICC
        // profile.
        if (cmsMLU* description = cmsMLUalloc(nullptr, 1)) {
            cmsMLUsetASCII(description, "en", "US", definition.name);
            cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
            cmsMLUfree(description);
        }
        // The bytes must be taken before the handle is closed.
        bytes = SavedProfileBytes(profile);
        cmsCloseProfile(profile);
    }
    if (bytes.isEmpty())
        throw CMyException(
                E_FAIL, QStringLiteral("The working space \"%1\" cannot be made").arg(QLatin1String(definition.name)));
    return bytes;
}

#pragma once
// Colour spaces of drawn images: one of nine built-in working spaces, made
// from their primaries, white point and pure-power gamma, or an ICC profile.
// A ColorSpace is shared; its data may be shared by several of them (the
// working spaces' data is made once per process, on first use, from any
// thread).
#include "render/colour/ColorProfile.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// The working-space ids a job stores for an image type (1..9).
enum WorkingSpaceId : int {
    kWorkingSpaceSrgb = 1,
    kWorkingSpaceAdobeRgb = 2,
    kWorkingSpaceAppleRgb = 3,
    kWorkingSpaceCieRgb = 4,
    kWorkingSpaceColorMatchRgb = 5,
    kWorkingSpaceNtsc = 6,
    kWorkingSpacePalSecam = 7,
    kWorkingSpaceSmpteC = 8,
    kWorkingSpaceWideGamutRgb = 9,
    kFirstWorkingSpace = kWorkingSpaceSrgb,
    kLastWorkingSpace = kWorkingSpaceWideGamutRgb,
};

// Gamma, then the chromaticities (x, y) of the primaries and the white.
struct WorkingSpaceDefinition {
    const char* name;
    const char* otherName; // a second description that names it, or null
    double gamma;
    std::array<double, 2> red, green, blue, white;
};

// Throws CMyException E_INVALIDARG outside 1..9.
const WorkingSpaceDefinition& WorkingSpaceDefinitionOf(int id);

class ColorSpace {
public:
    enum Flag : std::uint8_t {
        kBuiltIn = 0x1,    // a working space
        kCalibrated = 0x2, // gammas and endpoints hold
        kIccProfile = 0x4, // described by `profile`
    };

    struct Data {
        std::uint8_t flags = 0;
        int id = 0; // 1..9 for a working space, else 0
        std::array<float, 3> gamma{};
        std::array<float, 9> endpoints{}; // D50 XYZ of red, green, blue
        QByteArray builtInProfile;        // a working space's profile
        ColorProfile::ProfilePtr profile; // a profile-based space's profile
    };

    explicit ColorSpace(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}
    const std::shared_ptr<const Data>& data() const { return m_data; }

    // The ICC profile describing the space (a profile file is read on first
    // use: CMyException when it cannot be).
    const QByteArray& ProfileBytes() const;
    // Where the profile comes from, for messages.
    QString Name() const;

private:
    std::shared_ptr<const Data> m_data;
};

using ColorSpacePtr = std::shared_ptr<const ColorSpace>;

// A new ColorSpace over the process-wide data of working space `id`
// (CMyException E_INVALIDARG outside 1..9). Working space 1, sRGB, is the
// source space of everything the job does not say otherwise of.
ColorSpacePtr GetWorkingSpace(int id);
// A new ColorSpace over a profile.
ColorSpacePtr MakeProfileSpace(ColorProfile::ProfilePtr profile);

// The same data; two working spaces of the same id; two profiles with the
// same description ("desc", without regard to case); a working space and a
// profile whose description names it.
bool SameColorSpace(const ColorSpace::Data& a, const ColorSpace::Data& b);
bool WorkingSpaceMatchesName(int id, const QString& description);

// The working space's D50 endpoints from its primaries and white through
// the Bradford adaptation: red X Y Z, green X Y Z, blue X Y Z.
std::array<double, 9> ComputeWorkingSpaceEndpoints(const WorkingSpaceDefinition& definition);
// The working space's profile, made by LittleCMS from the primaries, the
// white and the gamma, with the space's name as its description.
QByteArray MakeWorkingSpaceProfile(const WorkingSpaceDefinition& definition);

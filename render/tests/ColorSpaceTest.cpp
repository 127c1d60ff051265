// Colour spaces: the working spaces made once per process from any thread,
// the ids outside 1..9, and which spaces count as the same.
#include "base/errors/Exception.h"
#include "render/colour/ColorSpace.h"
#include "render/tests/IccFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace iccfixtures;

namespace {

ColorSpacePtr profileSpace(const char* description) {
    return MakeProfileSpace(std::make_shared<ColorProfile::Profile>(profile({{"desc", descTag(description)}}),
                                                                    QString::fromLatin1(description)));
}

HRESULT errorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const CMyException& e) {
        return e.GetHResult();
    }
    return S_OK;
}

} // namespace

TEST(ColorSpace, WorkingSpacesAreMadeOnceFromManyThreadsAtOnce) {
    // No other test asks for working space 7: run alone, as ctest runs each
    // test, this is its first use in the process.
    constexpr int kThreads = 8;
    std::vector<const ColorSpace::Data*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
                [i, &seen] { seen[std::size_t(i)] = GetWorkingSpace(kWorkingSpacePalSecam)->data().get(); });
    for (std::thread& t : threads)
        t.join();
    for (const ColorSpace::Data* data : seen)
        EXPECT_EQ(data, seen.front());
    EXPECT_FALSE(seen.front()->builtInProfile.isEmpty());
}

TEST(ColorSpace, IdsOutsideOneToNineAreRefused) {
    for (int id : {0, 10, -1})
        EXPECT_EQ(errorOf([id] { GetWorkingSpace(id); }), E_INVALIDARG) << id;
}

TEST(ColorSpace, WhichSpacesAreTheSame) {
    const ColorSpacePtr srgb = GetWorkingSpace(kWorkingSpaceSrgb);
    const ColorSpacePtr srgbAgain = GetWorkingSpace(kWorkingSpaceSrgb);
    const ColorSpacePtr adobe = GetWorkingSpace(kWorkingSpaceAdobeRgb);
    struct Case {
        const char* what;
        ColorSpacePtr a, b;
        bool same;
    };
    const Case cases[] = {
            {"two calls for one id: different objects, same data", srgb, srgbAgain, true},
            {"two working spaces", srgb, adobe, false},
            {"profiles with one description in other cases", profileSpace("Printer A"), profileSpace("PRINTER a"),
             true},
            {"profiles with other descriptions", profileSpace("Printer A"), profileSpace("Printer B"), false},
            {"a profile named by the second name of sRGB, in lower case", srgb, profileSpace("srgb iec61966-2.1"),
             true},
            {"a profile named like working space 2", profileSpace("Adobe RGB (1998)"), adobe, true},
            {"a profile named otherwise", srgb, profileSpace("sRGB built-in"), false},
    };
    EXPECT_NE(srgb.get(), srgbAgain.get());
    for (const Case& c : cases)
        EXPECT_EQ(SameColorSpace(*c.a->data(), *c.b->data()), c.same) << c.what;
}

TEST(ColorSpace, AProfileWithoutReadableTextsFailsTheComparison) {
    const ColorSpacePtr broken = MakeProfileSpace(
            std::make_shared<ColorProfile::Profile>(QByteArray("not a profile"), QStringLiteral("broken")));
    EXPECT_EQ(errorOf([&] { SameColorSpace(*broken->data(), *GetWorkingSpace(1)->data()); }),
              static_cast<HRESULT>(0x800707DBu));
}

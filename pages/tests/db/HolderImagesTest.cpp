// Holders on demand: a holder registered with a page gets its job picture
// when the renderer wants it and gives the pixels back afterwards; an
// operator's Abort while a final picture is loaded stops the render.
#include "base/errors/Exception.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/tests/db/PagesFixture.h"
#include "render/RenderDevices.h"

namespace {

using AccessEvent = pmvImage::AccessEventSource::Event;

class HolderImagesDb : public PagesFixture {
protected:
    // Null when the holder is empty or holds something other than a bitmap graphic.
    std::shared_ptr<pmvImage::BitmapGraphic> Held(pmvImage::Holder& holder) {
        return std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(holder.image());
    }
    // Starts without a design, as registering holders and raising their events needs none; the
    // test that renders sets one itself.
    TestPage page{&document, nullptr};
};

TEST_F(HolderImagesDb, ASecondRegistrationFailsAndTheFirstStillWorks) {
    auto holder = pmvImage::Holder::make();
    page.RegisterHolderImage(holder, PageImageNormal, QStringLiteral("752"), QString(), 2);
    // The refused second call must leave the first registration in place: the Wanted event below
    // still brings a picture in.
    try {
        page.RegisterHolderImage(holder, PageImageNormal, QStringLiteral("753"), QString(), 2);
        FAIL() << "registered twice";
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_UNEXPECTED);
    }
    EXPECT_TRUE(holder->accessEvents().raise(*holder, AccessEvent::Wanted));
    ASSERT_TRUE(Held(*holder));
    EXPECT_TRUE(Held(*holder)->bitmap());

    // Raising an event on a holder that was never registered reports false, as nobody listens.
    // Registering with an empty image id adds no listener either and leaves the holder empty.
    auto stranger = pmvImage::Holder::make();
    EXPECT_FALSE(stranger->accessEvents().raise(*stranger, AccessEvent::Wanted));
    page.RegisterHolderImage(stranger, PageImageNormal, QString(), QString(), 0);
    EXPECT_FALSE(stranger->accessEvents().hasListeners());
    EXPECT_FALSE(stranger->image());
}

TEST_F(HolderImagesDb, WantedReleasedWantedKeepsTheBitmapImageAndItsKey) {
    auto holder = pmvImage::Holder::make();
    page.RegisterHolderImage(holder, PageImagePreview, QStringLiteral("751"), QString(), 0);
    ASSERT_TRUE(holder->accessEvents().raise(*holder, AccessEvent::Wanted));
    const auto image = Held(*holder);
    ASSERT_TRUE(image && image->bitmap());
    EXPECT_TRUE(image->mask());
    EXPECT_TRUE(image->background());
    const QByteArray key = image->key();
    // Released drops the pixels but keeps the graphic itself. The next Wanted refills that same
    // object under the same key, so whoever holds the pointer or the key can go on using it.
    holder->accessEvents().raise(*holder, AccessEvent::Released);
    EXPECT_FALSE(image->bitmap());
    ASSERT_TRUE(holder->accessEvents().raise(*holder, AccessEvent::Wanted));
    EXPECT_EQ(Held(*holder), image);
    EXPECT_TRUE(image->bitmap());
    EXPECT_EQ(image->key(), key);

    page.UnadviseHolder(holder);
    EXPECT_FALSE(holder->accessEvents().raise(*holder, AccessEvent::Wanted));
}

TEST_F(HolderImagesDb, AbortWhileAFinalPictureLoadsStopsTheRender) {
    // The image's own background names a file that cannot be read: the
    // operator is asked, and answers Abort.
    Exec("UPDATE Images SET BackgroundOn=1,BackgroundID=80 WHERE ImageID=754");
    // Set hands back the runner it replaces. It is put back after the catch, so later tests get
    // their own prompt whether or not the render threw this exception.
    const auto previous = ErrorPromptRunner().Set([](const QString&) { return ErrorChoice::Abort; });
    auto design = fixtures::inchPage(2, 2);
    auto holder = pmvImage::Holder::make();
    fixtures::addChild(*design, holder, fixtures::inches(1, 1, 2, 2));
    page.SetDesign(design);
    page.RegisterHolderImage(holder, PageImageFinal, QStringLiteral("754"), QString(), 0);

    // 200 pixels at 100 per inch are the 2 in of the design, so the mapping covers the whole page
    // and the holder that fills it has to be drawn.
    QImage bitmap(200, 200, QImage::Format_RGB32);
    pmvImage::RenderTarget target(bitmap, 100, 100);
    sRgbPrinterDevice device(target);
    const pmvImage::TPmvFrame frame = fixtures::inches(1, 1, 2, 2);
    pmvImage::FrameMapping mapping;
    mapping.Set(frame, pmvImage::Rect{0, 0, 200, 200});
    // Starting from S_OK makes a render that ends without an exception fail the E_ABORT check.
    HRESULT hr = S_OK;
    try {
        page.Render(device, PageImageFinal, mapping, frame, fixtures::clipFrame(frame), kPageRenderFinal, 0);
    } catch (const CMyException& error) {
        hr = error.GetHResult();
    }
    ErrorPromptRunner().Set(previous);
    EXPECT_EQ(hr, E_ABORT);
    // The render has already thrown the holder's failure and cleared it, so a second attempt finds
    // nothing to throw.
    EXPECT_NO_THROW(page.RethrowHolderFailure()) << "thrown once";
}

} // namespace

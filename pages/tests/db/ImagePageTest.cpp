// The image page on the real server: its size from the picture's
// proportions, the group that shows the picture, and unknown pictures.
#include "imaging/design/Composite.h"
#include "pages/ImagePage.h"
#include "pages/tests/db/PagesFixture.h"

namespace {

// The page takes the proportions of the preview picture, whose pixel size
// is rounded.
constexpr double kPreviewRounding = 0.005;

class ImagePageDb : public PagesFixture {
protected:
    // A job image whose bitmap of the size is stored in the job.
    QString AddPicture(int width, int height) {
        return backend->Images().Edits().AddImage(
                -1, kAddImageAtEnd, NewImageSource{Picture(width, height, qRgb(200, 40, 40)), {}, {}, {}, {}}, 0,
                ImageAdjustments());
    }
};

TEST_F(ImagePageDb, ThePageTakesThePicturesProportionsInsideTheSquare) {
    const QString wide = AddPicture(3000, 2000);
    const QString tall = AddPicture(2000, 3000);
    const struct {
        QString image;
        double side;
        int units;
        double width, height;
    } cases[] = {{wide, 4, pmvImage::UnitsInch, 4, 8.0 / 3},
                 {tall, 4, pmvImage::UnitsInch, 8.0 / 3, 4},
                 {wide, 0, pmvImage::UnitsRelative, 1, 1},
                 {QStringLiteral("999"), 4, pmvImage::UnitsRelative, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.toStdString() << " side " << c.side);
        CImagePage page(&document, c.image, QString(), c.side);
        const pmvImage::MeasuredSize size = page.GetPageSize();
        EXPECT_EQ(size.units, c.units);
        EXPECT_NEAR(size.width, c.width, kPreviewRounding);
        EXPECT_NEAR(size.height, c.height, kPreviewRounding);
    }
}

TEST_F(ImagePageDb, ThePictureFillsThePageOnceForEachKind) {
    const QString wide = AddPicture(3000, 2000);
    CImagePage page(&document, wide, QString(), ObjectRef(ObjectKindSubject, QStringLiteral("500")),
                    QStringLiteral("Image"), 4);
    EXPECT_EQ(page.GetSubject(), ObjectRef(ObjectKindImage, wide));
    EXPECT_EQ(page.GetOwner(), ObjectRef(ObjectKindSubject, QStringLiteral("500")));
    EXPECT_EQ(page.GetCaption(), QStringLiteral("Image"));
    EXPECT_EQ(page.GetObjects(), ImageKeySet{wide});
    const auto group = std::dynamic_pointer_cast<pmvImage::Composite>(page.GetImage(PageImageNormal));
    ASSERT_TRUE(group);
    EXPECT_EQ(page.GetImage(PageImageNormal), group);
    ASSERT_EQ(group->childCount(), 1);
    const pmvImage::TPmvFrame frame = group->childFrame(0);
    EXPECT_EQ(frame.units, pmvImage::UnitsInch);
    EXPECT_NEAR(frame.cx, 2, 1e-4);
    EXPECT_NEAR(frame.cy, 4.0 / 3, kPreviewRounding);
    EXPECT_NEAR(frame.width, 4, 1e-4);
    EXPECT_NEAR(frame.height, 8.0 / 3, kPreviewRounding);
    // A page made by the plain constructor has no owner.
    EXPECT_EQ(CImagePage(&document, wide, QString(), 0).GetOwner(), ObjectRef());
}

TEST_F(ImagePageDb, AnUnknownPictureGivesNoImageOfAnyKind) {
    CImagePage page(&document, QStringLiteral("999"), QString(), 4);
    for (int kind : {PageImagePreview, PageImageNormal, PageImageFinal})
        EXPECT_FALSE(page.GetImage(kind)) << kind;
}

} // namespace

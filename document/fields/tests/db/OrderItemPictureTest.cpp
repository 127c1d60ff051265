// An order item's holder picture on the real server with picture files, a
// stored mask and a stored background: the picture its components share,
// the preview unless full resolution is asked, the image type for colour
// management, and the item an order-level hole picks by its "index".
#include "document/fields/OrderInfoSource.h"
#include "document/fields/OrderItemInfoSource.h"
#include "document/fields/OrderItemPicture.h"
#include "document/fields/tests/db/FieldsFixture.h"
#include "imaging/design/Graphics.h"

namespace {

class OrderItemPictureDb : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        SavePicture(QStringLiteral("a.png"), 800, 600);
        SavePicture(QStringLiteral("b.png"), 300, 500);
        const QByteArray folder = m_dir.path().toUtf8();
        Exec("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES "
             "(751,{J},'PICA',-1,20,'" +
             folder + "','a.png'),(752,{J},'PICB',-1,21,'" + folder + "','b.png')");
        const QString mask = backend->ImageResources().AddMask(Picture(800, 600, 200, QImage::Format_Grayscale8),
                                                               QStringLiteral("m"));
        Exec("UPDATE Images SET MaskOn=1,MaskID=" + mask.toUtf8() + " WHERE ImageID=751");
        background = backend->ImageResources().AddBackground(Picture(640, 480, qRgb(90, 160, 230)),
                                                             QStringLiteral("Sea"), QString());
        // Item 41 (Anna): both components show a.png on the sea, one also
        // b.png; item 42 (Tom): b.png.
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (4,'O4',1,{J})");
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies) VALUES "
             "(41,4,'P1',500,1),(42,4,'P2',501,1)");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES "
             "(61,41,20,1),(62,41,21,1),(63,42,20,1)");
        Exec("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) VALUES "
             "(61,1,751," +
             background.toUtf8() + "),(62,1,751," + background.toUtf8() + "),(62,2,752,NULL),(63,1,752,NULL)");
    }

    void SavePicture(const QString& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(200, 120, 40));
        ASSERT_TRUE(image.save(m_dir.filePath(name)));
    }

    // The picture of a holder answer; null when it holds none.
    static std::shared_ptr<pmvImage::BitmapGraphic> PictureOf(const VARIANT& value) {
        return value.vt == VT_UNKNOWN ? std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(value.punkVal) : nullptr;
    }

    static QSize SizeOf(const BitmapPtr& bitmap) { return bitmap ? QSize(bitmap->width(), bitmap->height()) : QSize(); }

    QString background;
};

TEST_F(OrderItemPictureDb, TheSharedPictureWithItsMaskAndBackgroundInPreviewOrFull) {
    COrderItemInfoSource item(&document, QStringLiteral("41"), QString());
    const QSize preview = SizeOf(document.GetImageBitmap(QStringLiteral("751"), 2));
    ASSERT_LT(preview.width(), 800); // the preview is smaller than the file
    const struct {
        int flags;
        QSize picture;
        QSize background;
    } cases[] = {
            {0, preview, SizeOf(document.GetBackgroundBitmap(background, 2))},
            {FieldFlagFullResolution, QSize(800, 600), QSize(640, 480)},
    };
    for (const auto& c : cases) {
        VARIANT value;
        ASSERT_TRUE(item.GetValue(nullptr, QString(), c.flags, value, FieldKindHolder)) << c.flags;
        const auto picture = PictureOf(value);
        ASSERT_TRUE(picture) << c.flags;
        EXPECT_EQ(SizeOf(picture->bitmap()), c.picture) << c.flags;
        EXPECT_EQ(SizeOf(picture->mask()), SizeOf(document.GetImageMaskBitmap(QStringLiteral("751"), false)));
        EXPECT_TRUE(picture->mask());
        EXPECT_EQ(SizeOf(picture->background()), c.background) << c.flags;
        const VARIANT type = picture->namedValue(QLatin1String(kIcmTransformProperty));
        EXPECT_EQ(type.vt, VT_I4);
        EXPECT_EQ(type.lVal, -1);
    }
}

TEST_F(OrderItemPictureDb, AnOrderHolePicksTheItemOfItsIndex) {
    COrderInfoSource order(&document, QStringLiteral("4"));
    const struct {
        const char* index; // null: no property
        QSize picture;     // empty: not answered
    } cases[] = {
            {nullptr, QSize(800, 600)},
            {"", QSize(800, 600)},
            {"#2", QSize(300, 500)},
            {"2", QSize(300, 500)},
            {"0", QSize()},
            {"x", QSize()},
            {"#3", QSize()},
    };
    for (const auto& c : cases) {
        HolderProperties properties;
        if (c.index)
            properties.insert(QStringLiteral("index"), VARIANT::FromBstr(QString::fromUtf8(c.index)));
        VARIANT value;
        const bool answered =
                order.GetHolderValue(properties, nullptr, QString(), FieldFlagFullResolution, value, FieldKindHolder);
        EXPECT_EQ(answered, !c.picture.isEmpty()) << c.index;
        if (answered) {
            const auto picture = PictureOf(value);
            ASSERT_TRUE(picture) << c.index;
            EXPECT_EQ(SizeOf(picture->bitmap()), c.picture) << c.index;
        }
    }
}

} // namespace

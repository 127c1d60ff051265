// Graphics on the real server: one row per content key with Name and Source
// of the latest add, previews from the job database, full pictures from the
// auxiliary store or the source file, mask colours on both, and files of
// names that are no stored key, made by ImageMagick.
#include "document/images/resources/tests/db/ResourceFixture.h"

#include "document/images/resources/ContentKeys.h"
#include "imaging/codecs/Metafile.h"

namespace {

// AddGraphic files a picture or drawing under its content key and returns that key, which
// GetGraphic takes with a flag: false for the preview, true for the full picture. The record that
// comes back names its kind, and its own Key tells which place the pixels came from. Whether an
// add carries a source path decides where the full picture is kept, so the tests vary that path
// and count the auxiliary rows with sqlite3. A name that matches no stored key is tried as a file
// in the job's graphics folder.
class GraphicStoreDb : public ResourceFixture {
protected:
    GraphicStoreDb() : ResourceFixture(QStringLiteral("graphics")) {}

    // The empty ContentKey leaves the key to be worked out by the add. A mask colour of -1 means
    // none.
    static GraphicInfo BitmapGraphic(const BitmapPtr& bitmap, std::int32_t maskColor = -1) {
        GraphicInfo graphic(ImagingObjectRef(bitmap, ContentKey{}));
        graphic.MaskColor = maskColor;
        return graphic;
    }
};

// Adds the same pixels three times. The key and the row count stay put, while the third add, the
// only one with a source path, changes the texts.
TEST_F(GraphicStoreDb, TheSamePictureTwiceIsOneRowWhoseNameAndSourceFollowTheLatestAdd) {
    const QString store = AttachPrivateStore();
    const GraphicInfo crest = BitmapGraphic(Picture(300, 200, qRgb(200, 10, 10)));
    const QString key = backend->ImageResources().AddGraphic(crest, QString());
    // A 16-byte digest has 128 bits, which at 6 bits a character takes 22 characters when written
    // without padding.
    EXPECT_EQ(key.size(), 22);
    // A newly painted bitmap is used, so the match rests on equal pixels and not on the same
    // object.
    EXPECT_EQ(backend->ImageResources().AddGraphic(BitmapGraphic(Picture(300, 200, qRgb(200, 10, 10))), QString()),
              key);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Graphics"), 1);
    EXPECT_EQ(Sqlite(store, QStringLiteral("SELECT COUNT(*) FROM Graphics")), QStringLiteral("1"));

    EXPECT_EQ(backend->ImageResources().AddGraphic(crest, QStringLiteral("C:\\art\\Crest.final.png")), key);
    // Only the last extension is cut from the file name: Crest.final.png gives Crest.final. The
    // source keeps its whole path.
    EXPECT_EQ(Scalar("SELECT CONCAT(Name,'|',Source) FROM Graphics").ToQString(),
              QStringLiteral("Crest.final|C:\\art\\Crest.final.png"));
    EXPECT_EQ(backend->ImageResources().GetGraphicKeys(), QStringList{key});

    const GraphicInfo preview = backend->ImageResources().GetGraphic(key, false);
    EXPECT_EQ(preview.Kind, ImagingObjectRef::BitmapKind);
    // Preview and full picture carry different object keys for the same graphic, so one cannot be
    // taken for the other where records are looked up by Key.
    EXPECT_EQ(preview.Key, GraphicObjectKey("graphic/", key));
    const GraphicInfo full = backend->ImageResources().GetGraphic(key, true);
    ASSERT_EQ(full.Kind, ImagingObjectRef::BitmapKind);
    // The source path added later names no reachable file, yet the full picture is still there at
    // its original width, from the auxiliary row of the first add.
    EXPECT_EQ(full.Bitmap->width(), 300);
    EXPECT_EQ(full.Key, GraphicObjectKey("sql/graphic/aux/", key));
}

// The same bitmap is added three times and only the mask colour differs. The colour must take part
// in the key, or the later adds would fall onto the first row and lose their own colour.
TEST_F(GraphicStoreDb, MaskColoursMakeDifferentKeysAndReachPreviewAndFullBitmaps) {
    const BitmapPtr pixels = Picture(16, 16, qRgb(0, 255, 0));
    const QString red = backend->ImageResources().AddGraphic(BitmapGraphic(pixels, 0x0000FF), QString());
    const QString blue = backend->ImageResources().AddGraphic(BitmapGraphic(pixels, 0xFF0000), QString());
    const QString none = backend->ImageResources().AddGraphic(BitmapGraphic(pixels), QString());
    EXPECT_NE(red, blue);
    EXPECT_NE(red, none);
    EXPECT_EQ(none, CalcBackgroundKey(pixels)); // no colour adds nothing

    const GraphicInfo preview = backend->ImageResources().GetGraphic(red, false);
    EXPECT_EQ(preview.MaskColor, 0x0000FF);
    // In the preview the colour is found in the record and on the bitmap; in the full picture it
    // is on the bitmap only.
    EXPECT_EQ(preview.Bitmap->transparentColour(), 0x0000FF);
    const GraphicInfo full = backend->ImageResources().GetGraphic(red, true);
    ASSERT_EQ(full.Kind, ImagingObjectRef::BitmapKind);
    EXPECT_EQ(full.Bitmap->transparentColour(), 0x0000FF);
    EXPECT_EQ(full.MaskColor, -1); // the colour is on the bitmap itself
}

// An add with a source path writes no auxiliary copy, so the full picture depends on the file
// being found when it is asked for.
TEST_F(GraphicStoreDb, AGraphicWithAPathIsReadInFullFromItsFileAndOtherwiseIsEmpty) {
    const QString folder = AddJobFolder(JobPathGraphics, QStringLiteral("graphics"));
    const QString file = folder + QStringLiteral("/Logo.png");
    Picture(50, 40, qRgb(1, 2, 3))->saveFile(file, pmvImage::FormatPng);
    const QString store = AttachPrivateStore();
    // The bitmap is loaded from the saved file and not reused from memory, so the key is made from
    // the pixels that the file gives.
    auto logo = pmvImage::Dib::make();
    ASSERT_TRUE(logo->loadFile(file).isOk());
    const QString key = backend->ImageResources().AddGraphic(BitmapGraphic(logo), QStringLiteral("D:\\old\\Logo.png"));
    EXPECT_EQ(Sqlite(store, QStringLiteral("SELECT COUNT(*) FROM Graphics")), QStringLiteral("0"));

    const GraphicInfo full = backend->ImageResources().GetGraphic(key, true);
    ASSERT_EQ(full.Kind, ImagingObjectRef::BitmapKind);
    EXPECT_EQ(full.Bitmap->width(), 50);
    // The key holds the path where the file was found, while Source keeps the old D: path as
    // stored. The two differ because the search goes by file name in the job's folder.
    EXPECT_EQ(full.Key, GraphicObjectKey("graphic/file/", file));
    EXPECT_EQ(full.Source, QStringLiteral("D:\\old\\Logo.png"));
    EXPECT_EQ(backend->ImageResources().FindGraphicSourceFile(key), file);

    // Without the file the full read is the empty record, and stays so.
    const QString other = backend->ImageResources().AddGraphic(BitmapGraphic(Picture(9, 9, qRgb(9, 9, 9))),
                                                               QStringLiteral("Gone.png"));
    EXPECT_EQ(backend->ImageResources().GetGraphic(other, true).Kind, ImagingObjectRef::NoGraphic);
    // The file appears only after the first full read came back empty. The same backend still
    // answers with the empty record, so a failed search is remembered and not repeated.
    Picture(9, 9, qRgb(9, 9, 9))->saveFile(folder + QStringLiteral("/Gone.png"), pmvImage::FormatPng);
    EXPECT_EQ(backend->ImageResources().GetGraphic(other, true).Kind, ImagingObjectRef::NoGraphic);
}

// NAME is no content key, so the lookup falls through to the graphics folder, where it must find
// NAME.TIF without being told the extension or its case.
TEST_F(GraphicStoreDb, ANameThatIsNoStoredKeyFindsItsFileUnderAnUpperCaseExtension) {
    const QString folder = AddJobFolder(JobPathGraphics, QStringLiteral("graphics"));
    ASSERT_EQ(Run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("24x12"),
                                              QStringLiteral("xc:orange"), folder + QStringLiteral("/NAME.TIF")}),
              QString());
    const GraphicInfo graphic = backend->ImageResources().GetGraphic(QStringLiteral("NAME"), false);
    ASSERT_EQ(graphic.Kind, ImagingObjectRef::BitmapKind);
    EXPECT_EQ(graphic.Bitmap->width(), 24);
    // Path is the file that was found, Source the name that was asked for. A name with neither a
    // row nor a file gives the empty record and not an exception.
    EXPECT_EQ(graphic.Path, folder + QStringLiteral("/NAME.TIF"));
    EXPECT_EQ(graphic.Source, QStringLiteral("NAME"));
    EXPECT_EQ(backend->ImageResources().GetGraphic(QStringLiteral("ABSENT"), false).Kind, ImagingObjectRef::NoGraphic);
}

// A drawing is stored as its own bytes and not as pixels.
TEST_F(GraphicStoreDb, AVectorDrawingRoundTrips) {
    auto drawing = pmvImage::Metafile::make();
    ASSERT_TRUE(drawing->loadBytes("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>").isOk());
    const QString key =
            backend->ImageResources().AddGraphic(GraphicInfo(ImagingObjectRef(drawing, ContentKey{})), QString());
    // The fresh backend did not make the drawing, so the preview has to be built from what the
    // server stored; comparing the bytes catches any rewriting on the way.
    auto fresh = FreshBackend();
    const GraphicInfo preview = fresh->ImageResources().GetGraphic(key, false);
    ASSERT_EQ(preview.Kind, ImagingObjectRef::VectorKind);
    EXPECT_EQ(preview.Vector->bytes(), drawing->bytes());
}

} // namespace

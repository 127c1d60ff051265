// Effects set through the sheet on a bitmap graphic and a text, drawn at
// 150 dpi against golden pictures: the drop shadow and outline the pages
// switch on reach the renderer through the clone that takes the object's
// place.
#include "designer/objects/EffectsCommands.h"
#include "designer/ui/dialogs/DesignEffectsDlg.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Text.h"
#include "imaging/tests/DesignFixtures.h"
#include "imaging/tests/RenderFixtures.h"

#include <QCheckBox>
#include <QPainter>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

std::shared_ptr<IImage> Picture() {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(40, 110, 200));
    QPainter painter(&image);
    painter.fillRect(20, 20, 80, 40, QColor(240, 200, 60));
    painter.end();
    auto graphic = BitmapGraphic::make();
    auto dib = Dib::make();
    dib->attachBitmap(image);
    graphic->setBitmap(dib);
    graphic->setFillMode(FillStretch);
    return graphic;
}

std::shared_ptr<IImage> Words() {
    auto text = Text::make();
    text->insertFormat(faceFormat(u"Liberation Sans"));
    text->setText(QStringLiteral("Effects"));
    return text;
}

// Switches on the drop shadow and the outline in the sheet, OK; the page
// drawn with the clone in the object's place.
QImage DrawnWithEffects(const std::shared_ptr<IImage>& object) {
    auto page = inchPage(2, 1.5);
    const TPmvFrame frame = inches(1, 0.7, 1.2, 0.8);
    addChild(*page, object, frame);
    designer::EffectsEdit edit(object, frame);
    CDesignEffectsDlg dialog(edit.Working(), [&] { edit.Apply(); });
    dialog.show();
    for (int index : {0, 3}) {
        dialog.SetActivePage(index);
        dialog.Page(index)->findChild<QCheckBox*>(QStringLiteral("3771"))->click();
    }
    dialog.accept();
    edit.Commit(*page);
    return renderPage(*page, 150);
}

void CheckGolden(const QString& name, const QImage& drawn) {
    const QString golden = QStringLiteral(QUENVAR_DESIGNER_GOLDEN "/") + name;
    if (regenerateGolden()) {
        ASSERT_TRUE(drawn.convertToFormat(QImage::Format_RGB32).save(golden, "PNG"));
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << qPrintable(golden);
    EXPECT_LE(shareOff(expected, drawn.convertToFormat(QImage::Format_RGB32), kGoldenLevels), kGoldenPixelShare)
            << qPrintable(name);
}

} // namespace

TEST(EffectsRender, ABitmapGraphicAndATextWithTheirEffects) {
    CheckGolden(QStringLiteral("effects-bitmap.png"), DrawnWithEffects(Picture()));
    CheckGolden(QStringLiteral("effects-text.png"), DrawnWithEffects(Words()));
}

// The package previews over an engine whose tree the test writes out and
// pages of the test's own: the layout, idle preparation, failures, the
// cache across items and identifications.
#include "orders/ui/screen/QuenvarPreviewView.h"

#include "base/ProgramEvents.h"
#include "base/options/Options.h"
#include "imaging/tests/RenderFixtures.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/engine/tests/TreeBuilder.h"
#include "orders/ui/screen/QuenvarQueueView.h"
#include "orders/ui/tools/QuenvarToolsDlg.h"
#include "pages/Page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QTest>

#include <stdexcept>

namespace {

// A page of a size in inches that needs a number of preparation steps.
class StepPage : public CPage {
public:
    StepPage(double width, double height, int steps)
        : CPage(nullptr), m_width(width), m_height(height), m_steps(steps) {}
    pmvImage::MeasuredSize GetPageSize() override {
        pmvImage::MeasuredSize size;
        size.units = pmvImage::UnitsInch;
        size.width = m_width;
        size.height = m_height;
        return size;
    }
    std::shared_ptr<pmvImage::IImage> GetImage(int) override { return nullptr; }
    bool NeedsPreparation() override { return m_steps > 0; }
    bool PrepareStep(int& step) override {
        if (m_throws)
            throw std::runtime_error("The arrangement cannot be solved");
        ++m_done;
        step = m_done;
        return m_done < m_steps;
    }
    int Done() const { return m_done; }
    bool m_throws = false;

private:
    double m_width;
    double m_height;
    int m_steps;
    int m_done = 0;
};

class PreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        TreeBuilder tree;
        tree.Order("1", 7, "2026-05-04T10:00:00");
        tree.Item("10", "1");
        tree.Component("100", "10", ProductTypeTemplatePackage);
        tree.Component("101", "10", ProductTypeComposite);
        tree.Item("11", "1");
        tree.Component("110", "11", ProductTypeTemplatePackage);
        tree.Item("12", "1").Item.Kind = 6; // still to identify
        engine.ReplaceTree(tree.tree);
        view.resize(1000, 400);
        view.SetPageSource([this](const QString& key, QString*) -> std::shared_ptr<CPage> {
            ++built[key];
            if (key == "101") {
                composite = std::make_shared<StepPage>(5, 7, 3);
                composite->m_throws = throwing;
                return composite;
            }
            return std::make_shared<StepPage>(8, 10, 0);
        });
    }
    void Select(const QString& item) { engine.SetSelection({}, {item}); }
    QImage Paint() {
        QImage image(view.size(), QImage::Format_RGB32);
        view.PaintTo(image);
        return image;
    }

    CQuenvar engine{nullptr};
    CQuenvarPreviewView view{engine, false};
    std::shared_ptr<StepPage> composite;
    QMap<QString, int> built;
    bool throwing = false;
};

TEST_F(PreviewViewTest, PagesAreLaidOutByTheHeightOptionAndPreparedOneStepPerIdlePass) {
    GetOptions().ViewSizeHeight = 11.0;
    Select("10");
    ASSERT_EQ(view.Pages().size(), 2);
    view.OnIdlePass(); // builds both pages and takes the composite's first step
    Paint();
    EXPECT_DOUBLE_EQ(view.Scale(), 400.0 / 11);
    const QRect first = view.Pages().at(0).rect;
    EXPECT_EQ(first.left(), 18);
    EXPECT_EQ(first.right() + 1, 309);
    EXPECT_EQ(view.Pages().at(1).rect.left(), int(8.75 * 400.0 / 11));
    EXPECT_EQ(view.Pages().at(1).state, kPreviewPreparing);
    EXPECT_EQ(composite->Done(), 1);
    view.OnIdlePass();
    EXPECT_EQ(view.Pages().at(1).state, kPreviewPreparing);
    view.OnIdlePass();
    EXPECT_EQ(view.Pages().at(1).state, kPreviewComplete);
    EXPECT_EQ(composite->Done(), 3);
    EXPECT_FALSE(view.IsWorkPending());
    // Complete, the page gets its folded corner.
    fixtures::checkGoldenPngAt(QStringLiteral(QUENVAR_SOURCE_DIR "/orders/ui/tests/golden/preview-folded-corner.png"),
                               Paint());
}

// Pages still being prepared ask for the next idle pass at once (the
// program would otherwise wait for its next tick, a quarter of a second a
// step) and say they are not finished.
TEST_F(PreviewViewTest, AnUnfinishedPageSaysSoAndAsksForTheNextIdlePassAtOnce) {
    Select("10");
    const auto pass = [] {
        IdleTimeEvent idle;
        ProgramEventSource().Fire(idle);
        return idle.moreIdleWanted;
    };
    EXPECT_TRUE(pass());
    ASSERT_EQ(view.Pages().at(1).state, kPreviewPreparing);
    // The middle of the band below the page's head: the words while
    // unfinished, the white page once complete.
    const auto inked = [this](const QImage& image) {
        const QRect page = view.Pages().at(1).rect;
        const QRect band(page.left() + page.width() / 4, page.top() + 4, page.width() / 2, 40);
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(Paint()));
    EXPECT_TRUE(pass());
    EXPECT_FALSE(pass()) << "the last step done, no more passes are asked for";
    EXPECT_EQ(view.Pages().at(1).state, kPreviewComplete);
    EXPECT_FALSE(inked(Paint()));
}

// A page whose preparation throws shows the failure instead of itself and
// counts as complete: later idle passes leave it alone.
TEST_F(PreviewViewTest, AFailingPageShowsItsTextAndIsNotRetried) {
    throwing = true;
    Select("10");
    view.OnIdlePass();
    EXPECT_EQ(view.Pages().at(1).state, kPreviewComplete);
    EXPECT_EQ(view.PageError("101"), QStringLiteral("The arrangement cannot be solved"));
    EXPECT_FALSE(view.IsWorkPending());
    view.OnIdlePass();
    const QImage image = Paint(); // no box: the text is drawn into the page's rectangle
    EXPECT_EQ(image.pixelColor(view.Pages().at(1).rect.topLeft() + QPoint(2, 2)), QColor(Qt::white));
    EXPECT_EQ(built.value("101"), 1);
}

TEST_F(PreviewViewTest, SwitchingBetweenItemsBuildsNoPageTwice) {
    for (const QString item : {"10", "11", "10", "11", "10"}) {
        Select(item);
        for (int pass = 0; pass < 4; ++pass)
            view.OnIdlePass();
        Paint();
    }
    EXPECT_EQ(built, (QMap<QString, int>{{"100", 1}, {"101", 1}, {"110", 1}}));
}

TEST_F(PreviewViewTest, AnIdentifiedItemIsShownFromPagesBuiltAfresh) {
    Select("11");
    view.OnIdlePass();
    QuenvarOrderItemIdentifiedEvent identified(QStringLiteral("1"), QStringLiteral("11"));
    view.OnEvent(&engine, &identified);
    view.OnIdlePass();
    EXPECT_EQ(built.value("110"), 2);
}

TEST_F(PreviewViewTest, IdentificationItemsAndPackagesWithoutProductsShowNoPages) {
    Select("12");
    EXPECT_FALSE(view.IsItemShown());
    const QImage grey = Paint();
    EXPECT_EQ(grey.pixelColor(500, 200), QColor(192, 192, 192));

    CQuenvarPreviewView digital(engine, true);
    digital.resize(1000, 400);
    Select("11");
    ASSERT_TRUE(digital.IsItemShown());
    EXPECT_TRUE(digital.Pages().isEmpty());
    QImage image(digital.size(), QImage::Format_RGB32);
    digital.PaintTo(image);
    bool message = false; // grey text on the grey pane
    for (int x = 0; x < image.width() && !message; ++x)
        message = image.pixelColor(x, 200) != QColor(192, 192, 192);
    EXPECT_TRUE(message);
}

// The operator unticks "Composites groups" in the tools bar: the queue's
// product icons and the previews drop the composite at once, and take it
// back when the box is ticked again.
TEST_F(PreviewViewTest, APackageSettingsChangeReachesTheQueueAndThePreviews) {
    const QuenvarSettings saved = TheQuenvarSettings();
    TheQuenvarSettings() = QuenvarSettings();
    CQuenvarQueueView queue(engine);
    CQuenvarToolsDlg tools(engine);
    tools.show();
    QCheckBox* composites = nullptr;
    for (QCheckBox* box : tools.findChildren<QCheckBox*>())
        if (box->text() == QLatin1String("Composites groups"))
            composites = box;
    ASSERT_NE(composites, nullptr);
    ASSERT_TRUE(composites->isChecked());
    const auto shown = [&] {
        QList<int> types;
        for (const QueueComponentIcon& entry : queue.ItemComponents(QStringLiteral("10")))
            types << entry.productType;
        QStringList pages;
        for (const PreviewPage& page : view.Pages())
            pages << page.componentKey;
        return std::make_pair(types, pages);
    };
    Select("10");
    const auto both =
            std::make_pair(QList<int>{ProductTypeTemplatePackage, ProductTypeComposite}, QStringList{"100", "101"});
    EXPECT_EQ(shown(), both);
    QTest::mouseClick(composites, Qt::LeftButton);
    EXPECT_FALSE(TheQuenvarSettings().IncludeComposites);
    EXPECT_EQ(shown(), std::make_pair(QList<int>{ProductTypeTemplatePackage}, QStringList{"100"}));
    QTest::mouseClick(composites, Qt::LeftButton);
    EXPECT_EQ(shown(), both);
    TheQuenvarSettings() = saved;
}

} // namespace

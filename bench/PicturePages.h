#pragma once
// Pages for the print back-end benchmarks: a page of the page base showing
// one job picture over the whole page, and its printable wrapper.
#include "imaging/Composite.h"
#include "imaging/Holders.h"
#include "pages/Page.h"
#include "print/PrintablePage.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <memory>

namespace benchpages {

using namespace pmvImage;

// A page of the page base showing one job picture over the whole page, the
// way a package page shows its picture.
class PicturePage : public CPage {
public:
    PicturePage(CTheDocument* document, int imageId, double width, double height)
        : CPage(document), m_imageKey(QString::number(imageId)), m_width(width), m_height(height) {}
    MeasuredSize GetPageSize() override {
        MeasuredSize size;
        size.units = UnitsInch;
        size.width = m_width;
        size.height = m_height;
        return size;
    }
    // The design with the final picture in its hole, for every kind: the
    // picture's content key makes the page's render key (the picture is
    // decoded once, kept in the run's final images for the render).
    std::shared_ptr<IImage> GetImage(int) override {
        if (!m_design) {
            m_design = Composite::make();
            m_design->setSize(GetPageSize());
            auto holder = Holder::make();
            HolderPlacement placement;
            placement.fitMode = FillFill;
            holder->setPlacement(placement);
            holder->setImage(LoadHolderImage(m_imageKey, QString(), QString(), PageImageFinal));
            m_design->addChild(QString(), QString(),
                               TPmvFrame::Make(UnitsInch, m_width / 2, m_height / 2, m_width, m_height), ClipRecord(),
                               holder);
        }
        return m_design;
    }
    void Render(RenderDevice& device, int kind, const FrameMapping& mapping, const TPmvFrame& frame,
                const ClipRecord& clip, int flags, int element) override {
        ++renders;
        CPage::Render(device, kind, mapping, frame, clip, flags, element);
    }
    int renders = 0;

private:
    QString m_imageKey;
    double m_width;
    double m_height;
    std::shared_ptr<Composite> m_design;
};

class PrintedPicture : public PrintablePage {
public:
    PrintedPicture(CTheDocument* document, int imageId, double width, double height)
        : page(document, imageId, width, height), m_name(QString::number(imageId)) {}
    CTheDocument* GetDocument() override { return nullptr; }
    QString GetTitle() override { return m_name; }
    CPage* GetPage() override { return &page; }
    PicturePage page;

private:
    QString m_name;
};

// The base picture with a patch of its own colour for page i.
inline QImage Distinct(const QImage& base, int i) {
    QImage picture = base.copy();
    QPainter p(&picture);
    p.fillRect(QRect((i % 10) * 200 + 100, (i / 10) * 120 + 100, 160, 100), QColor::fromHsv((i * 37) % 360, 200, 220));
    return picture;
}

} // namespace benchpages

#pragma once
// CImagePage: one job image as a page of its own, without a template. The
// page takes the image's proportions inside a square whose side (inches)
// the creator gives; a side of 0, or an image that cannot be loaded, leaves
// the relative 1 x 1 frame. The picture is loaded for that only when the
// page's size or image is first asked, so pages that are only listed cost
// no picture. Each image kind is built once; a kind that failed stays
// failed for the page's life.
#include "pages/Page.h"

#include <map>
#include <memory>

class CImagePage : public CPage {
public:
    CImagePage(CTheDocument* document, const QString& imageKey, const QString& backgroundKey, double side);
    // With the owner and caption of the creator.
    CImagePage(CTheDocument* document, const QString& imageKey, const QString& backgroundKey, const ObjectRef& owner,
               const QString& caption, double side);
    ~CImagePage() override;

    pmvImage::MeasuredSize GetPageSize() override;
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override;
    QString GetCaption() override { return m_caption; }
    ObjectRef GetOwner() override { return m_owner; }
    ObjectRef GetSubject() override { return {ObjectKindImage, m_imageKey}; }

private:
    struct Entry {
        bool failed = false;
        std::shared_ptr<pmvImage::IImage> image;
    };

    // Fits the page frame to the picture on first use.
    const pmvImage::MeasuredSize& Frame();

    QString m_imageKey;
    QString m_backgroundKey;
    double m_side = 0;
    bool m_frameFitted = false;
    pmvImage::MeasuredSize m_frame;
    ObjectRef m_owner;
    QString m_caption;
    std::map<int, Entry> m_images;
};

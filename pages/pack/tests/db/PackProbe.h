#pragma once
// A package page of the tests: fills holders as a build of the preview kind
// would (in one context kept between calls) and names the job picture an
// image shows.
#include "pages/pack/PackPage.h"

#include <functional>

template <class Page>
class PackProbe : public Page {
public:
    using Page::Page;
    using ImageRef = typename Page::ImageRef;
    using BuildContext = typename Page::BuildContext;

    // The holder's answer, or null.
    ImageRef Hold(const HolderProperties& properties, const QString& field = QString()) {
        Use(Context());
        VARIANT result;
        if (!this->GetHolderValue(properties, nullptr, field, 0, result, FieldKindHolder))
            return nullptr;
        return std::dynamic_pointer_cast<pmvImage::IImage>(result.punkVal);
    }
    // The context of the preview kind (after GetImage: the build's own).
    BuildContext& Context() {
        auto& context = this->m_contexts[PageImagePreview];
        if (!context)
            context = std::make_unique<BuildContext>();
        return *context;
    }
    void Use(BuildContext& context) { this->m_current = &context; }
    // The job picture of 751 to 760 the image is, loaded with the view code
    // and background; empty for none.
    QString Which(const ImageRef& image, const QString& viewCode = QString(), const QString& background = QString()) {
        if (!image)
            return QString();
        for (int id = 751; id <= 760; ++id) {
            const auto candidate = this->LoadHolderImage(QString::number(id), viewCode, background, PageImagePreview);
            if (candidate && candidate->key() == image->key())
                return QString::number(id);
        }
        return QStringLiteral("?");
    }
    // The page's picture, found on first use as every operation finds it.
    QString ImageKey() {
        this->Resolve();
        return this->m_imageKey;
    }
};

// The same for the pages that choose by pose; the store's pose look-up may
// be stood in for, and every look-up is counted.
template <class Page>
class PoseProbe : public PackProbe<Page> {
public:
    using PackProbe<Page>::PackProbe;

    std::function<QString(int, const QString&)> resolve;
    std::map<QString, int> lookups;

protected:
    QString ResolvePose(int objectKind, const QString& pose) override {
        ++lookups[pose];
        return resolve ? resolve(objectKind, pose) : Page::ResolvePose(objectKind, pose);
    }
};

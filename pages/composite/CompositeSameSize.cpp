// Block texts at one size: every fitted text of the composed blocks is
// measured against one reference frame (its frame in the first block), and
// each then prints at the smallest of the sizes its blocks allow.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "imaging/persistence/ParseList.h"
#include "imaging/design/Text.h"

#include <algorithm>

namespace {

// The reference rectangle's longer side.
constexpr double kReferenceSide = 100000;

struct Reference {
    pmvImage::TPmvFrame frame;
    pmvImage::Rect rect;
};

std::shared_ptr<pmvImage::ParseList> Parse(const std::shared_ptr<pmvImage::IImage>& block) {
    return pmvImage::CreateParseList(block, pmvImage::Rect{0, 0, 1, 1});
}

pmvImage::FittedText* FittedAt(const pmvImage::ParseList& items, int index) {
    const std::shared_ptr<pmvImage::ParseItem> item = items.item(index);
    if (!item || !item->object())
        THROW_HR(E_POINTER);
    return dynamic_cast<pmvImage::FittedText*>(item->object().get());
}

} // namespace

void CCompositePage::EqualizeBlockTexts(FillState& state, int fillMode) {
    if (!m_version.SameSizeText())
        return;
    if ((fillMode == 1 ? RotatedArrangement() : MainArrangement()).GetResults().empty() || state.blockImages.empty())
        return;

    std::map<int, Reference> references;
    {
        const std::shared_ptr<pmvImage::ParseList> items = Parse(state.blockImages.begin()->second.block);
        for (int i = 0; i < items->count(); ++i) {
            if (!FittedAt(*items, i))
                continue;
            const pmvImage::TPmvFrame frame = items->item(i)->frame();
            if (frame.width == 0 || frame.height == 0)
                continue;
            const double s = std::min(kReferenceSide / frame.width, kReferenceSide / frame.height);
            references[i] = Reference{
                    frame, pmvImage::Rect{0, 0, static_cast<int>(s * frame.width), static_cast<int>(s * frame.height)}};
        }
    }

    std::map<int, double> smallest;
    for (const auto& composed : state.blockImages) {
        const std::shared_ptr<pmvImage::ParseList> items = Parse(composed.second.block);
        for (const auto& reference : references) {
            if (reference.first >= items->count())
                continue;
            pmvImage::FittedText* text = FittedAt(*items, reference.first);
            if (!text)
                continue;
            pmvImage::FrameMapping mapping;
            mapping.Set(reference.second.frame, reference.second.rect);
            double size = 0;
            try {
                size = text->measure(mapping, reference.second.frame, 0);
            } catch (const pmvImage::Error&) {
                continue;
            }
            const auto known = smallest.find(reference.first);
            if (known == smallest.end())
                smallest[reference.first] = size;
            else
                known->second = std::min(known->second, size);
        }
    }
    if (smallest.empty())
        return;

    // A text no block could measure keeps its own fitting.
    for (const auto& composed : state.blockImages) {
        const std::shared_ptr<pmvImage::ParseList> items = Parse(composed.second.block);
        for (const auto& size : smallest) {
            if (size.first >= items->count())
                continue;
            pmvImage::FittedText* text = FittedAt(*items, size.first);
            if (!text)
                continue;
            pmvImage::SizeReference relative;
            relative.units = pmvImage::UnitsRelative;
            relative.length = size.second / references[size.first].rect.bottom;
            text->setSize(relative);
            text->setFitMode(0);
            text->setFitLimit(0.0);
        }
    }
}

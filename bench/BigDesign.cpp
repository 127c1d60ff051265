#include "bench/BigDesign.h"

#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"

#include <QSet>

#include <vector>

using namespace pmvImage;

namespace bench {

namespace {
constexpr int kGroups = 40;
constexpr int kPerGroup = 12; // holders, and as many texts
} // namespace

// 1 page + 1 placeholder + 40 groups of (1 composite + 12 holders +
// 12 texts) = 1002; the last group stops two texts short of 1,000.
std::shared_ptr<Composite> bigDesign() {
    auto page = Composite::make();
    page->setSize(MeasuredSize{UnitsInch, 0, 10, 8, 0});
    auto placeholder = Holder::make();
    page->defineNamedContent(QStringLiteral("default"), 0, placeholder);
    int made = 2;
    for (int g = 0; g < kGroups; ++g) {
        auto group = Composite::make();
        ++made;
        for (int i = 0; i < kPerGroup && made < kBigDesignObjects; ++i) {
            auto holder = Holder::make();
            holder->setImage(placeholder);
            holder->setNamedValue(QStringLiteral("fill"), Variant::FromI2(1));
            group->addChild(QString(), QStringLiteral("hole %1").arg(i),
                            TPmvFrame::Make(UnitsRelative, (i % 4 + 0.5) / 4, (i / 4 + 0.5) / 3, 0.2, 0.3),
                            ClipRecord(), holder);
            ++made;
            if (made >= kBigDesignObjects)
                break;
            auto text = Text::make();
            text->setText(QStringLiteral("[@name] %1-%2").arg(g).arg(i));
            group->addChild(QString(), QStringLiteral("name %1").arg(i),
                            TPmvFrame::Make(UnitsRelative, (i % 4 + 0.5) / 4, (i / 4 + 0.9) / 3, 0.2, 0.05),
                            ClipRecord(), text);
            ++made;
        }
        page->addChild(QString(), QStringLiteral("group %1").arg(g),
                       TPmvFrame::Make(UnitsInch, 1 + (g % 8), 1 + (g / 8) * 1.5, 1, 1.4), ClipRecord(), group);
    }
    return page;
}

int countObjects(const std::shared_ptr<IImage>& root) {
    QSet<const IImage*> seen;
    std::vector<std::shared_ptr<IImage>> pending{root}, refs;
    while (!pending.empty()) {
        auto at = pending.back();
        pending.pop_back();
        if (seen.contains(at.get()))
            continue;
        seen.insert(at.get());
        refs.clear();
        at->collectReferences(refs);
        pending.insert(pending.end(), refs.begin(), refs.end());
    }
    return seen.size();
}

} // namespace bench

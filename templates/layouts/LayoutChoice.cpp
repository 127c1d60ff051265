/*
 * Picks a recorded layout for a set of images by their shapes: upright, wide or square. Choose
 * first looks for the exact sequence of shapes, then for the same number of each shape, and then
 * turns images into squares one by one until the counts match. Matches by count also get a hole
 * for each image from assignHoles, which needs the sequence that Record stored under the layout's
 * name.
 */
#include "templates/layouts/LayoutChoice.h"

#include <deque>

namespace {

// The code of an image in the count table and in hole assignment: an empty
// image counts as square there.
std::int32_t countedCode(const ImageSize& image) {
    return OrientationOf(image.width, image.height);
}

// The code in the exact key: an empty image has none.
std::int32_t keyCode(const ImageSize& image) {
    return image.isEmpty() ? HoleNone : OrientationOf(image.width, image.height);
}

} // namespace

HoleOrientation OrientationOf(double width, double height) {
    if (width < height)
        return HoleUpright;
    if (width > height)
        return HoleWide;
    return HoleSquare;
}

// Gaps in the indexes are filled with HoleNone and the main code comes last: codes a at 0 and b at
// 2 with main m give a, HoleNone, b, m. Negative indexes are skipped.
HoleSequence MakeHoleSequence(const std::map<std::int32_t, std::int32_t>& codeByIndex, std::int32_t mainCode) {
    HoleSequence sequence;
    for (const auto& [index, code] : codeByIndex) {
        if (index < 0)
            continue;
        sequence.resize(std::max<std::size_t>(sequence.size(), static_cast<std::size_t>(index)), HoleNone);
        sequence.push_back(code);
    }
    sequence.push_back(mainCode);
    return sequence;
}

void LayoutChooser::Record(const QString& name, const HoleSequence& sequence, const HoleCounts& counts) {
    m_layoutBySequence.emplace(sequence, name);
    m_layoutByCounts.emplace(counts, name);
    m_sequenceByName[name] = sequence;
}

LayoutChoice LayoutChooser::Choose(const std::vector<ImageSize>& images, ImageSize main) const {
    HoleSequence key;
    for (const ImageSize& image : images)
        key.push_back(keyCode(image));
    key.push_back(keyCode(main));
    // Images already stand in the order of the holes, so the hole list stays empty.
    if (auto exact = m_layoutBySequence.find(key); exact != m_layoutBySequence.end())
        return {exact->second, {}};

    HoleCounts counts;
    if (!main.isEmpty())
        counts[kMainHoleKey] = countedCode(main);
    for (const ImageSize& image : images)
        ++counts[countedCode(image)];

    std::vector<ImageSize> working = images;
    auto found = m_layoutByCounts.find(counts);
    // Goes from the last image to the first, so the earlier ones keep their shape longest. The
    // main image is never loosened.
    for (auto k = working.size(); found == m_layoutByCounts.end() && k-- > 0;) {
        const std::int32_t code = countedCode(working[k]);
        if (code == HoleSquare)
            continue;
        // A count of zero must be removed, because a map with a zero entry differs from one
        // without it and the lookup would miss.
        if (--counts[code] == 0)
            counts.erase(code);
        ++counts[HoleSquare];
        // Makes assignHoles see the image as square too, in line with the changed counts.
        working[k] = {1, 1};
        found = m_layoutByCounts.find(counts);
    }
    if (found == m_layoutByCounts.end())
        return {};

    LayoutChoice choice{found->second, {}};
    if (!assignHoles(choice.layout, working, choice.holes))
        return {};
    return choice;
}

bool LayoutChooser::assignHoles(const QString& layout, const std::vector<ImageSize>& images,
                                std::vector<std::int32_t>& holes) const {
    auto sequence = m_sequenceByName.find(layout);
    if (sequence == m_sequenceByName.end())
        return false;
    // Queues the positions of each shape in order, so images take the first free hole of their own
    // shape. If the sequence starts wide, upright, wide, two wide images get holes 0 and 2.
    std::map<std::int32_t, std::deque<std::int32_t>> queues;
    for (std::size_t i = 0; i < sequence->second.size(); ++i)
        queues[sequence->second[i]].push_back(static_cast<std::int32_t>(i));
    holes.clear();
    for (const ImageSize& image : images) {
        std::deque<std::int32_t>& queue = queues[countedCode(image)];
        if (queue.empty())
            return false;
        holes.push_back(queue.front());
        queue.pop_front();
    }
    return true;
}

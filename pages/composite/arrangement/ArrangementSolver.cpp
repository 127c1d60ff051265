#include "pages/composite/arrangement/ArrangementSolver.h"

#include "pages/composite/arrangement/ArrangementPart.h"

#include <algorithm>
#include <map>
#include <memory>

const char* const kNoCellSizeMessage = "Could not get valid block size";

namespace {

// A lead whose cell shrinks to this area is given up.
constexpr double kMinCellAreaMm2 = 20;

using PartPtr = std::shared_ptr<ArrangementPart>;

// Places the stepped row type takes from a grid of this many rows.
int StepLoss(int rows) {
    return rows * (rows + 1) / 2;
}

class Solver {
public:
    Solver(const ArrangementInput& input, const StopPoll& stop, ArrangementResults& results)
        : m_input(input), m_request(input.request), m_stop(stop), m_results(results),
          m_blocks(static_cast<int>(input.request.blocks.size())), m_stepped(input.RowType() == RowsStepped) {}

    SolveOutcome Run() {
        ReserveGroups();
        std::vector<PartPtr> parts = Search();
        if (m_stop())
            return {};
        if (parts.empty())
            return {false, QString::fromLatin1(kNoCellSizeMessage)};
        const double stretch = Share(parts);
        if (m_stop())
            return {};
        Output(parts, stretch);
        return {!m_stop(), QString()};
    }

private:
    PartPtr MakePart(int holder) const {
        return std::make_shared<ArrangementPart>(m_request.blocks[static_cast<std::size_t>(holder)], m_input.cellAspect,
                                                 m_input.boardSize, m_input.overlapX, m_input.overlapY,
                                                 m_input.RowType() == RowsSingle);
    }

    // Each present group keeps room for its portraits (its own group for one
    // fewer); the rest is the ungrouped holders' share.
    void ReserveGroups() {
        int rest = m_input.itemCount;
        for (const auto& entry : m_request.groups) {
            if (entry.first.empty() || entry.second.count == 0)
                continue;
            const int k = entry.first == m_input.ownGroup ? entry.second.count - 1 : entry.second.count;
            m_reserve[entry.first] = k;
            rest -= k;
        }
        m_reserve[ArrangementNames()] = rest;
    }

    std::map<ArrangementNames, long long> CapacityByGroup(const std::vector<PartPtr>& parts) const {
        std::map<ArrangementNames, long long> capacity;
        for (const PartPtr& part : parts)
            capacity[part->Block().groupNames] += part->Capacity();
        return capacity;
    }

    bool Acceptable(const std::vector<PartPtr>& parts) const {
        const auto capacity = CapacityByGroup(parts);
        for (const auto& entry : m_reserve) {
            const auto found = capacity.find(entry.first);
            if ((found == capacity.end() ? 0 : found->second) < entry.second)
                return false;
        }
        return std::all_of(parts.begin(), parts.end(),
                           [&](const PartPtr& part) { return part->CheckHeadFeet(m_input.itemCount); });
    }

    // The best attempt's parts; none when no lead found one.
    std::vector<PartPtr> Search() {
        std::vector<PartPtr> best;
        double bestArea = 0;
        long long bestTotal = 0;
        for (int lead = 0; lead < m_blocks && !m_stop(); ++lead) {
            PartPtr leader = MakePart(lead);
            leader->FirstFit();
            for (;;) {
                const long long need = m_input.itemCount + (m_stepped ? StepLoss(leader->Rows()) : 0);
                const double area = AreaInSquareMillimetres(leader->Cell());
                if (!(area > kMinCellAreaMm2))
                    break;
                std::vector<PartPtr> parts(static_cast<std::size_t>(m_blocks));
                parts[static_cast<std::size_t>(lead)] = leader;
                long long total = leader->Capacity();
                for (int j = 1; j < m_blocks; ++j) {
                    if (m_stop())
                        return {};
                    const int holder = (lead + j) % m_blocks;
                    PartPtr part = MakePart(holder);
                    total += part->FitToCell(leader->Cell());
                    if (m_stepped)
                        total -= StepLoss(part->Rows());
                    parts[static_cast<std::size_t>(holder)] = std::move(part);
                }
                if (total >= need && area > bestArea && Acceptable(parts)) {
                    best = std::move(parts);
                    bestArea = area;
                    bestTotal = total;
                    break;
                }
                leader->GrowGrid(m_input.flags);
                if (bestTotal >= need || m_stop())
                    break;
            }
        }
        return best;
    }

    // Shares the portraits out: each group over its holders, then the rest
    // over the ungrouped holders, in proportion to their free cells (the
    // last holder of each share takes what is left). Answers the largest
    // run stretch of all holders.
    double Share(const std::vector<PartPtr>& parts) {
        const auto capacity = CapacityByGroup(parts);
        long long remaining = m_input.itemCount;
        long long total = 0;
        for (const PartPtr& part : parts)
            total += part->Capacity();
        double stretch = 0;
        std::vector<bool> shared(static_cast<std::size_t>(m_blocks), false);
        for (const auto& entry : m_request.groups) {
            if (entry.first.empty())
                continue;
            const auto reserved = m_reserve.find(entry.first);
            long long need = reserved == m_reserve.end() ? 0 : reserved->second;
            const auto found = capacity.find(entry.first);
            long long groupCapacity = found == capacity.end() ? 0 : found->second;
            for (int holder : entry.second.holders) {
                if (holder < 0 || holder >= m_blocks || shared[static_cast<std::size_t>(holder)])
                    continue;
                shared[static_cast<std::size_t>(holder)] = true;
                ArrangementPart& part = *parts[static_cast<std::size_t>(holder)];
                const long long c = part.Capacity();
                if (c <= 0)
                    continue;
                // A holder listed for a group whose holders have no room
                // (a request that breaks its own lists) receives nothing.
                const long long k = groupCapacity > 0 ? c * need / groupCapacity : 0;
                if (k > 0)
                    stretch = std::max(stretch, part.PlaceItems(static_cast<int>(k), m_input.flags, true));
                else
                    part.Empty();
                need -= k;
                groupCapacity -= c;
                remaining -= k;
                total -= c;
            }
        }
        // Holders for groups absent from the page stay empty.
        for (int holder = 0; holder < m_blocks; ++holder) {
            if (m_stop())
                return stretch;
            ArrangementPart& part = *parts[static_cast<std::size_t>(holder)];
            if (shared[static_cast<std::size_t>(holder)] || part.Block().groupNames.empty())
                continue;
            total -= part.Capacity();
            part.Empty();
            shared[static_cast<std::size_t>(holder)] = true;
        }
        for (int holder = 0; holder < m_blocks && total != 0; ++holder) {
            if (m_stop())
                return stretch;
            if (shared[static_cast<std::size_t>(holder)])
                continue;
            ArrangementPart& part = *parts[static_cast<std::size_t>(holder)];
            const long long c = part.Capacity();
            const long long k = c * remaining / total;
            stretch = std::max(stretch, part.PlaceItems(static_cast<int>(k), m_input.flags, false));
            remaining -= k;
            total -= c;
        }
        return stretch;
    }

    // The smallest picture of all holders: a holder whose rows spread over
    // more height, or whose staggered rows have fewer columns, would
    // otherwise show larger portraits than the others.
    static pmvImage::MeasuredSize CommonPicture(const std::vector<PartPtr>& parts, double stretch) {
        pmvImage::MeasuredSize smallest;
        double smallestArea = -1;
        for (const PartPtr& part : parts) {
            if (part->Capacity() <= 0)
                continue;
            const pmvImage::MeasuredSize picture = part->PictureSize(stretch);
            const double area = AreaInSquareMillimetres(picture);
            if (picture.width > 0 && picture.height > 0 && (smallestArea < 0 || area < smallestArea)) {
                smallest = picture;
                smallestArea = area;
            }
        }
        return smallest;
    }

    void Output(const std::vector<PartPtr>& parts, double stretch) {
        m_results.assign(static_cast<std::size_t>(m_blocks), ArrangementResult());
        const pmvImage::MeasuredSize picture = CommonPicture(parts, stretch);
        for (int holder = 0; holder < m_blocks; ++holder) {
            if (m_stop())
                return;
            const ArrangementPart& part = *parts[static_cast<std::size_t>(holder)];
            if (part.Capacity() <= 0)
                continue;
            const PartFrames frames = part.EmitFrames(stretch, m_input.flags, picture);
            ArrangementResult& result = m_results[static_cast<std::size_t>(holder)];
            result.cellSize = part.Cell();
            std::vector<int> position(frames.frames.size());
            result.cells.reserve(frames.frames.size());
            for (const std::vector<int>& row : frames.numbering)
                for (int index : row) {
                    position[static_cast<std::size_t>(index)] = static_cast<int>(result.cells.size());
                    result.cells.push_back(m_request.Transform(frames.frames[static_cast<std::size_t>(index)]));
                }
            const ArrangementBlock& block = part.Block();
            const bool bottomUp = (block.placeBottomUp == 1) != (block.fill == kHolderFillReversed);
            if (!bottomUp) {
                result.order = std::move(position);
            } else {
                for (auto row = frames.runs.rbegin(); row != frames.runs.rend(); ++row)
                    for (const auto& run : *row)
                        for (int j = 0; j < run.second; ++j)
                            result.order.push_back(position[static_cast<std::size_t>(run.first + j)]);
            }
            result.hasBoard = block.boardPlace != BoardNone;
            result.boardFrame = m_request.Transform(frames.boardFrame);
        }
    }

    const ArrangementInput& m_input;
    const ArrangementRequest& m_request;
    const StopPoll& m_stop;
    ArrangementResults& m_results;
    const int m_blocks;
    const bool m_stepped;
    std::map<ArrangementNames, int> m_reserve;
};

} // namespace

SolveOutcome SolveArrangement(const ArrangementInput& input, const StopPoll& stopRequested,
                              ArrangementResults& results) {
    return Solver(input, stopRequested, results).Run();
}

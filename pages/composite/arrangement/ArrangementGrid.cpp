#include "pages/composite/arrangement/ArrangementGrid.h"

#include "pages/composite/arrangement/ArrangementRecords.h"

#include <algorithm>
#include <numeric>

namespace {

// A row of a broken grid keeps no more than this many places before the
// plain rows' removal moves on to the next row.
constexpr int kShortRowPlaces = 3;

int FirstWithPlaces(const ArrangementRow& row) {
    for (int i = 0; i < static_cast<int>(row.runs.size()); ++i)
        if (row.runs[i].length > 0)
            return i;
    return -1;
}

int LastWithPlaces(const ArrangementRow& row) {
    for (int i = static_cast<int>(row.runs.size()) - 1; i >= 0; --i)
        if (row.runs[i].length > 0)
            return i;
    return -1;
}

int RunsWithPlaces(const ArrangementRow& row) {
    return static_cast<int>(
            std::count_if(row.runs.begin(), row.runs.end(), [](const ArrangementRun& run) { return run.length > 0; }));
}

class GridEditor {
public:
    GridEditor(ArrangementGrid& grid, int k, const PlacementRules& rules)
        : m_grid(grid), m_k(k), m_rules(rules), m_rowType(ArrangementRowTypeOf(rules.flags)) {}

    double Run() {
        TrimRows();
        LimitHeadAndFeet();
        if (m_rowType == RowsStaggered)
            Stagger();
        else if (m_rowType == RowsStepped)
            Step();
        while (m_grid.total > m_k && RemoveOnePass()) {
        }
        MakeExact();
        RemoveEmptyRows();
        return LargestRatio();
    }

private:
    // Rows between the head row and the feet row, when those exist.
    int BodyFirst() const { return m_rules.placeHead != 0 ? 1 : 0; }
    int BodyLast() const { return m_grid.Rows() - 1 - (m_rules.placeFeet != 0 ? 1 : 0); }
    bool HasBody() const { return BodyFirst() <= BodyLast(); }
    ArrangementRow& Row(int i) { return m_grid.rowList[static_cast<std::size_t>(i)]; }

    bool Take(ArrangementRun& run) {
        if (run.length <= 0)
            return false;
        --run.length;
        --m_grid.total;
        if (run.length == 0)
            m_grid.changed = true;
        return true;
    }
    void Gain(ArrangementRun& run) {
        ++run.length;
        ++m_grid.total;
    }
    // One place from the row's first run that has one.
    bool TakeFirst(ArrangementRow& row) {
        const int first = FirstWithPlaces(row);
        return first >= 0 && Take(row.runs[static_cast<std::size_t>(first)]);
    }
    bool TakeLast(ArrangementRow& row) {
        const int last = LastWithPlaces(row);
        return last >= 0 && Take(row.runs[static_cast<std::size_t>(last)]);
    }
    // One place at each end of a broken row (one when a single run is left).
    void TakeEnds(ArrangementRow& row) {
        const int first = FirstWithPlaces(row);
        const int last = LastWithPlaces(row);
        if (first < 0)
            return;
        Take(row.runs[static_cast<std::size_t>(first)]);
        if (last != first)
            Take(row.runs[static_cast<std::size_t>(last)]);
    }
    // One place for a single run, one at each end run otherwise.
    void GainEnds(ArrangementRow& row) {
        Gain(row.runs.front());
        if (row.runs.size() > 1)
            Gain(row.runs.back());
    }
    // The last body row that has runs (any row when there is no body).
    int LastRowWithRuns() {
        const int from = HasBody() ? BodyLast() : m_grid.Rows() - 1;
        const int to = HasBody() ? BodyFirst() : 0;
        for (int i = from; i >= to; --i)
            if (!Row(i).runs.empty())
                return i;
        return -1;
    }
    void GainAtLastBodyRow() {
        while (m_grid.total < m_k) {
            const int row = LastRowWithRuns();
            if (row < 0)
                return;
            GainEnds(Row(row));
        }
    }

    // The places left after dropping the last row and cutting the head and
    // feet rows to their limits.
    int PlacesWithoutLastRow() {
        const int rows = m_grid.Rows() - 1;
        int places = m_grid.total - Row(rows).Places();
        if (m_rules.placeHead != 0)
            places -= std::max(0, Row(0).Places() - m_rules.placeHead);
        if (m_rules.placeFeet != 0 && rows - 1 > 0)
            places -= std::max(0, Row(rows - 1).Places() - m_rules.placeFeet);
        return places;
    }

    // Fewer, fuller rows for holders with head or feet rows or groups, while
    // the portraits still fit.
    void TrimRows() {
        if (m_rules.placeHead == 0 && m_rules.placeFeet == 0 && !m_rules.grouped)
            return;
        const int minimum = 1 + (m_rules.placeHead != 0) + (m_rules.placeFeet != 0);
        const auto& rows = m_grid.rowList;
        if (rows.empty() ||
            !std::all_of(rows.begin(), rows.end(), [](const ArrangementRow& r) { return r.runs.size() == 1; }))
            return;
        const int cols = m_grid.cols;
        while (m_grid.Rows() > minimum) {
            const int kept = m_grid.Rows() - 1;
            if (kept * cols < m_k || m_k / kept >= (3 * cols) / 4 || PlacesWithoutLastRow() < m_k)
                break;
            m_grid.total -= m_grid.rowList.back().Places();
            m_grid.rowList.pop_back();
        }
    }

    void LimitRow(ArrangementRow& row, int limit) {
        while (row.Places() > limit) {
            if (RunsWithPlaces(row) == 1 || row.Places() - limit == 1)
                TakeFirst(row);
            else
                TakeEnds(row);
        }
    }
    void LimitHeadAndFeet() {
        if (m_grid.rowList.empty())
            return;
        if (m_rules.placeHead != 0)
            LimitRow(m_grid.rowList.front(), m_rules.placeHead);
        if (m_rules.placeFeet != 0)
            LimitRow(m_grid.rowList.back(), m_rules.placeFeet);
    }

    // Staggered rows: one more column, every second body row one place
    // longer than its neighbours.
    void Stagger() {
        const int cols = m_grid.cols;
        if (cols > 0) {
            const double widen = (cols + 1.0) / cols;
            for (ArrangementRow& row : m_grid.rowList)
                for (ArrangementRun& run : row.runs)
                    run.centre *= widen;
            m_grid.cols = cols + 1;
        }
        for (int i = BodyFirst(); i <= BodyLast(); ++i) {
            ArrangementRow& row = Row(i);
            const bool second = (i - BodyFirst()) % 2 == 1;
            if (second && row.runs.size() == 1)
                Gain(row.runs.front());
            else if (!second && row.runs.size() > 1)
                TakeEnds(row);
        }
        GainAtLastBodyRow();
    }

    // Stepped rows: the row d rows above the last body row gives up d places
    // at its ends; what a row cannot give, the row above it gives.
    void Step() {
        int owed = 0;
        for (int i = BodyLast(), d = 0; i >= BodyFirst(); --i, ++d) {
            ArrangementRow& row = Row(i);
            owed += d;
            for (bool fromFirst = true; owed > 0; fromFirst = !fromFirst) {
                const bool taken = (row.runs.size() == 1 || fromFirst) ? TakeFirst(row) : TakeLast(row);
                if (!taken)
                    break;
                --owed;
            }
        }
        GainAtLastBodyRow();
    }

    void DropEmptyRuns() {
        for (ArrangementRow& row : m_grid.rowList)
            row.runs.erase(std::remove_if(row.runs.begin(), row.runs.end(),
                                          [](const ArrangementRun& run) { return run.length <= 0; }),
                           row.runs.end());
        m_grid.changed = false;
    }

    // Interior runs give a place each when they are fuller than every end run.
    bool ShortenInteriorRuns(int surplus) {
        int interior = 0;
        double endRatio = 0;
        double interiorRatio = -1;
        for (int i = BodyFirst(); i <= BodyLast(); ++i) {
            const auto& runs = Row(i).runs;
            for (std::size_t r = 0; r < runs.size(); ++r) {
                if (r == 0 || r + 1 == runs.size()) {
                    endRatio = std::max(endRatio, double(runs[r].length) / runs[r].initial);
                } else {
                    ++interior;
                    interiorRatio = std::max(interiorRatio, double(runs[r].length - 1) / runs[r].initial);
                }
            }
        }
        if (interior == 0 || surplus < interior || interiorRatio <= endRatio)
            return false;
        for (int i = BodyFirst(); i <= BodyLast(); ++i) {
            auto& runs = Row(i).runs;
            for (std::size_t r = 1; r + 1 < runs.size(); ++r)
                Take(runs[r]);
        }
        return true;
    }

    static bool OddSpare(const ArrangementRun& run) { return (run.spare - run.length) % 2 != 0; }

    // Every body row loses a place at each end (not for plain rows).
    bool ShortenEveryRow(int surplus) {
        if (m_rowType == RowsPlain)
            return false;
        int ends = 0;
        bool oddPair = false;
        for (int i = BodyFirst(); i <= BodyLast(); ++i) {
            const auto& runs = Row(i).runs;
            if (runs.size() == 1)
                ends += 1;
            else if (runs.size() > 1) {
                const bool odd = OddSpare(runs.front()) && OddSpare(runs.back());
                oddPair = oddPair || odd;
                ends += odd ? 0 : 2;
            }
        }
        if (surplus < ends || (ends == 0 && !oddPair))
            return false;
        for (int i = BodyFirst(); i <= BodyLast(); ++i) {
            ArrangementRow& row = Row(i);
            if (row.runs.size() == 1) {
                Take(row.runs.front());
            } else if (row.runs.size() > 1) {
                if (OddSpare(row.runs.front()) && OddSpare(row.runs.back())) {
                    row.runs.front().spare = row.runs.front().length;
                    row.runs.back().spare = row.runs.back().length;
                } else {
                    TakeEnds(row);
                }
            }
        }
        return true;
    }

    // The first long row (from the top with overlaps or stepped rows, else
    // from the bottom) gives a place, or one at each end.
    bool ShortenLongRow(int surplus) {
        const bool fromTop = (m_rules.flags & ArrangementOverlapFlag) != 0 || m_rowType == RowsStepped;
        const int count = BodyLast() - BodyFirst() + 1;
        for (int n = 0; n < count; ++n) {
            ArrangementRow& row = Row(fromTop ? BodyFirst() + n : BodyLast() - n);
            if (row.runs.size() > 1 && surplus > 2) {
                TakeEnds(row);
                return true;
            }
            if (row.runs.size() == 1 && row.Places() > kShortRowPlaces) {
                Take(row.runs.front());
                return true;
            }
        }
        return false;
    }

    // Body rows in the scan order of the flags: from the bottom, from the
    // top, or from the middle outwards (upper neighbour first).
    std::vector<int> ScanOrder() const {
        std::vector<int> order;
        const int first = BodyFirst();
        const int last = BodyLast();
        const int scan = m_rules.flags & ArrangementScanMask;
        if (scan == ArrangementScanFromBottomFlag) {
            for (int i = last; i >= first; --i)
                order.push_back(i);
        } else if (scan == ArrangementScanFromTopFlag) {
            for (int i = first; i <= last; ++i)
                order.push_back(i);
        } else {
            const int middle = (first + last) / 2;
            order.push_back(middle);
            for (int step = 1; static_cast<int>(order.size()) < last - first + 1; ++step) {
                if (middle - step >= first)
                    order.push_back(middle - step);
                if (middle + step <= last)
                    order.push_back(middle + step);
            }
        }
        return order;
    }

    // The row reaching farthest from the centre gives a place.
    bool ShortenWidestRow(int surplus) {
        const int cols = m_grid.cols;
        int winner = -1, single = -1, multi = -1;
        double winnerMargin = 0, singleMargin = 0, multiMargin = 0;
        for (int i : ScanOrder()) {
            const ArrangementRow& row = Row(i);
            const double margin = std::max(LeftMargin(row, cols), RightMargin(row, cols));
            if (margin > winnerMargin) {
                winner = i;
                winnerMargin = margin;
            }
            if (row.runs.size() == 1 && (single < 0 || margin > singleMargin)) {
                single = i;
                singleMargin = margin;
            }
            if (row.runs.size() >= 3 && (multi < 0 || margin > multiMargin)) {
                multi = i;
                multiMargin = margin;
            }
        }
        if (winner < 0)
            return false;
        ArrangementRow& row = Row(winner);
        if (row.runs.size() == 1)
            return Take(row.runs.front());
        const double left = LeftMargin(row, cols);
        const double right = RightMargin(row, cols);
        if (left != right || surplus < 2) {
            if (left > right)
                return TakeFirst(row);
            if (right > left)
                return TakeLast(row);
            if (single >= 0 && TakeFirst(Row(single)))
                return true;
            if (multi >= 0 && Take(Row(multi).runs[Row(multi).runs.size() / 2]))
                return true;
            return TakeLast(row);
        }
        TakeEnds(row);
        return true;
    }

    // One removal pass; false when no rule can take a place.
    bool RemoveOnePass() {
        if (m_grid.changed)
            DropEmptyRuns();
        if (!HasBody())
            return false;
        const int surplus = m_grid.total - m_k;
        return ShortenInteriorRuns(surplus) || ShortenEveryRow(surplus) || ShortenLongRow(surplus) ||
               ShortenWidestRow(surplus);
    }

    // Whatever the rules above leave over or short (a grid without body rows,
    // stepped or staggered rows that could not gain) is settled here, so a
    // holder always shows exactly its portraits.
    void MakeExact() {
        while (m_grid.total > m_k) {
            int fullest = -1;
            for (int i = m_grid.Rows() - 1; i >= 0; --i)
                if (fullest < 0 || Row(i).Places() > Row(fullest).Places())
                    fullest = i;
            if (fullest < 0 || !TakeLast(Row(fullest)))
                break;
        }
        while (m_grid.total < m_k) {
            const int row = LastRowWithRuns();
            if (row < 0)
                break;
            Gain(Row(row).runs.back());
        }
    }

    void RemoveEmptyRows() {
        auto& rows = m_grid.rowList;
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const ArrangementRow& row) { return row.Places() == 0 && !row.hasGap; }),
                   rows.end());
    }

    double LargestRatio() const {
        double ratio = 0;
        for (const ArrangementRow& row : m_grid.rowList)
            for (const ArrangementRun& run : row.runs)
                if (run.initial > 0)
                    ratio = std::max(ratio, double(run.length) / run.initial);
        return ratio;
    }

    ArrangementGrid& m_grid;
    const int m_k;
    const PlacementRules& m_rules;
    const int m_rowType;
};

} // namespace

int ArrangementRow::Places() const {
    return std::accumulate(runs.begin(), runs.end(), 0,
                           [](int sum, const ArrangementRun& run) { return sum + run.length; });
}

ArrangementGrid BuildArrangementGrid(const std::vector<unsigned char>& mask, int rows, int cols) {
    ArrangementGrid grid;
    grid.cols = cols;
    grid.rowList.resize(static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r) {
        ArrangementRow& row = grid.rowList[static_cast<std::size_t>(r)];
        const unsigned char* cells = mask.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
        for (int c = 0; c < cols;) {
            if (!cells[c]) {
                row.hasGap = true;
                ++c;
                continue;
            }
            const int start = c;
            while (c < cols && cells[c])
                ++c;
            const int length = c - start;
            row.runs.push_back(ArrangementRun{start + length * 0.5, length, length, length});
            grid.total += length;
        }
    }
    return grid;
}

double RightMargin(const ArrangementRow& row, int cols) {
    if (row.runs.empty())
        return 0;
    const ArrangementRun& last = row.runs.back();
    if (row.runs.size() == 1)
        return last.length * 0.5 + last.centre - cols * 0.5;
    return last.centre - last.spare * 0.5 + last.length - cols * 0.5;
}

double LeftMargin(const ArrangementRow& row, int cols) {
    if (row.runs.empty())
        return 0;
    const ArrangementRun& first = row.runs.front();
    if (row.runs.size() == 1)
        return cols * 0.5 - (first.centre - first.length * 0.5);
    return cols * 0.5 - (first.spare * 0.5 + first.centre - first.length);
}

double ReduceArrangementGrid(ArrangementGrid& grid, int k, const PlacementRules& rules) {
    return GridEditor(grid, std::max(k, 0), rules).Run();
}

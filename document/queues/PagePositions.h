#pragma once
// The positions of a list of pages by their numbers, for the rows of a
// statement over those pages: a table over the numbers' range while it is
// small beside the list, else a hash.
#include <QHash>

#include <algorithm>
#include <vector>

namespace queuepage {

// The table's largest size, in entries per page.
constexpr qint64 kPositionTableEntriesPerPage = 8;

class PagePositions {
public:
    explicit PagePositions(const std::vector<quint32>& numbers) {
        if (numbers.empty())
            return;
        const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
        const qint64 span = qint64(*high) - qint64(*low) + 1;
        if (span <= kPositionTableEntriesPerPage * qint64(numbers.size())) {
            m_low = *low;
            m_table.assign(static_cast<std::size_t>(span), -1);
            for (std::size_t i = 0; i < numbers.size(); ++i)
                m_table[numbers[i] - m_low] = int(i);
            return;
        }
        m_hash.reserve(int(numbers.size()));
        for (std::size_t i = 0; i < numbers.size(); ++i)
            m_hash.insert(numbers[i], int(i));
    }

    // The position of the page, -1 for a page not in the list; of pages
    // listed twice, the last.
    int Find(quint32 number) const {
        if (!m_table.empty()) {
            const quint32 offset = number - m_low;
            return offset < m_table.size() ? m_table[offset] : -1;
        }
        return m_hash.value(number, -1);
    }

private:
    quint32 m_low = 0;
    std::vector<int> m_table;
    QHash<quint32, int> m_hash;
};

} // namespace queuepage

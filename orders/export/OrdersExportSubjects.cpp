/*
 * Encodes the fields of a job's subjects into one buffer and indexes where each piece stands. Read
 * fills the buffer and then one of two indexes; Find knows which by whether m_byNumber is empty.
 * Read clears nothing first, so it expects an object not yet read into.
 */
#include "orders/export/OrdersExportSubjects.h"

#include "document/TheDocument.h"
#include "orders/export/OrdersExportLine.h"

#include <algorithm>
#include <utility>

namespace {

// Ids spread over at most this many numbers per subject are indexed by
// number.
constexpr std::uint64_t kNumbersPerSubject = 8;

} // namespace

void OrdersExportSubjects::Read(CTheDocument& document, char delimiter) {
    std::vector<std::pair<ObjectIdKey, Span>> read;
    bool allNumbers = true;
    std::uint32_t low = UINT32_MAX, high = 0;
    document.ForEachJobSubjectIdAndName([&](const QString& id, const QString& idValue, const QString& displayName) {
        // An offset is kept, not a pointer, because the buffer may move as it grows.
        const int at = m_fields.size();
        AppendOrdersExportShoot(m_fields, idValue, displayName, delimiter);
        ObjectIdKey key(id);
        if (key.IsNumber()) {
            low = std::min(low, key.Number());
            high = std::max(high, key.Number());
        } else {
            allNumbers = false;
        }
        read.emplace_back(std::move(key), Span{at, m_fields.size() - at});
    });
    // Of equal ids ("7" and "007") the last read stands, as in a hash.
    if (allNumbers && !read.empty() && high - low < kNumbersPerSubject * read.size()) {
        // Ids 100, 101 and 103 spread over 3, less than 8 * 3 = 24, so they get four slots, and
        // that of 102 stays at size -1.
        m_firstNumber = low;
        m_byNumber.assign(static_cast<std::size_t>(high - low) + 1, Span{0, -1});
        for (const auto& [key, span] : read) {
            Span& slot = m_byNumber[key.Number() - low];
            // A repeated id finds its slot taken and is not counted again.
            m_count += slot.size < 0 ? 1 : 0;
            slot = span;
        }
        return;
    }
    // A job without subjects comes here too and leaves both indexes empty, so Find returns none.
    m_byId.reserve(read.size());
    for (auto& [key, span] : read)
        m_byId.insert_or_assign(std::move(key), span);
    m_count = m_byId.size();
}

// The view points into m_fields and lasts only as long as that buffer is unchanged.
std::string_view OrdersExportSubjects::FieldsAt(const Span& span) const {
    return std::string_view(m_fields.constData() + span.at, static_cast<std::size_t>(span.size));
}

std::optional<std::string_view> OrdersExportSubjects::Find(const QString& id) const {
    const ObjectIdKey key(id);
    if (m_byNumber.empty()) {
        const auto found = m_byId.find(key);
        return found == m_byId.end() ? std::nullopt : std::optional(FieldsAt(found->second));
    }
    // Every id is a number here.
    if (!key.IsNumber() || key.Number() < m_firstNumber || key.Number() - m_firstNumber >= m_byNumber.size())
        return std::nullopt;
    // A number within the range can still be a gap between ids.
    const Span& span = m_byNumber[key.Number() - m_firstNumber];
    return span.size < 0 ? std::nullopt : std::optional(FieldsAt(span));
}

/*
 * Walks a search's results through the existing rows with one position: rows before it are settled
 * for this search, rows from it on remain from the last. Reset comes first, then Add in FoundLess
 * order, then Finish to cut the tail.
 */
#include "orders/identify/FoundMerge.h"

bool FoundLess(const FoundCandidate& a, const FoundCandidate& b) {
    const int order = a.text.compare(b.text, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.sequence < b.sequence;
}

void FoundMerge::Add(FoundRows& rows, const ObjectRef& object, const QString& text) {
    const FoundCandidate candidate{object, text, m_sequence++};
    while (m_position < rows.Count() && FoundLess(rows.At(m_position), candidate))
        rows.RemoveAt(m_position);
    if (m_position >= rows.Count() || rows.At(m_position).object != object)
        rows.InsertAt(m_position, candidate);
    ++m_position;
}

void FoundMerge::Finish(FoundRows& rows) {
    while (rows.Count() > m_position)
        rows.RemoveAt(rows.Count() - 1);
}

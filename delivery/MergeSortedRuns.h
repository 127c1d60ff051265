#pragma once
// Merges a sorted list of new entries into sorted rows in place, in runs:
// rows whose key the entries no longer hold are removed a run at a time,
// entries the rows lack are inserted a run at a time at their place, and
// rows with an equal key are kept and given their entry. The callbacks do
// the work (and the model's notifications); rowCount is asked again after
// every removal.
#include <cstddef>

template <class RowCount, class RowKey, class EntryKey, class Remove, class Insert, class Keep>
void MergeSortedRuns(std::size_t entryCount, RowCount rowCount, RowKey rowKey, EntryKey entryKey, Remove remove,
                     Insert insert, Keep keep) {
    std::size_t row = 0;
    std::size_t entry = 0;
    while (row < rowCount() || entry < entryCount) {
        if (entry == entryCount) {
            remove(row, rowCount() - row);
            return;
        }
        if (row == rowCount()) {
            insert(row, entry, entryCount - entry);
            return;
        }
        if (rowKey(row) < entryKey(entry)) {
            std::size_t end = row;
            while (end < rowCount() && rowKey(end) < entryKey(entry))
                ++end;
            remove(row, end - row);
        } else if (entryKey(entry) < rowKey(row)) {
            std::size_t end = entry;
            while (end < entryCount && entryKey(end) < rowKey(row))
                ++end;
            insert(row, entry, end - entry);
            row += end - entry;
            entry = end;
        } else {
            keep(row, entry);
            ++row;
            ++entry;
        }
    }
}

#pragma once
// The fields of one record's values split by where they are stored: the
// column fields (global, Scope 0: columns of the entity's details table) and
// the extras fields (any other scope: typed rows of its extras table), each
// in the field set's order. A field is listed when the values hold its key,
// or always when all fields are asked for.
#include "document/details/DetailFields.h"

#include <vector>

class DetailsValueSplit {
public:
    DetailsValueSplit(const DetailsFields& fields, const DetailsValues& values, bool allFields);

    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Indexes outside a list throw std::out_of_range.
    const DetailField& GetColumnField(int i) const;
    const VARIANT& GetColumnValue(int i) const;

    int GetExtraCount() const { return static_cast<int>(m_extras.size()); }
    const DetailField& GetExtraField(int i) const;
    const VARIANT& GetExtraValue(int i) const;

    const DetailsFields& Fields() const { return m_fields; }
    const DetailsValues& Values() const { return m_values; }

private:
    DetailsFields m_fields;
    DetailsValues m_values;
    std::vector<int> m_columns;
    std::vector<int> m_extras;
};

/*
 * Sorts a field set into two index lists by Scope and finds fields and values through them.
 */
#include "document/details/DetailsValueSplit.h"

#include <stdexcept>

DetailsValueSplit::DetailsValueSplit(const DetailsFields& fields, const DetailsValues& values, bool allFields)
    : m_fields(fields), m_values(values) {
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        const DetailField& field = m_fields.GetAt(i);
        // The lists hold indexes into m_fields and not pointers, so a copied split does not refer
        // back to the original.
        if (allFields || m_values.Contains(field.Key))
            (field.Scope != 0 ? m_extras : m_columns).push_back(i);
    }
}

const DetailField& DetailsValueSplit::GetColumnField(int i) const {
    return m_fields.GetAt(m_columns.at(static_cast<size_t>(i)));
}

// With allFields a listed field may have no value; WriteColumns then counts on Lookup giving an
// empty VARIANT.
const VARIANT& DetailsValueSplit::GetColumnValue(int i) const {
    return m_values.Lookup(GetColumnField(i).Key);
}

const DetailField& DetailsValueSplit::GetExtraField(int i) const {
    return m_fields.GetAt(m_extras.at(static_cast<size_t>(i)));
}

const VARIANT& DetailsValueSplit::GetExtraValue(int i) const {
    return m_values.Lookup(GetExtraField(i).Key);
}

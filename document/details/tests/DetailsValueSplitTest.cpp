/*
 * Sorts the fields of a set, with their values, into details columns for Scope 0 and extras for
 * Scope 1 and 2, each list keeping the order of the set.
 */
#include "document/details/DetailsValueSplit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

DetailField Field(const char* key, const char* name, int scope) {
    DetailField field;
    field.Key = QLatin1String(key);
    field.Name = QLatin1String(name);
    field.Scope = scope;
    return field;
}

TEST(DetailsValueSplit, ListsColumnAndExtrasFieldsInSetOrder) {
    DetailsFields fields;
    fields.Add(Field("1", "School", 0));
    fields.Add(Field("2", "Motto", 2));
    fields.Add(Field("3", "Grade", 0));
    fields.Add(Field("4", "Teacher", 1));
    // An empty value still counts: it asks for the stored value to be cleared.
    const DetailsValues values = DetailsValues().With("3", VARIANT::FromI4(9)).With("4", VARIANT());

    // With false, a field is listed only if the value set has an entry for its key, so "School"
    // and "Motto" are left out.
    const DetailsValueSplit some(fields, values, false);
    ASSERT_EQ(some.GetColumnCount(), 1);
    EXPECT_EQ(some.GetColumnField(0).Name, "Grade");
    EXPECT_EQ(some.GetColumnValue(0).lVal, 9);
    ASSERT_EQ(some.GetExtraCount(), 1);
    EXPECT_EQ(some.GetExtraField(0).Name, "Teacher");
    EXPECT_EQ(some.GetExtraValue(0).vt, VT_EMPTY);

    // With true, fields without an entry are listed as well and report an empty value.
    const DetailsValueSplit all(fields, values, true);
    ASSERT_EQ(all.GetColumnCount(), 2);
    EXPECT_EQ(all.GetColumnField(0).Name, "School");
    EXPECT_EQ(all.GetColumnValue(0).vt, VT_EMPTY);
    ASSERT_EQ(all.GetExtraCount(), 2);
    EXPECT_EQ(all.GetExtraField(0).Name, "Motto");

    EXPECT_THROW(some.GetColumnField(1), std::out_of_range);
    EXPECT_THROW(some.GetExtraValue(-1), std::out_of_range);
    // The fields drive the split: values whose keys match no field are not listed.
    EXPECT_THROW(DetailsValueSplit(DetailsFields(), values, true).GetColumnValue(0), std::out_of_range);
}

} // namespace

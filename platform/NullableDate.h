#pragma once
// A date that may be missing: an OLE date and whether it could not be read.
#include "platform/OleDate.h"

class Variant;

struct NullableDate {
    DATE value = 0;
    int isNull = 0;

    NullableDate() = default;
    // A date or a number is taken as the date; a text is read as an ISO date
    // and time; anything else (NULL, unreadable) gives 0 with the null flag.
    explicit NullableDate(const Variant& value);

    bool operator==(const NullableDate& other) const { return value == other.value && isNull == other.isNull; }
    bool operator!=(const NullableDate& other) const { return !(*this == other); }
};

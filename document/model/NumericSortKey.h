#pragma once
// Sort texts that order by a leading number first: "9 Blue" before
// "10 Red", then by text.
#include <QString>

// n, a, b and c joined with "/", where n is the leading decimal number of a
// right-aligned in 10 characters padded with blanks, "_" when a is empty and
// "?" when a has no leading number.
QString MakeNumericSortKey(const QString& a, const QString& b, const QString& c);

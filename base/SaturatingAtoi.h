#pragma once
// The C library's atoi/atol as the program relies on them: leading blanks,
// an optional sign, then decimal digits up to the first other character; no
// digits give 0. Unlike glibc (which wraps), a value out of range saturates
// at INT_MIN / INT_MAX. long is 32 bits in the stored formats, so the atol
// form saturates at the same bounds.
#include <QString>

int SaturatingAtoi(const QString& text);
int SaturatingAtoi(const char* text);

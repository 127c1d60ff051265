#include "base/SaturatingAtoi.h"

#include <climits>
#include <cstdint>

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

template <typename Char>
int Parse(const Char* p, const Char* end) {
    while (p != end && IsBlank(static_cast<char16_t>(*p)))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Accumulate the magnitude and stop growing it once past the int range.
    const std::int64_t limit = negative ? -std::int64_t(INT_MIN) : INT_MAX;
    std::int64_t magnitude = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (*p - '0');
    }
    if (magnitude > limit)
        magnitude = limit;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace

int SaturatingAtoi(const QString& text) {
    const char16_t* begin = reinterpret_cast<const char16_t*>(text.utf16());
    return Parse(begin, begin + text.size());
}

int SaturatingAtoi(const char* text) {
    if (!text)
        return 0;
    const char* end = text;
    while (*end)
        ++end;
    return Parse(text, end);
}

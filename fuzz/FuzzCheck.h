#pragma once
// A wrong result is a finding like a crash: the target names what differed
// and aborts, which libFuzzer reports with the input and the replay program
// fails on.
#include <cstdio>
#include <cstdlib>

inline void fuzzExpect(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "Wrong result: %s\n", what);
    std::abort();
}

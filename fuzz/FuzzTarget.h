#pragma once
// The entry points of a fuzz target. Each target defines
// LLVMFuzzerTestOneInput for one reader of outside bytes: it hands the bytes
// to the reader and lets only the reader's documented refusal end quietly,
// so anything else it throws, and every crash, is a finding. libFuzzer calls
// it under clang (-DQUENVAR_FUZZ=ON); ReplayMain.cpp calls it for the
// committed corpus in every build.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

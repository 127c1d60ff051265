#pragma once
// The program's own failure code for data that is not a valid design file.
#include "platform/Hresult.h"

constexpr HRESULT E_FILE_INVALID = static_cast<HRESULT>(0x80040200u);

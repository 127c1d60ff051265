#pragma once
// The failure codes of colour management, as the Win32 errors they stand
// for (HRESULT_FROM_WIN32).
#include "platform/Hresult.h"

constexpr HRESULT kHrFileNotFound = static_cast<HRESULT>(0x80070002u);   // ERROR_FILE_NOT_FOUND
constexpr HRESULT kHrInvalidName = static_cast<HRESULT>(0x8007007Bu);    // ERROR_INVALID_NAME
constexpr HRESULT kHrInvalidProfile = static_cast<HRESULT>(0x800707DBu); // ERROR_INVALID_PROFILE

#pragma once
// A detail value as a statement parameter, shared by every store that writes
// detail values.
#include "base/sql/Value.h"
#include "platform/Variant.h"

// The value as a parameter; a VARIANT type that cannot be stored is a clear
// error (naming the type) rather than the conversion's bare HRESULT.
sql::Value DetailParameter(const VARIANT& value);

#pragma once
// The program's conversion of detail and grid values: the platform's
// VariantChangeType (platform/VariantChange.h) with a Boolean shown as
// "True" or "False", and dates added: a date converts as its day count and
// shows as its numeric short date (base/Locale.h); a number converts to a
// date within the OLE date range.
#include "platform/VariantChange.h"

// Converts to one of VT_BSTR, VT_I4, VT_R8, VT_CY, VT_BOOL, VT_DATE; false
// when the value does not convert (a text that is no number, an overflow, a
// NULL). An integer is rounded half to even.
bool VariantChangeType(const VARIANT& in, VARTYPE type, VARIANT& out);

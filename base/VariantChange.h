#pragma once
// VariantChangeType: a value converted to another type, as OLE Automation
// converts (numbers and texts in the user's locale, a Boolean true as -1, a
// date as its day count or its numeric short date).
#include "platform/Variant.h"

// Converts to one of VT_BSTR, VT_I4, VT_R8, VT_CY, VT_BOOL, VT_DATE; false
// when the value does not convert (a text that is no number, an overflow, a
// NULL). An integer is rounded half to even.
bool VariantChangeType(const VARIANT& in, VARTYPE type, VARIANT& out);

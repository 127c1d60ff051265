#pragma once
// VariantChangeType for the scalar types: the integers (I1, UI1, I2, UI2,
// I4, UI4, I8, UI8, INT, UINT), R4, R8, CY, BOOL and BSTR, and DECIMAL as a
// source, by OLE Automation's rules:
// - a fraction rounds half to even; a value outside the target's range is
//   DISP_E_OVERFLOW and leaves dest unchanged;
// - a text converts to a number as VarDecFromStr reads it in the user's
//   locale (to CY by VarCyFromStr), to BOOL also from "True" and "False"
//   (any case); a text that is neither is DISP_E_TYPEMISMATCH;
// - CY and DECIMAL convert to the other numbers through their double value,
//   DECIMAL to CY exactly, and to text in the user's locale (VarBstrFromCy,
//   VarBstrFromDec); any other number converts to CY by VarCyFromR8;
// - BOOL is -1 or 0 as a number and as a text ("True" or "False" with
//   VARIANT_ALPHABOOL), and a number is true when it is not 0;
// - VT_EMPTY gives 0, false or an empty text; VT_NULL converts only to
//   VT_NULL (else DISP_E_TYPEMISMATCH);
// - any other source or target type (arrays, objects, DATE, DECIMAL as a
//   target, by-reference values) is DISP_E_TYPEMISMATCH, and dest is
//   unchanged. Dates convert in base/archive/VariantChange.h, which shows them in
//   the user's numeric short date.
// dest may be src.
#include "platform/Variant.h"

constexpr std::uint16_t VARIANT_ALPHABOOL = 0x2;

HRESULT VariantChangeType(Variant* dest, const Variant* src, std::uint16_t flags, VARTYPE vt);

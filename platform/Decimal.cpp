#include "platform/Decimal.h"
#include <cstring>

bool operator==(const DECIMAL& a, const DECIMAL& b) { return std::memcmp(&a, &b, sizeof(DECIMAL)) == 0; }
HRESULT VarDecFromR8(double, DECIMAL*) { return E_NOTIMPL; }
HRESULT VarDecFromI4(std::int32_t, DECIMAL*) { return E_NOTIMPL; }
HRESULT VarDecFromI8(std::int64_t, DECIMAL*) { return E_NOTIMPL; }
HRESULT VarDecFromCy(CY, DECIMAL*) { return E_NOTIMPL; }
HRESULT VarDecFromStr(const QString&, LCID, std::uint32_t, DECIMAL*) { return E_NOTIMPL; }
HRESULT VarCyFromDec(const DECIMAL*, CY*) { return E_NOTIMPL; }
HRESULT VarI4FromDec(const DECIMAL*, std::int32_t*) { return E_NOTIMPL; }
HRESULT VarI8FromDec(const DECIMAL*, std::int64_t*) { return E_NOTIMPL; }
HRESULT VarR8FromDec(const DECIMAL*, double*) { return E_NOTIMPL; }
HRESULT VarBstrFromDec(const DECIMAL*, LCID, std::uint32_t, QString*) { return E_NOTIMPL; }
HRESULT VarCyFromR8(double, CY*) { return E_NOTIMPL; }
HRESULT VarCyFromI4(std::int32_t, CY*) { return E_NOTIMPL; }
HRESULT VarCyFromStr(const QString&, LCID, std::uint32_t, CY*) { return E_NOTIMPL; }
HRESULT VarI4FromCy(CY, std::int32_t*) { return E_NOTIMPL; }
HRESULT VarR8FromCy(CY, double*) { return E_NOTIMPL; }
HRESULT VarBstrFromCy(CY, LCID, std::uint32_t, QString*) { return E_NOTIMPL; }
HRESULT VarDecCmp(const DECIMAL*, const DECIMAL*) { return E_NOTIMPL; }

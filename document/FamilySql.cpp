#include "document/FamilySql.h"

#include <cstring>

namespace familysql {

void BindAll(sql::PreparedStmt& statement, std::initializer_list<sql::Value> values)
{
  int index = 0;
  for (const sql::Value& value : values) {
    // Only a real NULL binds as NULL: an empty text stays an empty text.
    statement.BindValue(index, value, value.GetType() != sql::Value::Null);
    ++index;
  }
}

QStringList ReadIds(sql::Result& result)
{
  QStringList ids;
  sql::Value value;
  while (result.Next()) {
    if (result.Get(0, &value))
      ids.append(value.ToString());
  }
  return ids;
}

QString ReadFirstText(sql::Result& result)
{
  sql::Value value;
  if (result.Next() && result.Get(0, &value))
    return value.ToString();
  return QString();
}

VARIANT StorableDetailValue(int fieldType, const VARIANT& value)
{
  if (fieldType != DetailTypeDate || value.vt == VT_EMPTY)
    return value;
  return CoerceDetailValue(value, DetailTypeDate);
}

void BindDetailValue(sql::PreparedStmt& statement, int index, const VARIANT& value)
{
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
    statement.BindValue(index, sql::Value(), false);
    return;
  }
  statement.BindValue(index, sql::Value::FromVariant(value));
}

int ExtrasColumnFor(int fieldType)
{
  switch (fieldType) {
  case DetailTypeInteger:
  case DetailTypeBoolean:
    return 1;
  case DetailTypeFloat:
    return 2;
  case DetailTypeDate:
    return 3;
  default:
    return 0;
  }
}

VARIANT ReadColumnValue(sql::Result& row, int column)
{
  sql::Value value;
  if (!row.Get(static_cast<unsigned>(column), &value))
    return VARIANT();
  if (value.GetType() == sql::Value::Blob) {
    const QByteArray& bytes = value.GetBlob();
    VARIANT result = Variant::FromArray(
        SafeArrayCreateVector(VT_UI1, 0, static_cast<std::uint32_t>(bytes.size())));
    if (result.parray && !bytes.isEmpty())
      std::memcpy(result.parray->Data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return result;
  }
  return value.ToVariant();
}

VARIANT ReadTypedValue(sql::Result& row, int first)
{
  for (int i = 0; i < 5; ++i) {
    VARIANT value = ReadColumnValue(row, first + i);
    if (value.vt != VT_EMPTY)
      return value;
  }
  return VARIANT();
}

bool SameDetailValue(const VARIANT& a, const VARIANT& b)
{
  if (a.vt != b.vt)
    return false;
  switch (a.vt) {
  case VT_EMPTY:
  case VT_NULL:
    return true;
  case VT_BSTR:
    return a.bstrVal == b.bstrVal;
  case VT_R8:
    return a.dblVal == b.dblVal;
  case VT_R4:
    return a.fltVal == b.fltVal;
  case VT_DATE:
    return a.date == b.date;
  case VT_CY:
    return a.cyVal.int64 == b.cyVal.int64;
  case VT_BOOL:
    return a.boolVal == b.boolVal;
  case VT_I4:
  case VT_INT:
    return a.lVal == b.lVal;
  default:
    return DetailValueToText(a) == DetailValueToText(b);
  }
}

}  // namespace familysql

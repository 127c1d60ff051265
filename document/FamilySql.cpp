#include "document/FamilySql.h"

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

}  // namespace familysql

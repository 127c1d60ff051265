#pragma once
// The result of a plain query on a MySQL connection: the rows are stored on
// the client and read as text, converted by the column's type.
#include "base/sql/MySql.h"
#include "base/sql/Result.h"

struct st_mysql_res;
struct st_mysql_field;

namespace sql {

class MySql::Result : public sql::Result {
public:
    // Takes the stored result (none for statements without rows).
    Result(st_mysql_res* stored, int rowsAffected);
    ~Result() override;

    bool IsValid() const override { return m_stored != nullptr; }
    int RowsAffected() const override { return m_rowsAffected; }
    int ColumnCount() const override { return m_columnCount; }
    bool Next() override;
    bool Get(unsigned column, Value* out) override;

private:
    st_mysql_res* m_stored;
    int m_rowsAffected;
    int m_columnCount = 0;
    const st_mysql_field* m_fields = nullptr;
    char** m_row = nullptr;
    const unsigned long* m_lengths = nullptr;
};

} // namespace sql

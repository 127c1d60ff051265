#pragma once
// The rows of an executed statement, read column by column.
namespace sql {

class Value;

class Result {
public:
    Result() = default;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    virtual ~Result();

    // The statement produced a result set.
    virtual bool IsValid() const = 0;
    // Rows changed by the statement that produced this result.
    virtual int RowsAffected() const = 0;
    virtual int ColumnCount() const = 0;
    // Advances to the next row; false when there is none.
    virtual bool Next() = 0;
    // Stores the column (0-based) of the current row in out; true when a
    // non-null value was stored. A NULL column leaves out null. With out
    // absent the MySQL results only tell whether the column is not NULL.
    virtual bool Get(unsigned column, Value* out) = 0;

    // The first column of the first row; null when there is no result set,
    // no column or no row, and with unique also when a second row follows.
    Value GetScalar(bool unique);
};

} // namespace sql

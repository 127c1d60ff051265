// Batches on MariaDB: every row of a batch in one execution, through the
// client library's column-wise array binding (STMT_ATTR_ARRAY_SIZE).
#include "base/errors/Exception.h"
#include "base/sql/MySqlConvert.h"
#include "base/sql/MySqlPreparedStmt.h"

#include <cstring>
#include <deque>
#include <mysql.h>

namespace sql {

using namespace mysqlconvert;

namespace {

// The buffers of one column over all rows. Connector/C reads fixed-size
// values from one array (element size by buffer type) and every other type
// (texts, blobs, decimals, dates and times) through an array of pointers.
struct Column {
    MYSQL_BIND bind{};
    std::vector<char> fixed;
    std::vector<const void*> pointers;
    std::vector<unsigned long> lengths;
    std::vector<char> indicators;
    std::deque<MYSQL_TIME> times; // no element moves as rows are added
    std::deque<QByteArray> texts; // converted texts, kept until the execution returns
};

template <class T>
void PutFixed(Column& column, std::size_t row, T value) {
    std::memcpy(column.fixed.data() + row * sizeof(T), &value, sizeof(T));
}

void PutBytes(Column& column, std::size_t row, const QByteArray& bytes) {
    column.pointers[row] = bytes.constData();
    column.lengths[row] = static_cast<unsigned long>(bytes.size());
}

// False for a NULL to send (an invalid date or time counts as NULL, as for
// a single execution).
bool PutTime(Column& column, std::size_t row, enum_mysql_timestamp_type kind, const QDate& date, const QTime& time) {
    if ((kind != MYSQL_TIMESTAMP_TIME && !date.isValid()) || (kind != MYSQL_TIMESTAMP_DATE && !time.isValid()))
        return false;
    MYSQL_TIME& out = column.times.emplace_back();
    out = MYSQL_TIME{};
    if (kind != MYSQL_TIMESTAMP_TIME) {
        out.year = static_cast<unsigned>(date.year());
        out.month = static_cast<unsigned>(date.month());
        out.day = static_cast<unsigned>(date.day());
    }
    if (kind != MYSQL_TIMESTAMP_DATE) {
        out.hour = static_cast<unsigned>(time.hour());
        out.minute = static_cast<unsigned>(time.minute());
        out.second = static_cast<unsigned>(time.second());
    }
    out.time_type = kind;
    column.pointers[row] = &out;
    return true;
}

// The buffer type and fixed element size (0: by pointer) for a value type.
bool BufferType(Value::Type type, enum_field_types* bufferType, std::size_t* fixedSize, bool* isUnsigned) {
    *isUnsigned = type == Value::UInt8 || type == Value::UInt16 || type == Value::UInt32;
    switch (type) {
    case Value::Int8:
    case Value::UInt8:
    case Value::Bool:
        *bufferType = MYSQL_TYPE_TINY;
        *fixedSize = 1;
        return true;
    case Value::Int16:
    case Value::UInt16:
        *bufferType = MYSQL_TYPE_SHORT;
        *fixedSize = 2;
        return true;
    case Value::Int32:
    case Value::UInt32:
        *bufferType = MYSQL_TYPE_LONG;
        *fixedSize = 4;
        return true;
    case Value::Float:
        *bufferType = MYSQL_TYPE_FLOAT;
        *fixedSize = 4;
        return true;
    case Value::Double:
        *bufferType = MYSQL_TYPE_DOUBLE;
        *fixedSize = 8;
        return true;
    case Value::Text:
        *bufferType = MYSQL_TYPE_STRING;
        break;
    case Value::Blob:
        *bufferType = MYSQL_TYPE_BLOB;
        break;
    case Value::Currency:
        *bufferType = MYSQL_TYPE_NEWDECIMAL;
        break;
    case Value::DateTime:
        *bufferType = MYSQL_TYPE_DATETIME;
        break;
    case Value::Date:
        *bufferType = MYSQL_TYPE_DATE;
        break;
    case Value::Time:
        *bufferType = MYSQL_TYPE_TIME;
        break;
    default:
        return false;
    }
    *fixedSize = 0;
    return true;
}

// The one type of parameter `index` over the rows, NULLs aside (Null when
// every row sends NULL); false when the values are of more than one type.
bool CommonColumnType(const std::vector<BatchRow>& rows, std::size_t index, Value::Type* type) {
    *type = Value::Null;
    for (const BatchRow& row : rows) {
        const Value::Type here = index < row.size() ? row[index].GetType() : Value::Null;
        if (here == Value::Null)
            continue;
        if (*type != Value::Null && here != *type)
            return false;
        *type = here;
    }
    return true;
}

// Binds the column's buffers for count rows of the type, every row NULL.
void BindColumnBuffers(Column& column, std::size_t count, Value::Type type) {
    column.indicators.assign(count, STMT_INDICATOR_NULL);
    MYSQL_BIND& bind = column.bind;
    bind.u.indicator = column.indicators.data();
    if (type == Value::Null) {
        // Every row NULL: any type will do.
        bind.buffer_type = MYSQL_TYPE_LONG;
        column.fixed.assign(count * 4, 0);
        bind.buffer = column.fixed.data();
        return;
    }
    enum_field_types bufferType;
    std::size_t fixedSize = 0;
    bool isUnsigned = false;
    if (!BufferType(type, &bufferType, &fixedSize, &isUnsigned))
        THROW_HR(E_INVALIDARG); // as a single execution refuses it
    bind.buffer_type = bufferType;
    bind.is_unsigned = isUnsigned;
    if (fixedSize > 0) {
        column.fixed.assign(count * fixedSize, 0);
        bind.buffer = column.fixed.data();
    } else {
        column.pointers.assign(count, nullptr);
        column.lengths.assign(count, 0);
        bind.buffer = column.pointers.data();
        bind.length = column.lengths.data();
    }
}

// Puts one row's value of the column's type into its buffers; false for a
// NULL to send.
inline bool PutColumnValue(Column& column, std::size_t r, Value::Type type, const Value& value) {
    switch (type) {
    case Value::Int8:
        PutFixed<std::int8_t>(column, r, value.GetInt8());
        return true;
    case Value::UInt8:
        PutFixed<std::uint8_t>(column, r, value.GetUInt8());
        return true;
    case Value::Bool:
        PutFixed<std::int8_t>(column, r, value.GetBool() ? 1 : 0);
        return true;
    case Value::Int16:
        PutFixed<std::int16_t>(column, r, value.GetInt16());
        return true;
    case Value::UInt16:
        PutFixed<std::uint16_t>(column, r, value.GetUInt16());
        return true;
    case Value::Int32:
        PutFixed<std::int32_t>(column, r, value.GetInt32());
        return true;
    case Value::UInt32:
        PutFixed<std::uint32_t>(column, r, value.GetUInt32());
        return true;
    case Value::Float:
        PutFixed<float>(column, r, value.GetFloat());
        return true;
    case Value::Double:
        PutFixed<double>(column, r, value.GetDouble());
        return true;
    case Value::Text: {
        const EncodedText& text = value.GetText();
        // Code page 0 is UTF-8 on this platform, so both go as they are.
        if (text.CodePage() == CP_UTF8 || text.CodePage() == CP_ACP)
            PutBytes(column, r, text.Bytes());
        else
            PutBytes(column, r, column.texts.emplace_back(text.ToCodePage(CP_UTF8)));
        return true;
    }
    case Value::Blob:
        PutBytes(column, r, value.GetBlob());
        return true;
    case Value::Currency:
        PutBytes(column, r, column.texts.emplace_back(CurrencyText(value.GetCurrency())));
        return true;
    case Value::DateTime:
        return PutTime(column, r, MYSQL_TIMESTAMP_DATETIME, value.GetDateTime().date(), value.GetDateTime().time());
    case Value::Date:
        return PutTime(column, r, MYSQL_TIMESTAMP_DATE, value.GetDate(), QTime());
    case Value::Time:
        return PutTime(column, r, MYSQL_TIMESTAMP_TIME, QDate(), value.GetTime());
    default:
        return true;
    }
}

// Fills the column from parameter `index` of every row; false when its
// values are not all of one type.
bool FillColumn(Column& column, const std::vector<BatchRow>& rows, std::size_t index) {
    Value::Type type;
    if (!CommonColumnType(rows, index, &type))
        return false;
    const std::size_t count = rows.size();
    BindColumnBuffers(column, count, type);
    if (type == Value::Null)
        return true;
    for (std::size_t r = 0; r < count; ++r) {
        if (index >= rows[r].size() || rows[r][index].IsNull())
            continue;
        if (PutColumnValue(column, r, type, rows[r][index]))
            column.indicators[r] = STMT_INDICATOR_NONE;
    }
    return true;
}

} // namespace

int MySql::PreparedStmt::ExecuteRows(const std::vector<BatchRow>& rows) {
    // Inside the batch's transaction: a lost session fails it, nothing runs again.
    ReadyOnSession();
    MYSQL_STMT* handle = m_impl->handle;
    std::size_t count = mysql_stmt_param_count(handle);
    if (m_impl->parameterCount > 0)
        count = std::max(count, static_cast<std::size_t>(m_impl->parameterCount));
    for (const BatchRow& row : rows) {
        if (row.size() > count)
            THROW_HR(E_INVALIDARG);
    }
    if (count == 0)
        return PreparedStmtBase::ExecuteRows(rows);

    std::vector<Column> columns(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!FillColumn(columns[i], rows, i))
            return PreparedStmtBase::ExecuteRows(rows);
    }
    std::vector<MYSQL_BIND> binds(count);
    for (std::size_t i = 0; i < count; ++i)
        binds[i] = columns[i].bind;

    // The array size stays with the statement: set it back for the single
    // executions that follow, whatever happens here.
    struct ArraySize {
        MYSQL_STMT* handle;
        explicit ArraySize(MYSQL_STMT* h, unsigned rows) : handle(h) {
            mysql_stmt_attr_set(handle, STMT_ATTR_ARRAY_SIZE, &rows);
        }
        ~ArraySize() {
            const unsigned none = 0;
            mysql_stmt_attr_set(handle, STMT_ATTR_ARRAY_SIZE, &none);
        }
    } arraySize(handle, static_cast<unsigned>(rows.size()));

    const auto fail = [handle]() {
        const MySql::Error error(static_cast<int>(mysql_stmt_errno(handle)), mysql_stmt_error(handle));
        mysql_stmt_reset(handle);
        throw error;
    };
    if (mysql_stmt_bind_param(handle, binds.data()) != 0)
        fail();
    // Earlier results of this statement are out of date from here on.
    ++m_impl->executions;
    if (mysql_stmt_execute(handle) != 0)
        fail();
    const int changed = static_cast<int>(mysql_stmt_affected_rows(handle));
    mysql_stmt_free_result(handle);
    return changed;
}

} // namespace sql

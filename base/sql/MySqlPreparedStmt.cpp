#include "base/sql/MySqlPreparedStmt.h"

#include "base/errors/Exception.h"
#include "base/sql/MySqlConvert.h"

#include <algorithm>
#include <cstring>
#include <errmsg.h>
#include <limits>
#include <mysql.h>

namespace sql {

using namespace mysqlconvert;

namespace {

constexpr int kErrorCommandsOutOfSync = 2014; // CR_COMMANDS_OUT_OF_SYNC
constexpr int kErrorDataTruncated = 2032;     // CR_DATA_TRUNCATED

[[noreturn]] void ThrowStatementError(MYSQL_STMT* handle) {
    MySql::ThrowError(static_cast<int>(mysql_stmt_errno(handle)), mysql_stmt_error(handle));
}

// Frees and resets the statement's result set before passing on an error,
// keeping the statement's own error text.
[[noreturn]] void ThrowStatementErrorAndReset(MYSQL_STMT* handle) {
    const int code = static_cast<int>(mysql_stmt_errno(handle));
    const std::string text = mysql_stmt_error(handle);
    mysql_stmt_free_result(handle);
    mysql_stmt_reset(handle);
    MySql::ThrowError(code, text.c_str());
}

// The parameter buffers of one execution. Everything a buffer points at
// lives here (or in the bindings) until the execution returns; the vectors
// are sized up front so that no pointer into them moves.
class ParameterBuffers {
public:
    explicit ParameterBuffers(std::size_t count) {
        m_binds.assign(count, MYSQL_BIND{});
        m_values.reserve(count);
        m_bytes.reserve(count);
        m_times.reserve(count);
        m_lengths.assign(count, 0);
        for (auto& bind : m_binds)
            bind.buffer_type = MYSQL_TYPE_NULL;
    }

    MYSQL_BIND* Data() { return m_binds.data(); }
    std::size_t Count() const { return m_binds.size(); }

    // Sets buffer i from the value. A value that must live beyond this call
    // (the current value of a reference) is kept here.
    void Set(std::size_t i, const Value& value, bool keep) {
        const Value& held = keep ? (m_values.push_back(value), m_values.back()) : value;
        MYSQL_BIND& bind = m_binds[i];
        void* scalar = const_cast<void*>(held.ScalarData());
        switch (held.GetType()) {
        case Value::Null:
            return;
        case Value::Int8:
        case Value::UInt8:
        case Value::Bool:
            // A bool is stored as one byte holding 0 or 1.
            Fixed(bind, MYSQL_TYPE_TINY, scalar, held.GetType() == Value::UInt8);
            return;
        case Value::Int16:
        case Value::UInt16:
            Fixed(bind, MYSQL_TYPE_SHORT, scalar, held.GetType() == Value::UInt16);
            return;
        case Value::Int32:
        case Value::UInt32:
            Fixed(bind, MYSQL_TYPE_LONG, scalar, held.GetType() == Value::UInt32);
            return;
        case Value::Float:
            Fixed(bind, MYSQL_TYPE_FLOAT, scalar, false);
            return;
        case Value::Double:
            Fixed(bind, MYSQL_TYPE_DOUBLE, scalar, false);
            return;
        case Value::Text: {
            const EncodedText& text = held.GetText();
            // Code page 0 is UTF-8 on this platform, so both go as they are.
            if (text.CodePage() == CP_UTF8 || text.CodePage() == CP_ACP)
                Bytes(i, MYSQL_TYPE_STRING, text.Bytes());
            else
                Bytes(i, MYSQL_TYPE_STRING, Keep(text.ToCodePage(CP_UTF8)));
            return;
        }
        case Value::DateTime: {
            const QDateTime& dateTime = held.GetDateTime();
            if (!dateTime.isValid())
                return;
            const QDate date = dateTime.date();
            const QTime time = dateTime.time();
            Time(bind, MYSQL_TYPE_DATETIME, MYSQL_TIMESTAMP_DATETIME, date.year(), date.month(), date.day(),
                 time.hour(), time.minute(), time.second());
            return;
        }
        case Value::Date: {
            const QDate& date = held.GetDate();
            if (!date.isValid())
                return;
            Time(bind, MYSQL_TYPE_DATE, MYSQL_TIMESTAMP_DATE, date.year(), date.month(), date.day(), 0, 0, 0);
            return;
        }
        case Value::Time: {
            const QTime& time = held.GetTime();
            if (!time.isValid())
                return;
            Time(bind, MYSQL_TYPE_TIME, MYSQL_TIMESTAMP_TIME, 0, 0, 0, time.hour(), time.minute(), time.second());
            return;
        }
        case Value::Currency:
            // Decimal text with a point whatever the user's locale: "12.5000".
            Bytes(i, MYSQL_TYPE_NEWDECIMAL, Keep(CurrencyText(held.GetCurrency())));
            return;
        case Value::Blob:
            Bytes(i, MYSQL_TYPE_BLOB, held.GetBlob());
            return;
        default:
            THROW_HR(E_INVALIDARG);
        }
    }

private:
    static void Fixed(MYSQL_BIND& bind, enum_field_types type, void* data, bool isUnsigned) {
        bind.buffer_type = type;
        bind.buffer = data;
        bind.is_unsigned = isUnsigned;
    }

    const QByteArray& Keep(const QByteArray& bytes) {
        m_bytes.push_back(bytes);
        return m_bytes.back();
    }

    void Bytes(std::size_t i, enum_field_types type, const QByteArray& bytes) {
        MYSQL_BIND& bind = m_binds[i];
        bind.buffer_type = type;
        bind.buffer = const_cast<char*>(bytes.constData());
        bind.buffer_length = static_cast<unsigned long>(bytes.size());
        m_lengths[i] = bind.buffer_length;
        bind.length = &m_lengths[i];
    }

    void Time(MYSQL_BIND& bind, enum_field_types type, enum_mysql_timestamp_type kind, int year, int month, int day,
              int hour, int minute, int second) {
        MYSQL_TIME time{};
        time.year = static_cast<unsigned>(year);
        time.month = static_cast<unsigned>(month);
        time.day = static_cast<unsigned>(day);
        time.hour = static_cast<unsigned>(hour);
        time.minute = static_cast<unsigned>(minute);
        time.second = static_cast<unsigned>(second);
        time.time_type = kind;
        m_times.push_back(time);
        bind.buffer_type = type;
        bind.buffer = &m_times.back();
        bind.buffer_length = sizeof(MYSQL_TIME);
    }

    std::vector<MYSQL_BIND> m_binds;
    std::vector<Value> m_values;
    std::vector<QByteArray> m_bytes;
    std::vector<MYSQL_TIME> m_times;
    std::vector<unsigned long> m_lengths;
};

} // namespace

namespace {

using ColumnRead = MySql::PreparedStmtImpl::Result::ColumnRead;

// How a fetched column becomes a value: by the column's type, its sign and
// character set, and the buffer type it was bound to.
ColumnRead ReadOf(const MYSQL_FIELD& field, enum_field_types bufferType) {
    if (bufferType == MYSQL_TYPE_NULL)
        return ColumnRead::Null;
    const bool isUnsigned = (field.flags & UNSIGNED_FLAG) != 0;
    switch (field.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return ColumnRead::Decimal;
    case MYSQL_TYPE_TINY:
        return isUnsigned ? ColumnRead::UInt8 : ColumnRead::Int8;
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? ColumnRead::UInt16 : ColumnRead::Int16;
    case MYSQL_TYPE_YEAR:
        return ColumnRead::Int16;
    case MYSQL_TYPE_LONG:
        return isUnsigned ? ColumnRead::UInt32 : ColumnRead::Int32;
    case MYSQL_TYPE_LONGLONG:
        return isUnsigned ? ColumnRead::UInt64 : ColumnRead::Int64;
    case MYSQL_TYPE_FLOAT:
        return ColumnRead::Float;
    case MYSQL_TYPE_DOUBLE:
        return ColumnRead::Double;
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME:
        return ColumnRead::DateTime;
    case MYSQL_TYPE_DATE:
        return ColumnRead::Date;
    case MYSQL_TYPE_TIME:
        return ColumnRead::Time;
    default:
        if (IsBytesType(field.type))
            return field.charsetnr == kBinaryCharset ? ColumnRead::Blob : ColumnRead::Text;
        return ColumnRead::Null;
    }
}

} // namespace

// The longest buffer a variable-length column gets; longer values (TEXT and
// BLOB columns declare up to 4 GB) are fetched whole when a row holds one.
constexpr std::size_t kColumnBufferLimit = 4096;

namespace {

// The buffer type a column of the field's type is fetched into, set on the
// bind; the buffer's size. A type with no agreed buffer type fails.
std::size_t SetColumnBufferType(const MYSQL_FIELD& field, MYSQL_BIND& bind) {
    const std::size_t variable = std::clamp<std::size_t>(field.length, 1, kColumnBufferLimit);
    bind.is_unsigned = (field.flags & UNSIGNED_FLAG) != 0;
    switch (field.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        bind.buffer_type = MYSQL_TYPE_NEWDECIMAL;
        return variable;
    case MYSQL_TYPE_TINY:
        bind.buffer_type = MYSQL_TYPE_TINY;
        return 1;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
        bind.buffer_type = MYSQL_TYPE_SHORT;
        return 2;
    case MYSQL_TYPE_LONG:
        bind.buffer_type = MYSQL_TYPE_LONG;
        return 4;
    case MYSQL_TYPE_LONGLONG:
        // Fetched whole and saturated when read: no value is cut.
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        return 8;
    case MYSQL_TYPE_FLOAT:
        bind.buffer_type = MYSQL_TYPE_FLOAT;
        return 4;
    case MYSQL_TYPE_DOUBLE:
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        return 8;
    case MYSQL_TYPE_NULL:
        bind.buffer_type = MYSQL_TYPE_NULL;
        return 0;
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
        // Each into a buffer of its own type, so that nothing is converted.
        bind.buffer_type = field.type;
        return sizeof(MYSQL_TIME);
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        bind.buffer_type = MYSQL_TYPE_BLOB;
        return variable;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
        bind.buffer_type = MYSQL_TYPE_STRING;
        return variable;
    default:
        // MEDIUMINT among them: no prepared buffer type is agreed for it.
        THROW_HR(E_FAIL);
    }
}

} // namespace

void MySql::Stream::Settle(const PreparedStmtImpl* executing) {
    PreparedStmtImpl::Result* open = m_open;
    if (!open)
        return;
    m_open = nullptr;
    if (open->Statement() == executing)
        open->Discard();
    else
        open->ReadRest();
}

MySql::PreparedStmtImpl::PreparedStmtImpl(quint64 connectionId, MYSQL_STMT* handle, int parameterCount, QByteArray sql,
                                          std::shared_ptr<Stream> stream)
    : connectionId(connectionId), handle(handle), parameterCount(parameterCount), sql(std::move(sql)),
      stream(std::move(stream)) {}

MySql::PreparedStmtImpl::~PreparedStmtImpl() {
    mysql_stmt_close(handle);
}

MySql::PreparedStmt::PreparedStmt(std::shared_ptr<PreparedStmtImpl> impl) : m_impl(std::move(impl)) {}

bool MySql::PreparedStmt::IsPrepared() const {
    return m_impl->handle->state != MYSQL_STMT_INITTED;
}

MySql& MySql::PreparedStmt::ReadyOnSession() {
    MySql* connection = m_impl->stream->Connection();
    if (!connection)
        MySql::ThrowError(CR_SERVER_GONE_ERROR, "Not connected to the database");
    m_impl->stream->Settle(m_impl.get());
    connection->ReadySession();
    if (m_impl->connectionId != connection->ConnectionId())
        m_impl = connection->PrepareOnSession(m_impl->sql, m_impl->parameterCount);
    return *connection;
}

std::unique_ptr<sql::Result> MySql::PreparedStmt::Execute() {
    for (int attempt = 0;; ++attempt) {
        MySql& connection = ReadyOnSession();
        try {
            return ExecuteOnce();
        } catch (const MySql::Error& e) {
            if (!connection.MayRunAgain(e.Code(), attempt))
                throw;
        }
    }
}

std::unique_ptr<sql::Result> MySql::PreparedStmt::ExecuteOnce() {
    MYSQL_STMT* handle = m_impl->handle;
    // Never fewer buffers than the statement has markers: the client library
    // reads one for each of them.
    std::size_t count = mysql_stmt_param_count(handle);
    if (m_impl->parameterCount > 0)
        count = std::max(count, static_cast<std::size_t>(m_impl->parameterCount));
    if (!Bindings().empty())
        count = std::max(count, static_cast<std::size_t>(Bindings().rbegin()->first) + 1);

    ParameterBuffers buffers(count);
    for (const auto& [index, binding] : Bindings()) {
        if (index < 0)
            continue;
        if (binding.kind == Binding::ByValue)
            buffers.Set(static_cast<std::size_t>(index), binding.value, false);
        else
            buffers.Set(static_cast<std::size_t>(index), binding.reference.Read(), true);
    }
    if (buffers.Count() > 0 && mysql_stmt_bind_param(handle, buffers.Data()) != 0)
        ThrowStatementError(handle);

    // From here on, earlier results of this statement are out of date.
    ++m_impl->executions;
    if (mysql_stmt_execute(handle) != 0)
        ThrowStatementErrorAndReset(handle);
    const int rowsAffected = static_cast<int>(mysql_stmt_affected_rows(handle));
    // The rows are not stored: the result fetches them as they are read.
    return std::make_unique<PreparedStmtImpl::Result>(m_impl, rowsAffected);
}

MySql::PreparedStmtImpl::Result::Result(std::shared_ptr<PreparedStmtImpl> impl, int rowsAffected)
    : m_impl(std::move(impl)), m_rowsAffected(rowsAffected), m_execution(m_impl->executions) {
    try {
        BindColumns();
    } catch (...) {
        mysql_stmt_free_result(m_impl->handle);
        mysql_stmt_reset(m_impl->handle);
        throw;
    }
    m_fetching = m_columnCount > 0;
    if (m_fetching)
        m_impl->stream->Opened(this);
}

MySql::PreparedStmtImpl::Result::~Result() {
    m_impl->stream->Closed(this);
    // Freeing the result drops the rows not read yet and readies the
    // statement for its next execution. A result outlived by a later
    // execution must not free that one's rows.
    if (m_execution == m_impl->executions)
        mysql_stmt_free_result(m_impl->handle);
}

void MySql::PreparedStmtImpl::Result::Discard() {
    if (m_fetching)
        mysql_stmt_free_result(m_impl->handle);
    m_fetching = false;
    m_onRow = false;
}

void MySql::PreparedStmtImpl::Result::ReadRest() {
    if (m_settled)
        return;
    const bool onRow = m_onRow;
    std::vector<std::vector<Value>> rows;
    const auto snapshot = [this, &rows]() {
        std::vector<Value>& row = rows.emplace_back();
        row.resize(std::size_t(m_columnCount));
        for (int i = 0; i < m_columnCount; ++i)
            ReadColumn(unsigned(i), row[std::size_t(i)]);
    };
    if (m_onRow)
        snapshot();
    while (m_fetching && FetchRow())
        snapshot();
    m_rows = std::move(rows);
    m_rowIndex = onRow ? 0 : -1;
    m_settled = true;
}

void MySql::PreparedStmtImpl::Result::BindColumns() {
    MYSQL_STMT* handle = m_impl->handle;
    MYSQL_RES* metadata = mysql_stmt_result_metadata(handle);
    if (!metadata)
        return;
    while (const MYSQL_FIELD* field = mysql_fetch_field(metadata))
        m_fields.push_back(*field);
    // The copies point at names kept by the metadata; only types, flags,
    // lengths and character sets are used after this.
    mysql_free_result(metadata);
    for (auto& field : m_fields) {
        field.name = field.org_name = field.table = field.org_table = field.db = field.catalog = field.def = nullptr;
    }

    const std::size_t count = m_fields.size();
    m_columnCount = static_cast<int>(count);
    m_binds.assign(count, MYSQL_BIND{});
    m_lengths.assign(count, 0);
    m_isNull.assign(count, 0);
    m_error.assign(count, 0);
    m_long.assign(count, QByteArray());
    m_isLong.assign(count, 0);

    // First the buffer type and size of every column, then one block of
    // storage for all of them.
    std::vector<std::size_t> offsets(count);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        MYSQL_BIND& bind = m_binds[i];
        const std::size_t size = SetColumnBufferType(m_fields[i], bind);
        bind.buffer_length = static_cast<unsigned long>(size);
        // Keep every buffer aligned for the MYSQL_TIME and 8-byte numbers.
        offsets[i] = total;
        total += (size + 7) & ~std::size_t(7);
    }
    m_storage.assign(total == 0 ? 1 : total, 0);
    m_readers.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        MYSQL_BIND& bind = m_binds[i];
        if (bind.buffer_type != MYSQL_TYPE_NULL)
            bind.buffer = m_storage.data() + offsets[i];
        bind.length = &m_lengths[i];
        bind.is_null = reinterpret_cast<my_bool*>(&m_isNull[i]);
        bind.error = reinterpret_cast<my_bool*>(&m_error[i]);
        m_readers[i] = {ReadOf(m_fields[i], bind.buffer_type), static_cast<const char*>(bind.buffer)};
    }
    if (count > 0 && mysql_stmt_bind_result(handle, m_binds.data()) != 0)
        ThrowStatementError(handle);
}

bool MySql::PreparedStmtImpl::Result::Next() {
    if (m_columnCount == 0)
        return false;
    if (m_settled) {
        if (m_rowIndex < std::ptrdiff_t(m_rows.size()))
            ++m_rowIndex;
        return m_rowIndex < std::ptrdiff_t(m_rows.size());
    }
    if (m_execution != m_impl->executions) {
        MySql::ThrowError(kErrorCommandsOutOfSync, "The statement was executed again while its result was read",
                          ("Statement \"" + m_impl->sql.toStdString() + "\" ").c_str());
    }
    return m_fetching && FetchRow();
}

// The next row from the connection; false at the end, when the connection
// is free again.
bool MySql::PreparedStmtImpl::Result::FetchRow() {
    MYSQL_STMT* handle = m_impl->handle;
    if (m_anyLong) {
        std::fill(m_isLong.begin(), m_isLong.end(), 0);
        m_anyLong = false;
    }
    m_onRow = false;
    const int rc = mysql_stmt_fetch(handle);
    if (rc == MYSQL_NO_DATA) {
        m_fetching = false;
        m_impl->stream->Closed(this);
        return false;
    }
    if (rc == MYSQL_DATA_TRUNCATED) {
        // Longer values than their buffers: fetch each whole on its own.
        std::string columns;
        for (std::size_t i = 0; i < m_error.size(); ++i) {
            if (!m_error[i])
                continue;
            MYSQL_BIND whole = m_binds[i];
            const bool variable = whole.buffer_type == MYSQL_TYPE_STRING || whole.buffer_type == MYSQL_TYPE_BLOB ||
                                  whole.buffer_type == MYSQL_TYPE_NEWDECIMAL;
            if (variable && m_lengths[i] <= unsigned(std::numeric_limits<int>::max())) {
                m_long[i].resize(int(m_lengths[i]));
                whole.buffer = m_long[i].data();
                whole.buffer_length = m_lengths[i];
                if (mysql_stmt_fetch_column(handle, &whole, unsigned(i), 0) == 0) {
                    m_isLong[i] = 1;
                    m_anyLong = true;
                    continue;
                }
            }
            columns += (columns.empty() ? "" : ", ") + std::to_string(i);
        }
        if (!columns.empty()) {
            MySql::ThrowError(kErrorDataTruncated, ("Data truncated in column " + columns).c_str(),
                              ("Statement \"" + m_impl->sql.toStdString() + "\" ").c_str());
        }
    } else if (rc != 0) {
        ThrowStatementError(handle);
    }
    m_onRow = true;
    return true;
}

bool MySql::PreparedStmtImpl::Result::Get(unsigned column, Value* out) {
    if (column >= unsigned(m_columnCount))
        THROW_HR(E_INVALIDARG);
    if (m_settled) {
        const bool onRow = m_rowIndex >= 0 && m_rowIndex < std::ptrdiff_t(m_rows.size());
        const Value value = onRow ? m_rows[std::size_t(m_rowIndex)][column] : Value();
        if (out)
            *out = value;
        return !value.IsNull();
    }
    if (!out)
        return m_readers[column].read != ColumnRead::Null && !m_isNull[column];
    ReadColumn(column, *out);
    return out->GetType() != Value::Null;
}

// Writes the value of the column in the present fetched row into out.
void MySql::PreparedStmtImpl::Result::ReadColumn(unsigned column, Value& out) const {
    const ColumnReader& reader = m_readers[column];
    if (m_isNull[column]) {
        out.SetNull();
        return;
    }
    const char* data = m_isLong[column] ? m_long[column].constData() : reader.buffer;
    switch (reader.read) {
    case ColumnRead::Null:
        out.SetNull();
        return;
    case ColumnRead::Decimal:
        out.SetDecimal(ToDecimal(ParseNumber(data, m_lengths[column])));
        return;
    case ColumnRead::Int8:
        out.SetInt16(*reinterpret_cast<const std::int8_t*>(data));
        return;
    case ColumnRead::UInt8:
        out.SetInt16(*reinterpret_cast<const std::uint8_t*>(data));
        return;
    case ColumnRead::Int16:
        out.SetInt16(*reinterpret_cast<const std::int16_t*>(data));
        return;
    case ColumnRead::UInt16:
        out.SetUInt16(*reinterpret_cast<const std::uint16_t*>(data));
        return;
    case ColumnRead::Int32:
        out.SetInt32(*reinterpret_cast<const std::int32_t*>(data));
        return;
    case ColumnRead::UInt32:
        out.SetUInt32(*reinterpret_cast<const std::uint32_t*>(data));
        return;
    case ColumnRead::Int64:
        SetIntegerValue(out, MYSQL_TYPE_LONGLONG, false, *reinterpret_cast<const std::int64_t*>(data));
        return;
    case ColumnRead::UInt64: {
        const std::uint64_t raw = *reinterpret_cast<const std::uint64_t*>(data);
        SetIntegerValue(out, MYSQL_TYPE_LONGLONG, true,
                        raw > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                                ? std::numeric_limits<std::int64_t>::max()
                                : std::int64_t(raw));
        return;
    }
    case ColumnRead::Float:
        out.SetFloat(*reinterpret_cast<const float*>(data));
        return;
    case ColumnRead::Double:
        out.SetDouble(*reinterpret_cast<const double*>(data));
        return;
    case ColumnRead::DateTime: {
        const auto* time = reinterpret_cast<const MYSQL_TIME*>(data);
        const QDate date(int(time->year), int(time->month), int(time->day));
        // A zero date ("0000-00-00 00:00:00") is no date-time at all.
        out.SetDateTime(
                date.isValid()
                        ? QDateTime(date, QTime(int(time->hour), int(time->minute), int(time->second), 0), Qt::UTC)
                        : QDateTime());
        return;
    }
    case ColumnRead::Date: {
        const auto* time = reinterpret_cast<const MYSQL_TIME*>(data);
        out.SetDate(QDate(int(time->year), int(time->month), int(time->day)));
        return;
    }
    case ColumnRead::Time: {
        const auto* time = reinterpret_cast<const MYSQL_TIME*>(data);
        out.SetTime(QTime(int(time->hour), int(time->minute), int(time->second), 0));
        return;
    }
    case ColumnRead::Text:
        out.SetText(CP_UTF8, data, static_cast<int>(m_lengths[column]));
        return;
    case ColumnRead::Blob:
        out.SetBlob(data, static_cast<int>(m_lengths[column]));
        return;
    }
    out.SetNull();
}

} // namespace sql

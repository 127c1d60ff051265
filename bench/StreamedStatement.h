#pragma once
// A lower bound of reading a query's rows: the statement prepared once on the
// raw Connector/C API and streamed (mysql_stmt_execute, mysql_stmt_fetch)
// into buffers bound by each column's type, building nothing.
#include <QByteArray>

#include <mysql.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

class StreamedStatement {
public:
    StreamedStatement(MYSQL* handle, const QByteArray& text) : m_statement(mysql_stmt_init(handle)) {
        if (mysql_stmt_prepare(m_statement, text.constData(), text.size()) != 0)
            throw std::runtime_error(mysql_stmt_error(m_statement));
        MYSQL_RES* metadata = mysql_stmt_result_metadata(m_statement);
        const unsigned count = mysql_num_fields(metadata);
        m_binds.assign(count, MYSQL_BIND{});
        m_buffers.resize(count);
        m_lengths.assign(count, 0);
        m_nulls.assign(count, 0);
        m_errors.assign(count, 0);
        for (unsigned i = 0; i < count; ++i) {
            const MYSQL_FIELD* field = mysql_fetch_field_direct(metadata, i);
            MYSQL_BIND& bind = m_binds[i];
            switch (field->type) {
            case MYSQL_TYPE_TINY:
            case MYSQL_TYPE_SHORT:
            case MYSQL_TYPE_LONG:
            case MYSQL_TYPE_LONGLONG:
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                m_buffers[i].resize(8);
                break;
            case MYSQL_TYPE_FLOAT:
            case MYSQL_TYPE_DOUBLE:
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                m_buffers[i].resize(8);
                break;
            case MYSQL_TYPE_DATE:
            case MYSQL_TYPE_DATETIME:
            case MYSQL_TYPE_TIMESTAMP:
                bind.buffer_type = field->type;
                m_buffers[i].resize(sizeof(MYSQL_TIME));
                break;
            default:
                bind.buffer_type = MYSQL_TYPE_STRING;
                m_buffers[i].resize(std::clamp<unsigned long>(field->length, 1, 4096));
                break;
            }
            bind.buffer = m_buffers[i].data();
            bind.buffer_length = static_cast<unsigned long>(m_buffers[i].size());
            bind.length = &m_lengths[i];
            bind.is_null = &m_nulls[i];
            bind.error = &m_errors[i];
        }
        mysql_free_result(metadata);
        if (mysql_stmt_bind_result(m_statement, m_binds.data()) != 0)
            throw std::runtime_error(mysql_stmt_error(m_statement));
    }
    ~StreamedStatement() { mysql_stmt_close(m_statement); }
    StreamedStatement(const StreamedStatement&) = delete;
    StreamedStatement& operator=(const StreamedStatement&) = delete;

    int Columns() const { return static_cast<int>(m_binds.size()); }

    // Every row read; the number of rows.
    long Stream() {
        if (mysql_stmt_execute(m_statement) != 0)
            throw std::runtime_error(mysql_stmt_error(m_statement));
        long rows = 0;
        int status;
        while ((status = mysql_stmt_fetch(m_statement)) == 0 || status == MYSQL_DATA_TRUNCATED)
            ++rows;
        if (status != MYSQL_NO_DATA)
            throw std::runtime_error(mysql_stmt_error(m_statement));
        return rows;
    }

private:
    MYSQL_STMT* m_statement;
    std::vector<MYSQL_BIND> m_binds;
    std::vector<std::vector<char>> m_buffers;
    std::vector<unsigned long> m_lengths;
    std::vector<my_bool> m_nulls;
    std::vector<my_bool> m_errors;
};

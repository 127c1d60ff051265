#include "base/sql/MultiRowInsert.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

#include <algorithm>

namespace sql {

namespace {

// innodb_autoinc_lock_mode "interleaved": the rows of one multi-row INSERT
// may get ids with gaps between them.
constexpr int kInterleavedLockMode = 2;

} // namespace

MultiRowInsert::MultiRowInsert(QByteArray head, QByteArray row, QByteArray tail, Preparer prepare)
    : m_head(std::move(head)), m_row(std::move(row)), m_tail(std::move(tail)), m_prepare(std::move(prepare)) {}

MultiRowInsert::~MultiRowInsert() = default;

std::vector<qint64> MultiRowInsert::Insert(Server& connection, const std::vector<BatchRow>& rows) {
    std::vector<qint64> firstIds;
    for (std::size_t first = 0; first < rows.size(); first += kRowsPerStatement) {
        const int count = static_cast<int>(std::min<std::size_t>(kRowsPerStatement, rows.size() - first));
        const bool selects = m_row.startsWith("SELECT ");
        std::shared_ptr<PreparedStmt>& statement = m_prepared[count];
        if (m_prepare || !statement || !connection.Owns(statement.get())) {
            QByteArray sql = m_head;
            const QByteArray separator = selects ? " UNION ALL " : ",";
            for (int i = 0; i < count; ++i)
                sql += (i ? separator : QByteArray()) + m_row;
            sql += m_tail;
            statement = m_prepare ? m_prepare(sql) : std::shared_ptr<PreparedStmt>(connection.Prepare(sql));
        }
        int index = 0;
        for (std::size_t row = first; row < first + std::size_t(count); ++row) {
            for (const Value& value : rows[row])
                statement->BindValue(index++, value, !value.IsNull());
            if (selects)
                statement->BindValue(index++, Value(static_cast<int>(row - first)));
        }
        statement->Execute();
        firstIds.push_back(connection.LastInsertId());
    }
    return firstIds;
}

int ConsecutiveIdStep(Server& connection) {
    if (connection.IsSqlite())
        return 0;
    auto settings = connection.Execute("SELECT @@innodb_autoinc_lock_mode,@@auto_increment_increment");
    Value mode, step;
    if (!settings->Next() || !settings->Get(0, &mode) || !settings->Get(1, &step) ||
        mode.ToInt() == kInterleavedLockMode)
        return 0;
    return std::max(1, step.ToInt());
}

} // namespace sql

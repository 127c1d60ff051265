/*
 * Hands out prepared statements by SQL text and keeps at most kMaxStatements of them. Prepare
 * looks up the text as written; a hit that the connection still owns is stamped with the current
 * tick and returned. Otherwise it expands the placeholders, evicts an entry if the map is full,
 * then prepares and stores. An evicted or purged statement lives on while a caller still holds its
 * shared pointer.
 */
#include "document/sql/StatementCache.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Server.h"

#include <QElapsedTimer>

namespace {

// The clock starts at the first call, and the cast keeps the low 32 bits of the elapsed
// milliseconds, which is where the wrap comes from.
quint32 SystemTicks() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<quint32>(clock.elapsed());
}

} // namespace

StatementCache::StatementCache(std::shared_ptr<sql::Server> connection, TickSource ticks)
    : m_connection(std::move(connection)), m_ticks(ticks ? std::move(ticks) : TickSource(SystemTicks)) {}

StatementCache::~StatementCache() = default;

QByteArray StatementCache::ExpandPlaceholders(const QByteArray& sql) {
    QByteArray text = sql;
    // For "IN (?:3)" the digits "3" give three marks and two commas, 3*2-1 = 5 bytes, so the text
    // becomes "IN (?,?,?)".
    for (int at = text.indexOf("?:"); at >= 0; at = text.indexOf("?:")) {
        int end = at + 2;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        const QByteArray digits = text.mid(at + 2, end - at - 2);
        // A count too large for an int is refused rather than wrapped.
        bool ok = true;
        const int count = digits.isEmpty() ? 0 : digits.toInt(&ok);
        QByteArray marks;
        if (ok && count > 0) {
            marks.reserve(count * 2 - 1);
            marks.append('?');
            for (int i = 1; i < count; ++i)
                marks.append(",?");
        }
        text.replace(at, end - at, marks);
    }
    return text;
}

std::shared_ptr<sql::PreparedStmt> StatementCache::Prepare(const QByteArray& sql, int expectedParameters) {
    const quint32 now = m_ticks();
    auto found = m_entries.find(sql);
    if (found != m_entries.end()) {
        if (m_connection->Owns(found->second.statement.get())) {
            found->second.lastUse = now;
            return found->second.statement;
        }
        // The connection was re-made: none of the older statements can run.
        PurgeForeignStatements();
    }

    const QByteArray expanded = ExpandPlaceholders(sql);
    // Making room first keeps the map within its limit after the insert below; if the prepare then
    // throws, the evicted entry is gone all the same.
    if (m_entries.size() >= static_cast<size_t>(kMaxStatements))
        EvictOne(now);
    std::shared_ptr<sql::PreparedStmt> statement(m_connection->Prepare(expanded, expectedParameters));
    m_entries[sql] = Entry{statement, now};
    return statement;
}

void StatementCache::PurgeForeignStatements() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (m_connection->Owns(it->second.statement.get()))
            ++it;
        else
            it = m_entries.erase(it);
    }
}

// Needs a non-empty map, which Prepare ensures by calling it only at the limit. With now=100 and
// last uses 40, 70 and 100, the entry of 40 goes.
void StatementCache::EvictOne(quint32 now) {
    // The least recently used entry; when every entry was used in this very
    // tick, the first by text.
    auto victim = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.lastUse < now && (victim == m_entries.end() || it->second.lastUse < victim->second.lastUse))
            victim = it;
    }
    if (victim == m_entries.end())
        victim = m_entries.begin();
    m_entries.erase(victim);
}

QString StatementCache::GetLastInsertIdText() const {
    const qint64 id = m_connection->LastInsertId();
    return id == 0 ? QString() : QString::number(id);
}

#pragma once
// The job back-end's cache of prepared statements, keyed by SQL text as the
// caller wrote it. "?:N" in a text stands for N comma-separated "?" (for IN
// lists of a given length); the expansion is prepared, the original text is
// the key.
//
// A statement from the cache is shared: the next Prepare of the same text
// returns the same object, so bind and execute it completely before any code
// that may prepare the same text runs.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

namespace sql {
class PreparedStmt;
class Server;
} // namespace sql

class StatementCache {
public:
    // Millisecond tick counter; wraps after about 49.7 days.
    using TickSource = std::function<quint32()>;

    static constexpr int kMaxStatements = 64;

    explicit StatementCache(std::shared_ptr<sql::Server> connection, TickSource ticks = TickSource());
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The cached statement of the text, prepared on first use. Statements that
    // the connection no longer owns (it was re-made since) are all dropped at
    // the first hit on one of them and prepared again. Throws what the
    // connection's prepare throws; then the text stays uncached.
    std::shared_ptr<sql::PreparedStmt> Prepare(const QByteArray& sql, int expectedParameters = -1);

    // The connection's last insert id as decimal text; empty when it is 0.
    QString GetLastInsertIdText() const;

    sql::Server& Connection() const { return *m_connection; }
    const std::shared_ptr<sql::Server>& SharedConnection() const { return m_connection; }

    int Count() const { return static_cast<int>(m_entries.size()); }
    bool Contains(const QByteArray& sql) const { return m_entries.count(sql) != 0; }

    // "?:N" replaced by N comma-separated "?" ("?:0" and a bare "?:" vanish).
    static QByteArray ExpandPlaceholders(const QByteArray& sql);

private:
    struct Entry {
        std::shared_ptr<sql::PreparedStmt> statement;
        quint32 lastUse = 0;
    };

    void PurgeForeignStatements();
    void EvictOne(quint32 now);

    std::shared_ptr<sql::Server> m_connection;
    TickSource m_ticks;
    // Ordered by the bytes of the text.
    std::map<QByteArray, Entry> m_entries;
};

/*
 * Builds and runs the small SQL statements that the entity stores have in common, prepared through
 * the statement cache. The look-ups by label and by group follow one path: test the relation,
 * query on a miss, read the ids, mark the key loaded, add the ids, then answer from the relation.
 * WriteLabel and the folder link functions work on the database alone, so cached relations must be
 * updated by their callers.
 */
#include "document/sql/StoreSql.h"

#include "base/sql/Transaction.h"
#include "document/sql/KeyRelations.h"
#include "document/sql/StatementCache.h"

namespace storesql {

// The text a\b_ becomes a\\b_% here: the doubled backslash matches one, while the underscore still
// matches any single character.
QString LikePrefixPattern(QString text) {
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return text + QLatin1Char('%');
}

// The text 50%_a! becomes 50!%!_a!!%, where only the last % is a wildcard. The statement must name
// the escape character, or the added marks would be matched as plain text.
QString LiteralPrefixPattern(const QString& text) {
    QString pattern;
    pattern.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char(kLikeEscape))
            pattern += QLatin1Char(kLikeEscape);
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

void BindId(sql::PreparedStmt& statement, int index, const QString& id) {
    statement.BindValue(index, sql::Value::FromText(id));
}

void BindId(sql::PreparedStmt& statement, int index, int id) {
    statement.BindValue(index, sql::Value(static_cast<unsigned>(id)), id != 0);
}

void BindAll(sql::PreparedStmt& statement, std::initializer_list<sql::Value> values) {
    int index = 0;
    for (const sql::Value& value : values)
        statement.BindValue(index++, value);
}

QStringList ReadIds(sql::Result& result) {
    QStringList ids;
    sql::Value value;
    while (result.Next()) {
        if (result.Get(0, &value))
            ids.append(value.ToString());
    }
    return ids;
}

QString ReadFirstText(sql::Result& result) {
    sql::Value value;
    if (result.Next() && result.Get(0, &value))
        return value.ToString();
    return QString();
}

IdList ToIdList(const ObjectIdSet& ids) {
    IdList list;
    list.reserve(static_cast<int>(ids.size()));
    for (const QString& id : ids)
        list.append(id);
    return list;
}

IdList FindByLabel(StatementCache& statements, const QByteArray& query, int jobId, LabelIndex& index,
                   const QString& label) {
    if (label.isEmpty())
        return IdList();
    if (!index.ContainsLabel(label)) {
        auto statement = statements.Prepare(query);
        BindAll(*statement, {sql::Value(jobId), Text(label)});
        // The ids are read before the index is touched: if the query throws, the label stays
        // unloaded and the next call asks again.
        const QStringList ids = ReadIds(*statement->Execute());
        // Needed for a label without rows: with no entry, each later call would repeat the query.
        index.MarkLoadedEmpty(label);
        for (const QString& id : ids)
            index.Add(label, id);
    }
    return ToIdList(index.Get(label));
}

void WriteLabel(StatementCache& statements, const QByteArray& table, const QByteArray& keyColumn,
                const sql::Value& record, const QString& label) {
    // The old label goes only when the new one is stored.
    sql::Transaction transaction(statements.Connection());
    auto remove = statements.Prepare("DELETE FROM " + table + " WHERE " + keyColumn + "=?");
    remove->BindValue(0, record);
    remove->Execute();
    if (!label.isEmpty()) {
        auto insert = statements.Prepare("INSERT INTO " + table + " (" + keyColumn + ",Label) VALUES (?,?)");
        BindAll(*insert, {record, Text(label)});
        insert->Execute();
    }
    // Commits only after both steps, so an exception from the insert leaves before this line.
    transaction.Commit();
}

IdList GetGroupMembers(StatementCache& statements, const GroupedTable& table, int jobId, const QString& groupId,
                       KeyRelation& members, KeyAssignment& groupOf) {
    if (!members.Has(groupId)) {
        const QByteArray select =
                "SELECT " + table.IdColumn + " FROM " + table.Table + " WHERE JobID=? AND " + table.GroupColumn;
        std::shared_ptr<sql::PreparedStmt> statement;
        // In SQL a comparison with NULL is never true, so "=?" bound to NULL would find no rows;
        // records without a group need IS NULL.
        if (groupId.isEmpty()) {
            statement = statements.Prepare(select + " IS NULL");
            BindAll(*statement, {sql::Value(jobId)});
        } else {
            statement = statements.Prepare(select + "=?");
            BindAll(*statement, {sql::Value(jobId), IdOrNull(groupId)});
        }
        const QStringList ids = ReadIds(*statement->Execute());
        members.MarkLoadedEmpty(groupId);
        for (const QString& id : ids) {
            // One query fills both relations. For group 12 with rows 3 and 5, members maps 12 to
            // {3, 5}, and groupOf maps 3 to 12 and 5 to 12.
            members.Link(groupId, id);
            groupOf.Assign(id, groupId);
        }
    }
    return ToIdList(members.Get(groupId));
}

void InsertFolderLink(StatementCache& statements, const FolderLinkTable& links, const sql::Value& owner,
                      const sql::Value& folder) {
    // IGNORE turns a duplicate key into a skipped row, so repeating a link raises no error.
    auto insert = statements.Prepare(QByteArray("INSERT IGNORE INTO ") + links.table + " (" + links.ownerColumn +
                                     ",FolderID,Type) VALUES (?,?,?)");
    BindAll(*insert, {owner, folder, LinkTypeValue(FolderLinkType::Link)});
    insert->Execute();
}

void DeleteFolderLink(StatementCache& statements, const FolderLinkTable& links, const sql::Value& owner,
                      const sql::Value& folder) {
    // The bound type is 0, so older link rows with a higher Type go too, while relationship rows
    // with -1 stay.
    auto remove = statements.Prepare(QByteArray("DELETE FROM ") + links.table + " WHERE " + links.ownerColumn +
                                     "=? AND FolderID=? AND Type>=?");
    BindAll(*remove, {owner, folder, LinkTypeValue(FolderLinkType::Link)});
    remove->Execute();
}

// Queries on each call and keeps nothing; without ORDER BY the folders come in no promised order.
IdList ReadLinkedFolders(StatementCache& statements, const FolderLinkTable& links, const sql::Value& owner) {
    auto select = statements.Prepare(QByteArray("SELECT FolderID FROM ") + links.table + " WHERE " + links.ownerColumn +
                                     "=? AND Type>=?");
    BindAll(*select, {owner, LinkTypeValue(FolderLinkType::Link)});
    return ReadIds(*select->Execute());
}

} // namespace storesql

#pragma once
// Small helpers the entity stores share: binding ids and texts, reading id
// columns, and finding records by label or by group.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/model/StoreTypes.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

class KeyAssignment;
class KeyRelation;
class LabelIndex;
class StatementCache;

namespace storesql {

// An id as text, NULL for the empty id.
inline sql::Value IdOrNull(const QString& id) {
    return sql::Value::FromTextOrNull(id);
}
// A text, NULL for the empty text (optional text columns).
inline sql::Value TextOrNull(const QString& text) {
    return sql::Value::FromTextOrNull(text);
}
// A number, NULL for 0 (optional numeric columns).
inline sql::Value IntOrNull(int value) {
    return value == 0 ? sql::Value() : sql::Value(value);
}
// Bytes as a BLOB, NULL when there are none.
inline sql::Value BlobOrNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? sql::Value() : sql::Value::FromBlob(bytes);
}
// A SMALLINT column's value.
inline sql::Value Short(int value) {
    return sql::Value(static_cast<short>(value));
}
// A flag column: 1 or 0.
inline sql::Value Flag(bool on) {
    return Short(on ? 1 : 0);
}
// An id as text (the empty id as an empty text).
void BindId(sql::PreparedStmt& statement, int index, const QString& id);
// A numeric id column (a season, workspace, account, job ...): NULL for 0.
void BindId(sql::PreparedStmt& statement, int index, int id);

// A text, the empty text for a null one (NOT NULL text columns).
inline sql::Value Text(const QString& text) {
    return sql::Value::FromText(text.isNull() ? QStringLiteral("") : text);
}

// A prefix pattern of LIKE: a backslash stands for itself, "%" and "_" stay
// wildcards.
QString LikePrefixPattern(QString text);

// The escape character of LiteralPrefixPattern, to be named in the statement
// ("LIKE ? ESCAPE '!'"): a character that no server setting (such as
// NO_BACKSLASH_ESCAPES) reads differently inside a quoted literal.
inline constexpr char kLikeEscape = '!';
// A prefix pattern of LIKE in which every character of the text matches only
// itself ("%", "_", "\" and the escape character included); for text an
// outsider typed, so that it cannot widen the match.
QString LiteralPrefixPattern(const QString& text);

// One value binds with the statement's own BindValue (a null Value binds as
// NULL, an empty text stays a text); an id with BindId.
// Binds the values in order from parameter 0, each as BindValue does.
void BindAll(sql::PreparedStmt& statement, std::initializer_list<sql::Value> values);

// The first column of every row as id texts (NULL rows skipped).
QStringList ReadIds(sql::Result& result);
// The first column of the first row as text; empty for no row or NULL.
QString ReadFirstText(sql::Result& result);

// The ids of a set as a list, in the set's order.
IdList ToIdList(const ObjectIdSet& ids);

// The ids carrying the label (none for the empty label), through the label
// index: a label not yet loaded is read with the query, which takes the job
// id and the label and gives the ids.
IdList FindByLabel(StatementCache& statements, const QByteArray& query, int jobId, LabelIndex& index,
                   const QString& label);
// Makes the label the record's only one in its label table (Table with
// KeyColumn and Label): the record's row is deleted, then one written for a
// non-empty label, in one transaction (a savepoint inside an open one). The
// record key binds as BindValue does.
void WriteLabel(StatementCache& statements, const QByteArray& table, const QByteArray& keyColumn,
                const sql::Value& record, const QString& label);

// The kinds of row in a folder link table: plain folder links have Type 0
// (or more, from older data), a subject's relationship to a folder is -1.
enum class FolderLinkType : int { Relationship = -1, Link = 0 };

inline sql::Value LinkTypeValue(FolderLinkType type) {
    return sql::Value(static_cast<int>(type));
}

// A table that links a job's records to folders: rows (OwnerColumn,
// FolderID, Type), one per owner, folder and type.
struct FolderLinkTable {
    const char* table;
    const char* ownerColumn;
};
constexpr FolderLinkTable kSubjectFolderLinks{"SubjectFolders", "SubjectID"};
constexpr FolderLinkTable kFamilyFolderLinks{"FamilyFolders", "FamilyID"};

// Links the owner to the folder (nothing when it is linked already). The
// keys bind as BindValue does.
void InsertFolderLink(StatementCache& statements, const FolderLinkTable& links, const sql::Value& owner,
                      const sql::Value& folder);
// Removes the owner's plain links to the folder.
void DeleteFolderLink(StatementCache& statements, const FolderLinkTable& links, const sql::Value& owner,
                      const sql::Value& folder);
// The folders the owner has plain links to.
IdList ReadLinkedFolders(StatementCache& statements, const FolderLinkTable& links, const sql::Value& owner);

// A table of a job's records with a column that puts each in one group (a
// home folder, a family set): SELECT IdColumn FROM Table WHERE JobID=? AND
// GroupColumn=?.
struct GroupedTable {
    QByteArray Table;
    QByteArray IdColumn;
    QByteArray GroupColumn;
};
// The records of the group (the empty id: those with NULL in the column),
// loaded on first use into the group relation, each record's group assigned
// on the way.
IdList GetGroupMembers(StatementCache& statements, const GroupedTable& table, int jobId, const QString& groupId,
                       KeyRelation& members, KeyAssignment& groupOf);

} // namespace storesql

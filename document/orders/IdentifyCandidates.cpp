// The identify candidate search: the job's subjects, families or folders
// whose names, unique ids and folders start with the texts of an item's
// identify data, taken literally.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/orders/OrderStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QByteArray>
#include <QStringList>

#include <map>
#include <vector>

namespace {

// The special meanings of the detail fields the searches use.
enum SearchField { kFirstNameField = 2, kLastNameField = 3, kUniqueIdField = 6 };
// The detail field sets of the three entity kinds.
enum SearchFieldSet { kFolderFields = 2, kSubjectFields = 3, kFamilyFields = 5 };

// Describes where one entity kind keeps its searchable fields. The members are pasted into the SQL
// text rather than bound, so they must stay constants of the program.
struct SearchTable {
    int fieldSet;
    // The numbers have to match SearchField, because the map of columns found is looked up by
    // those values.
    QByteArray specials;     // the Special values asked for
    QByteArray extrasTable;  // where a job's own fields keep their values
    QByteArray ownerColumn;  // the entity's id column of the search's rows
    QByteArray idColumnName; // its name in the extras table
};

const SearchTable kSubjectTable{kSubjectFields, "6,3,2", "SubjectExtras", "details.SubjectID", "SubjectID"};
const SearchTable kFamilyTable{kFamilyFields, "6", "FamilyExtras", "Families.FamilyID", "FamilyID"};
const SearchTable kFolderTable{kFolderFields, "6", "FolderExtras", "Folders.FolderID", "FolderID"};

// The value expression of each special field found: a column of the details
// table for a global field, the text of its extras row for a job's own.
std::map<int, QByteArray> FindFieldColumns(StatementCache& statements, int jobId, const SearchTable& table) {
    // Takes the global fields, whose four owner columns are all NULL, together with the fields of
    // this job. Only the job id comes from outside, so it alone is bound.
    auto fields = statements.Prepare(
            "SELECT Special,Name,JobID,FieldID FROM Fields WHERE ((SeasonID IS NULL AND WorkspaceID IS NULL AND "
            "AccountID IS NULL AND JobID IS NULL) OR JobID=?) AND FieldSet=" +
            QByteArray::number(table.fieldSet) + " AND Type=0 AND Special IN (" + table.specials + ")");
    fields->BindValue(0, sql::Value(jobId));
    auto result = fields->Execute();
    std::map<int, QByteArray> columns;
    const sql::Server& connection = statements.Connection();
    sql::Value value;
    while (result->Next()) {
        const int special = result->Get(0, &value) ? value.ToInt() : 0;
        const QString name = result->Get(1, &value) ? value.ToQString() : QString();
        // Only the presence of a JobID matters here: it tells a job's own field from a global one.
        const bool jobField = result->Get(2, nullptr);
        const int fieldId = result->Get(3, &value) ? value.ToInt() : 0;
        if (jobField) {
            // A correlated subquery, tied to the outer row by ownerColumn. It can therefore stand
            // wherever a column can, and the searches use it in the select list, the conditions
            // and the sort order alike.
            columns[special] = "(SELECT TextValue FROM " + table.extrasTable + " WHERE " + table.extrasTable + "." +
                               table.idColumnName + "=" + table.ownerColumn +
                               " AND FieldID=" + QByteArray::number(fieldId) + ")";
        } else {
            // A global field is a column of the details table named after the field. The name is
            // data, so it is quoted as an identifier. Each search must give its details table the
            // alias "details" for this to resolve.
            columns[special] = "details." + connection.QuoteIdentifier(name);
        }
    }
    return columns;
}

// A field that was not found becomes the literal NULL, which keeps the number and order of the
// selected columns fixed for the reader of the rows. Match recognises the same literal and adds no
// condition for it.
QByteArray ColumnOrNull(const std::map<int, QByteArray>& columns, int special) {
    auto it = columns.find(special);
    return it == columns.end() ? QByteArrayLiteral("NULL") : it->second;
}

// The statement being built: its text, the patterns to bind after the job id.
struct Search {
    QByteArray text;
    // In the order of their placeholders in the text; the job id's placeholder comes before them
    // all.
    QStringList patterns;

    // Adds a condition and its pattern together, so placeholders and patterns stay in step. A call
    // that adds neither leaves the search as wide as it was.
    void Match(const QString& identifyText, const QByteArray& column) {
        if (identifyText.isEmpty() || column == "NULL")
            return;
        // The customer's text matches only itself: "%" or "_" typed on the
        // portal must not turn into wildcards that fake a unique candidate.
        text += " AND " + column + " LIKE ? ESCAPE '" + storesql::kLikeEscape + "'";
        patterns << storesql::LiteralPrefixPattern(identifyText);
    }
};

std::unique_ptr<COrderItemIdentifyIterator> Run(StatementCache& statements, int jobId, int kind, Search& search,
                                                const QByteArray& orderBy, const QStringList& formats) {
    // Without a pattern the statement would be limited by the job alone and return all its
    // entities, so the answer is an empty iterator and no query is run.
    if (search.patterns.isEmpty())
        return std::make_unique<CMyOrderItemIdentifyIterator>();
    // The sort order can be added only now, since each Match call extends the WHERE clause at the
    // end of the text.
    search.text += orderBy;
    auto statement = statements.Prepare(search.text, search.patterns.size() + 1);
    statement->BindValue(0, sql::Value(jobId));
    // Parameter 0 is the job id, so pattern i goes to parameter i + 1: with two patterns,
    // parameters 1 and 2.
    for (int i = 0; i < search.patterns.size(); ++i)
        statement->BindValue(i + 1, sql::Value::FromText(search.patterns[i]));
    auto result = statement->Execute();
    return std::make_unique<CMyOrderItemIdentifyIterator>(kind, statement, std::move(result), formats);
}

} // namespace

std::unique_ptr<COrderItemIdentifyIterator>
OrderStore::FindIdentifyCandidates(const COrderItemIdentifiyObject& identify) {
    // The kind picks the search and the cast confirms that the object really has the matching
    // type. An unknown kind or a mismatch leaves the switch and gives an empty iterator.
    switch (identify.GetKind()) {
    case ObjectKindSubject:
        if (auto subject = dynamic_cast<const COrderItemIdentifiySubject*>(&identify))
            return SearchSubjects(*subject);
        break;
    case ObjectKindFamily:
        if (auto family = dynamic_cast<const COrderItemIdentifiyFamily*>(&identify))
            return SearchFamilies(*family);
        break;
    case ObjectKindFolder:
        if (auto folder = dynamic_cast<const COrderItemIdentifiyFolder*>(&identify))
            return SearchFolders(*folder);
        break;
    default:
        break;
    }
    return std::make_unique<CMyOrderItemIdentifyIterator>();
}

std::unique_ptr<COrderItemIdentifyIterator> OrderStore::SearchSubjects(const COrderItemIdentifiySubject& identify) {
    const auto columns = FindFieldColumns(*m_statements, JobId(), kSubjectTable);
    const QByteArray last = ColumnOrNull(columns, kLastNameField);
    const QByteArray first = ColumnOrNull(columns, kFirstNameField);
    const QByteArray id = ColumnOrNull(columns, kUniqueIdField);
    Search search;
    // The rows start from SubjectDetails, so a subject is found only if it has a details row. The
    // condition on Subjects.JobID also drops details without a subject, despite the LEFT JOIN.
    // Subjects outside a folder stay in, with NULL as the folder name.
    search.text = "SELECT SubjectID," + last + "," + first + "," + id +
                  ",Folders.Name FROM SubjectDetails AS details LEFT JOIN Subjects USING (SubjectID) LEFT JOIN "
                  "Folders ON Subjects.FolderID=Folders.FolderID WHERE Subjects.JobID=?";
    search.Match(identify.Lastname, last);
    search.Match(identify.Firstname, first);
    search.Match(identify.ID, id);
    search.Match(identify.Folder, "Folders.Name");
    // The four formats line up with the four columns selected after the id: last name, first name,
    // unique id and folder. A change to the select list needs the same change here.
    return Run(*m_statements, JobId(), ObjectKindSubject, search,
               " ORDER BY " + last + "," + first + "," + id + ",Folders.Name,SubjectID",
               {QStringLiteral("%,"), QStringLiteral("%"), QStringLiteral("(%)"), QStringLiteral("[%]")});
}

std::unique_ptr<COrderItemIdentifyIterator> OrderStore::SearchFamilies(const COrderItemIdentifiyFamily& identify) {
    const auto columns = FindFieldColumns(*m_statements, JobId(), kFamilyTable);
    const QByteArray id = ColumnOrNull(columns, kUniqueIdField);
    Search search;
    // The third column lists the family's members in one text, separated by " / ". It is only
    // shown, never searched. Unlike the subject search, this one starts from the entity's own
    // table, so a family without a details row is still found.
    search.text = "SELECT Families.FamilyID,Families.Name,(SELECT GROUP_CONCAT(SubjectIdentity(SubjectID) SEPARATOR "
                  "' / ') FROM Subjects WHERE SubjectID IN (SELECT SubjectID FROM FamilyMembers AS Members WHERE "
                  "Members.FamilyID=Families.FamilyID))," +
                  id +
                  ",FamilySets.Name FROM Families LEFT JOIN FamilyDetails AS details USING (FamilyID) LEFT JOIN "
                  "FamilySets ON Families.FamilySetID=FamilySets.FamilySetID WHERE Families.JobID=?";
    search.Match(identify.Name, "Families.Name");
    search.Match(identify.ID, id);
    // The folder of a family is its family set, so the folder text is compared with the set's
    // name.
    search.Match(identify.Folder, "FamilySets.Name");
    return Run(*m_statements, JobId(), ObjectKindFamily, search,
               " ORDER BY Families.Name," + id + ",FamilySets.Name,Families.FamilySetID",
               {QStringLiteral("%"), QStringLiteral("- %"), QStringLiteral("(%)"), QStringLiteral("[%]")});
}

std::unique_ptr<COrderItemIdentifyIterator> OrderStore::SearchFolders(const COrderItemIdentifiyFolder& identify) {
    const auto columns = FindFieldColumns(*m_statements, JobId(), kFolderTable);
    const QByteArray id = ColumnOrNull(columns, kUniqueIdField);
    Search search;
    // Folders is joined to itself as Parent to get the name of the enclosing folder. A top-level
    // folder keeps its row with a NULL parent name.
    search.text = "SELECT Folders.FolderID,Folders.Name," + id +
                  ",Parent.Name FROM Folders LEFT JOIN FolderDetails AS details USING (FolderID) LEFT JOIN Folders "
                  "AS Parent ON Parent.FolderID=Folders.ParentID WHERE Folders.JobID=?";
    search.Match(identify.Name, "Folders.Name");
    search.Match(identify.ID, id);
    // NULL matches no pattern, so a folder text given here excludes top-level folders.
    search.Match(identify.Folder, "Parent.Name");
    // Three formats for the three columns after the id: name, unique id and parent name.
    return Run(*m_statements, JobId(), ObjectKindFolder, search,
               " ORDER BY Folders.Name," + id + ",Parent.Name,Folders.FolderID",
               {QStringLiteral("%"), QStringLiteral("(%)"), QStringLiteral("[%]")});
}

// The subject look-up: a free text found as the prefix of a subject key, an
// ID, a last or first name, both names in either order, or a home folder
// name, in one UNION statement. The text travels as a bound LIKE pattern;
// only its "%" and "_" act as wildcards.
#include "document/subjects/SubjectStore.h"
#include "document/details/DetailOps.h"
#include "document/families/FamilyOps.h"
#include "document/folders/FolderOps.h"
#include "document/images/ImageOps.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderOps.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/subjects/LookupSubjectQuery.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QStringList>

#include <vector>

// Holds one running look-up: LookupSubjects fills in the statement and its result, and the caller
// draws rows with FetchNext. The three flags tell which of the optional columns, ID, last name and
// first name, were really selected; the others come back as NULL.
class SubjectStore::LookupSubjectQueryImpl : public LookupSubjectQuery {
public:
    LookupSubjectQueryImpl(bool hasId, bool hasLastName, bool hasFirstName)
        : m_hasId(hasId), m_hasLastName(hasLastName), m_hasFirstName(hasFirstName) {}
    ~LookupSubjectQueryImpl() override {
        m_result.reset(); // before its statement
    }

    bool HasColumn1() const override { return m_hasId; }
    bool HasColumn2() const override { return m_hasLastName; }
    bool HasColumn3() const override { return m_hasFirstName; }

    LookupSubjectResult FetchNext() override {
        LookupSubjectResult row;
        // A look-up whose text was too short has no result and ends here at once. Dropping the
        // result at its end makes further calls return the same default row instead of stepping a
        // finished result.
        if (!m_result || !m_result->Next()) {
            m_result.reset();
            return row;
        }
        // The order is fixed by LookupSubjects: the priority first, then the eight columns of
        // selectList. A change there must be matched here.
        sql::Value values[9];
        for (unsigned i = 0; i < 9; ++i)
            m_result->Get(i, &values[i]);
        row.Priority = values[0].ToInt();
        row.SubjectID = values[1].ToCString();
        row.JobID = values[2].ToCString();
        row.FolderID = values[3].ToCString();
        row.SubjectKey = values[4].ToQString();
        row.IdValue = values[5].ToQString();
        row.LastName = values[6].ToQString();
        row.FirstName = values[7].ToQString();
        row.FolderName = values[8].ToQString();
        return row;
    }

    // The query owns its statement, so that another look-up of the same shape
    // never runs the statement under a result still being read.
    std::unique_ptr<sql::PreparedStmt> m_statement;
    // Declared after m_statement, since members are destroyed in reverse order and the result must
    // go first.
    std::unique_ptr<sql::Result> m_result;

private:
    bool m_hasId;
    bool m_hasLastName;
    bool m_hasFirstName;
};

namespace {

// The field's details column when it is one of the set's global fields.
QString SearchColumn(const DetailsFields& fields, const QString& key) {
    // An empty return means "not searchable": LookupSubjects then selects NULL for the column and
    // adds no condition on it.
    if (key.isEmpty() || !fields.Contains(key))
        return QString();
    const DetailField& field = fields.Lookup(key);
    return field.Scope == 0 ? field.Name : QString();
}

} // namespace

// Builds one SELECT for each way the text may match, joins them with UNION, and hands back the
// running query. The priority in the first column tells the caller which way a row was found.
std::shared_ptr<LookupSubjectQuery> SubjectStore::LookupSubjects(const QString& search) {
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Items;
    const QString idName = SearchColumn(fields, GetUniqueIdField(fields));
    const QString lastName = SearchColumn(fields, GetLastNameField(fields));
    const QString firstName = SearchColumn(fields, GetFirstNameField(fields));
    auto query = std::make_shared<LookupSubjectQueryImpl>(!idName.isEmpty(), !lastName.isEmpty(), !firstName.isEmpty());

    const QString text = search.trimmed();
    // Counted after trimming, so " A " is too short. The query returned has its column flags but
    // no result, and its first FetchNext gives an empty row.
    if (text.size() < 2)
        return query;

    sql::Server& connection = m_statements->Connection();
    // Column names can't be bound as parameters, so they go into the statement quoted as
    // identifiers.
    auto column = [&connection](const QString& name) { return "d." + connection.QuoteIdentifier(name); };
    const QByteArray idColumn = idName.isEmpty() ? QByteArray() : column(idName);
    const QByteArray lastColumn = lastName.isEmpty() ? QByteArray() : column(lastName);
    const QByteArray firstColumn = firstName.isEmpty() ? QByteArray() : column(firstName);

    // NULL stands in for a missing field, so that every SELECT has the same number of columns, as
    // UNION demands, and FetchNext can read by fixed position.
    const QByteArray selectList = "s.SubjectID,s.JobID,s.FolderID,s.SubjectKey," +
                                  (idName.isEmpty() ? QByteArray("NULL") : idColumn) + "," +
                                  (lastName.isEmpty() ? QByteArray("NULL") : lastColumn) + "," +
                                  (firstName.isEmpty() ? QByteArray("NULL") : firstColumn) + ",f.Name";
    // With a JobId of 0 the search covers the subjects of all jobs; TRUE keeps the AND chain well
    // formed.
    const QByteArray jobCondition = JobId() == 0 ? QByteArray("TRUE") : "s.JobID=" + QByteArray::number(JobId());

    QList<QByteArray> selects;
    std::vector<QString> parameters;
    // The patterns must be given in the order of the "?" marks in the condition. As the SELECTs
    // are later joined in the order they were added, the parameters then line up with the whole
    // statement.
    auto addSelect = [&](int priority, const QByteArray& condition, const QByteArray& order,
                         std::initializer_list<QString> patterns) {
        // The left joins keep subjects that have no details row or no folder. The parentheses
        // allow each SELECT its own ORDER BY within the UNION.
        selects.append("(SELECT " + QByteArray::number(priority) + "," + selectList +
                       " FROM Subjects AS s LEFT JOIN SubjectDetails AS d USING (SubjectID)"
                       " LEFT JOIN Folders AS f USING (FolderID) WHERE " +
                       jobCondition + " AND " + condition + " ORDER BY " + order + ")");
        for (const QString& pattern : patterns)
            parameters.push_back(storesql::LikePrefixPattern(pattern));
    };

    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The number is a label and not the order of adding. As it is part of the row, UNION doesn't
    // merge matches of different kinds: a subject with the last name "Smith" in the folder "Smith"
    // comes back for "Smith" with 3 and again with 7.
    addSelect(1, "s.SubjectKey LIKE ?", "s.SubjectKey", {text});
    // For "Ann Lee", priority 5 looks for last name "Ann" with first name "Lee", and priority 6
    // for first name "Ann" with last name "Lee". Three words or more are tried only as a whole
    // text.
    if (words.size() == 2 && !lastName.isEmpty() && !firstName.isEmpty()) {
        addSelect(5, lastColumn + " LIKE ? AND " + firstColumn + " LIKE ?", lastColumn + "," + firstColumn,
                  {words[0], words[1]});
        addSelect(6, firstColumn + " LIKE ? AND " + lastColumn + " LIKE ?", firstColumn + "," + lastColumn,
                  {words[0], words[1]});
    }
    if (!idName.isEmpty())
        addSelect(2, idColumn + " LIKE ?", idColumn, {text});
    if (!lastName.isEmpty())
        addSelect(3, lastColumn + " LIKE ?", lastColumn, {text});
    if (!firstName.isEmpty())
        addSelect(4, firstColumn + " LIKE ?", firstColumn, {text});
    addSelect(7, "f.Name LIKE ?", "f.Name", {text});

    QByteArray statement;
    for (const QByteArray& select : selects) {
        if (!statement.isEmpty())
            statement += " UNION ";
        statement += select;
    }
    // Two words with all three fields present make seven SELECTs and nine parameters, since
    // priorities 5 and 6 take two each; a single word makes five of both.
    query->m_statement = connection.Prepare(statement, static_cast<int>(parameters.size()));
    for (int i = 0; i < static_cast<int>(parameters.size()); ++i)
        query->m_statement->BindValue(i, sql::Value::FromText(parameters[static_cast<size_t>(i)]));
    query->m_result = query->m_statement->Execute();
    return query;
}

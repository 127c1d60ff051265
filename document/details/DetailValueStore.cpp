// Detail values and text sets of any entity in its details, extras and tag
// tables.
#include "document/details/DetailValueStore.h"

#include "document/details/DetailParameter.h"

#include "base/errors/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "document/sql/StatementCache.h"

#include <cstring>

// Builds and runs the SQL that moves detail values between VARIANTs and one entity's details,
// extras and text-set tables. Reading takes the global columns from a single row, then walks the
// typed rows, and turns what it finds into VARIANTs with ToDetailVariant. Writing passes a value
// through StorableValue first, binds the outcome with DetailParameter or as NULL, and hands back
// what the caller should cache. Only values can be bound, so table names are joined into the
// statement text and field names are quoted by the connection. The free functions at the end
// handle plain text sets, with or without a cache by id.
sql::Value DetailParameter(const VARIANT& value) {
    try {
        return sql::Value::FromVariant(value);
    } catch (long hr) {
        // Turns the thrown code into a CMyException that also names the VARIANT type, so the
        // message tells which kind of value was refused. Exceptions of other types pass through
        // unchanged.
        throw CMyException(static_cast<HRESULT>(hr),
                           QStringLiteral("A detail value of VARIANT type %1 cannot be stored").arg(value.vt));
    }
}

namespace {

// VT_EMPTY alone counts as empty. An empty string, a zero or a false is a value of its own and is
// stored as such.
bool IsEmptyStoredValue(const VARIANT& value) {
    return value.vt == VT_EMPTY;
}

// Copies the bytes into a new VT_UI1 array with lower bound 0. An empty blob gives an array
// without elements, not an empty VARIANT, so it stays distinct from NULL.
VARIANT BytesVariant(const QByteArray& bytes) {
    auto array = SafeArrayCreateVector(VT_UI1, 0, static_cast<std::uint32_t>(bytes.size()));
    // An array without elements has no index 0 whose address could be taken.
    if (!bytes.isEmpty()) {
        void* data = nullptr;
        const std::int32_t first = 0;
        if (SUCCEEDED(SafeArrayPtrOfIndex(array.get(), &first, &data)))
            std::memcpy(data, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return VARIANT::FromArray(array);
}

} // namespace

// The table names are copied, but the statement cache is held by reference and must outlive this
// object.
DetailValueStore::DetailValueStore(StatementCache& statements, const DetailTables& tables)
    : m_statements(statements), m_tables(tables) {}

// ---------------------------------------------------------------------------
// Row helpers

const char* DetailValueStore::ExtrasColumns() {
    // The order matters to other methods: ReadExtras takes FieldID at index 0 and starts
    // ReadTypedValue at 1, and TypedColumnFor counts its offsets from TextValue. WriteExtra spells
    // out the same columns itself, so a change here must be repeated there.
    return "FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue";
}

VARIANT DetailValueStore::ToDetailVariant(const sql::Value& value) {
    switch (value.GetType()) {
    case sql::Value::Null:
        return VARIANT();
    case sql::Value::Date:
        // A pure date is given the time 00:00, so its VT_DATE has no day fraction. An invalid date
        // becomes empty here, before OleDateOf would have to take it apart.
        return value.GetDate().isValid() ? VARIANT::FromDate(OleDateOf(QDateTime(value.GetDate(), QTime(0, 0))))
                                         : VARIANT();
    case sql::Value::DateTime:
        return value.GetDateTime().isValid() ? VARIANT::FromDate(OleDateOf(value.GetDateTime())) : VARIANT();
    case sql::Value::Blob:
        return BytesVariant(value.GetBlob());
    default:
        return value.ToVariant();
    }
}

// Tries the columns from left to right and stops at the first one that holds something. Rows from
// WriteExtra fill one column at most, so the order decides only where a row holds several values.
VARIANT DetailValueStore::ReadTypedValue(sql::Result& row, int first) {
    sql::Value value;
    for (int i = 0; i < 5; ++i) {
        if (row.Get(static_cast<unsigned>(first + i), &value))
            return ToDetailVariant(value);
    }
    return VARIANT();
}

// Contains is asked before Lookup, so Lookup only sees keys that the set holds.
bool DetailValueStore::IsExtrasField(const DetailsFields& fields, const QString& key) {
    return !key.isEmpty() && fields.Contains(key) && fields.Lookup(key).Scope != 0;
}

// CoerceDetailValue catches its own errors, so a text that is no date comes back empty instead of
// throwing. Writers must test this result, not the given value, to choose between storing and
// clearing.
VARIANT DetailValueStore::StorableValue(const DetailField& field, const VARIANT& value) {
    if (field.Type == DetailTypeDate && !IsEmptyStoredValue(value))
        return CoerceDetailValue(value, DetailTypeDate);
    return value;
}

// Text, key, currency and unknown types all fall to TextValue. WriteExtra adds the offset to
// parameter 2: a Float field gives 2 and is bound at index 4, FloatValue. Offset 4 is never
// returned, so WriteExtra always writes NULL to BlobValue.
int DetailValueStore::TypedColumnFor(int fieldType) {
    switch (fieldType) {
    case DetailTypeInteger:
    case DetailTypeBoolean:
        return 1;
    case DetailTypeFloat:
        return 2;
    case DetailTypeDate:
        return 3;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Reading

DetailsValues DetailValueStore::Read(const sql::Value& record, const DetailsFields& fields) {
    // The two steps take disjoint fields, Scope 0 and the rest, so neither overwrites what the
    // other has read.
    DetailsValues values;
    ReadColumns(record, fields, values);
    ReadExtras(record, fields, values);
    return values;
}

void DetailValueStore::ReadColumns(const sql::Value& record, const DetailsFields& fields, DetailsValues& values) {
    // Grows in step with the select list, so entry i here is result column i. The pointers refer
    // into the field set, which must stay unchanged until the values are read.
    QList<const DetailField*> columns;
    QByteArray list;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const DetailField& field = fields.GetAt(i);
        if (field.Scope != 0)
            continue;
        if (!columns.isEmpty())
            list += ',';
        list += m_statements.Connection().QuoteIdentifier(field.Name);
        columns.append(&field);
    }
    // Without a column the select list would be empty and the statement invalid.
    if (columns.isEmpty())
        return;
    auto statement = m_statements.Prepare("SELECT " + list + " FROM " + m_tables.Details + " WHERE " +
                                          m_tables.KeyColumn + "=?");
    statement->BindValue(0, record);
    auto result = statement->Execute();
    // A record without a details row is a normal case: it has no global values yet, and the given
    // set stays as it was.
    if (!result->Next())
        return;
    sql::Value value;
    for (int i = 0; i < columns.size(); ++i) {
        if (result->Get(static_cast<unsigned>(i), &value))
            values.SetAt(columns[i]->Key, ToDetailVariant(value));
    }
}

void DetailValueStore::ReadExtras(const sql::Value& record, const DetailsFields& fields, DetailsValues& values) {
    auto statement = m_statements.Prepare(QByteArray("SELECT ") + ExtrasColumns() + " FROM " + m_tables.Extras +
                                          " WHERE " + m_tables.KeyColumn + "=?");
    statement->BindValue(0, record);
    auto result = statement->Execute();
    sql::Value fieldId;
    while (result->Next()) {
        if (!result->Get(0, &fieldId))
            continue;
        const QString key = fieldId.ToQString();
        // Rows are filtered here and not in the SQL, so the statement text depends on the tables
        // alone and is the same for every field set.
        if (IsExtrasField(fields, key))
            values.SetAt(key, ReadTypedValue(*result, 1));
    }
}

// ---------------------------------------------------------------------------
// Writing

VARIANT DetailValueStore::WriteValue(const sql::Value& record, const DetailField& field, const VARIANT& value) {
    return field.Scope != 0 ? WriteExtra(record, field, value) : WriteColumn(record, field, value);
}

VARIANT DetailValueStore::WriteExtra(const sql::Value& record, const DetailField& field, const VARIANT& value) {
    const VARIANT stored = StorableValue(field, value);
    // A missing row is how an empty value is represented: ReadExtras then simply makes no entry
    // for the key.
    if (IsEmptyStoredValue(stored)) {
        auto remove = m_statements.Prepare("DELETE FROM " + m_tables.Extras + " WHERE " + m_tables.KeyColumn +
                                           "=? AND FieldID=?");
        remove->BindValue(0, record);
        remove->BindValue(1, sql::Value::FromTextOrNull(field.Key));
        remove->Execute();
        return stored;
    }
    // The update relies on a unique key over the record key and FieldID; without it a second write
    // would add another row. All five value columns are overwritten, so after a change of field
    // type no old value remains in another column, where ReadTypedValue could find it first.
    auto upsert = m_statements.Prepare(
            "INSERT INTO " + m_tables.Extras + " (" + m_tables.KeyColumn +
            ",FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue) VALUES (?:7) ON DUPLICATE KEY UPDATE "
            "TextValue=VALUES(TextValue),IntegerValue=VALUES(IntegerValue),FloatValue=VALUES(FloatValue),"
            "DateValue=VALUES(DateValue),BlobValue=VALUES(BlobValue)");
    upsert->BindValue(0, record);
    upsert->BindValue(1, sql::Value::FromTextOrNull(field.Key));
    const int typed = TypedColumnFor(field.Type);
    for (int i = 0; i < 5; ++i) {
        // Each of the five parameters is bound, one with the value and the others with NULL. For a
        // Date field the offset is 3, so index 5 takes the value and 2, 3, 4 and 6 take NULL.
        if (i == typed)
            upsert->BindValue(2 + i, DetailParameter(stored));
        else
            upsert->BindValue(2 + i, sql::Value(), false);
    }
    upsert->Execute();
    // A date is cached as given when it parsed; only the unparsable one is
    // cached as the empty value it was stored as.
    return value;
}

// Creates the details row when the record has none; otherwise only this one column changes. An
// empty value writes NULL and never deletes the row, because the row also carries the other global
// fields.
VARIANT DetailValueStore::WriteColumn(const sql::Value& record, const DetailField& field, const VARIANT& value) {
    const VARIANT stored = StorableValue(field, value);
    const QByteArray q = m_statements.Connection().QuoteIdentifier(field.Name);
    auto upsert = m_statements.Prepare("INSERT INTO " + m_tables.Details + " SET " + m_tables.KeyColumn + "=?," + q +
                                       "=? ON DUPLICATE KEY UPDATE " + q + "=VALUES(" + q + ")");
    upsert->BindValue(0, record);
    if (IsEmptyStoredValue(stored))
        upsert->BindValue(1, sql::Value(), false);
    else
        upsert->BindValue(1, DetailParameter(stored));
    upsert->Execute();
    return IsEmptyStoredValue(stored) ? stored : value;
}

void DetailValueStore::WriteColumns(const sql::Value& record, const DetailsValueSplit& split) {
    const int count = split.GetColumnCount();
    if (count == 0)
        return;
    sql::Server& connection = m_statements.Connection();
    QByteArray text = "INSERT INTO " + m_tables.Details + " SET " + m_tables.KeyColumn + "=?";
    QByteArray update;
    // Builds the insert and update parts together. For fields A and B they become ",A=?,B=?" and
    // "A=VALUES(A),B=VALUES(B)", with the names quoted. The record key already precedes the insert
    // part, so only the update part has to leave out its first comma.
    for (int i = 0; i < count; ++i) {
        const QByteArray q = connection.QuoteIdentifier(split.GetColumnField(i).Name);
        text += "," + q + "=?";
        if (i > 0)
            update += ',';
        update += q + "=VALUES(" + q + ")";
    }
    auto upsert = m_statements.Prepare(text + " ON DUPLICATE KEY UPDATE " + update);
    upsert->BindValue(0, record);
    // Parameter 0 is the record key, so field i is bound at 1 + i. This loop must visit the fields
    // in the same order as the one that built the text.
    for (int i = 0; i < count; ++i) {
        const VARIANT stored = StorableValue(split.GetColumnField(i), split.GetColumnValue(i));
        if (IsEmptyStoredValue(stored))
            upsert->BindValue(1 + i, sql::Value(), false);
        else
            upsert->BindValue(1 + i, DetailParameter(stored));
    }
    upsert->Execute();
}

// The columns are written first, then the extras one by one, with no transaction around them. A
// caller that needs all or nothing must hold one itself.
DetailsValues DetailValueStore::Write(const sql::Value& record, const DetailsValueSplit& split) {
    DetailsValues cached = split.Values();
    WriteColumns(record, split);
    for (int i = 0; i < split.GetColumnCount(); ++i) {
        const DetailField& field = split.GetColumnField(i);
        // WriteColumns reports nothing back, so the coercion is repeated to learn which dates were
        // emptied. Values that were empty from the start are passed over, so an absent key gets no
        // entry.
        if (!IsEmptyStoredValue(split.GetColumnValue(i)) &&
            IsEmptyStoredValue(StorableValue(field, split.GetColumnValue(i))))
            cached.SetAt(field.Key, VARIANT());
    }
    for (int i = 0; i < split.GetExtraCount(); ++i) {
        const DetailField& field = split.GetExtraField(i);
        const VARIANT& value = split.GetExtraValue(i);
        // WriteExtra does the actual write inside this condition and must stay the left operand.
        // With the operands swapped, an empty value would end the test early and its row would not
        // be deleted.
        if (IsEmptyStoredValue(WriteExtra(record, field, value)) && !IsEmptyStoredValue(value))
            cached.SetAt(field.Key, VARIANT());
    }
    return cached;
}

// ---------------------------------------------------------------------------
// Text sets

TagSet ReadTextSet(StatementCache& statements, const TextSetTable& table, const sql::Value& record) {
    auto select = statements.Prepare("SELECT " + table.TextColumn + " FROM " + table.Table + " WHERE " +
                                     table.KeyColumn + "=?");
    select->BindValue(0, record);
    auto result = select->Execute();
    TagSet texts;
    sql::Value text;
    while (result->Next()) {
        // A NULL text is skipped, and equal texts collapse in the set.
        if (result->Get(0, &text))
            texts.insert(text.ToQString());
    }
    return texts;
}

void WriteTextSet(StatementCache& statements, const TextSetTable& table, const sql::Value& record,
                  const TagSet& texts) {
    sql::Transaction transaction(statements.Connection());
    // Needs its own branch, since NOT IN with an empty list is not valid SQL.
    if (texts.empty()) {
        auto remove = statements.Prepare("DELETE FROM " + table.Table + " WHERE " + table.KeyColumn + "=?");
        remove->BindValue(0, record);
        remove->Execute();
    } else {
        const QByteArray& c = table.TextColumn;
        // The update sets the text even though the row exists. Where the table's key ignores case,
        // a stored "work" thereby takes the given spelling "Work".
        auto insert = statements.Prepare("INSERT INTO " + table.Table + " (" + table.KeyColumn + "," + c +
                                         ") VALUES (?,?) ON DUPLICATE KEY UPDATE " + c + "=VALUES(" + c + ")");
        for (const QString& text : texts) {
            insert->BindValue(0, record);
            insert->BindValue(1, sql::Value::FromText(text));
            insert->Execute();
        }
        // The kept texts are parameters: "?:N" is expanded to N placeholders.
        auto remove =
                statements.Prepare("DELETE FROM " + table.Table + " WHERE " + table.KeyColumn + "=? AND " + c +
                                   " NOT IN (?:" + QByteArray::number(static_cast<qulonglong>(texts.size())) + ")");
        remove->BindValue(0, record);
        // Index 0 is the record key, so the texts start at 1: three texts fill indexes 1 to 3 of
        // "?:3". The statement text changes with the size of the set.
        int i = 1;
        for (const QString& text : texts)
            remove->BindValue(i++, sql::Value::FromText(text));
        remove->Execute();
    }
    // Reached only when every statement above succeeded; an error leaves the function before it.
    transaction.Commit();
}

TagSet ReadCachedTextSet(StatementCache& statements, const TextSetTable& table, ObjectIdMap<TagSet>& cache,
                         const QString& id) {
    // Answered without a query, and the cache gets no entry under the empty id.
    if (id.isEmpty())
        return TagSet();
    auto cached = cache.find(id);
    // A record without texts is cached too, as an empty set, so it is queried only once. The query
    // runs before the entry is made, so a database error leaves nothing cached. Rows changed by
    // other means are not noticed while the entry exists.
    if (cached == cache.end())
        cached = cache.emplace(id, ReadTextSet(statements, table, sql::Value::FromTextOrNull(id))).first;
    return cached->second;
}

void WriteCachedTextSet(StatementCache& statements, const TextSetTable& table, ObjectIdMap<TagSet>& cache,
                        const QString& id, const TagSet& texts) {
    // The database comes first: if the write throws, the cache keeps its former entry and never
    // shows a set that was not stored.
    WriteTextSet(statements, table, sql::Value::FromTextOrNull(id), texts);
    cache[id] = texts;
}

#pragma once
// How every entity (job, folder, subject, family, image) stores its detail
// values and tags, written once over the entity's table names:
// - a global field (Scope 0) is a column of the entity's details table, named
//   after the field (quoted as an identifier); an empty value writes NULL;
// - any other field is a typed row (record key, FieldID, TextValue,
//   IntegerValue, FloatValue, DateValue, BlobValue) of its extras table, one
//   row per record and field; a non-empty value fills the one column its
//   field type chooses, an empty value deletes the row;
// - a Date-typed value is stored as a date: a text that does not parse as a
//   date counts as empty (the row is deleted, the column written NULL), and
//   the writers hand back that empty value so the caller caches what is
//   stored;
// - tags (and other per-record text sets) are rows (record key, text);
//   writing keeps exactly the given set. Every text is a bound parameter.
//
// The record key is bound as the caller gives it (e.g. sql::Value(int) for a
// JobID). Statements go through the back-end's statement cache. Database
// errors propagate (sql::Error); no writer here begins a transaction except
// WriteTextSet, which runs in one (nested as a savepoint inside the caller's).
#include "base/archive/ObjectId.h"
#include "base/sql/Value.h"
#include "document/details/DetailFields.h"
#include "document/details/DetailsValueSplit.h"
#include "document/model/StoreTypes.h"

#include <QByteArray>

class StatementCache;

namespace sql {
class Result;
}

// The tables of one entity kind's detail values.
struct DetailTables {
    QByteArray Details;   // one row per record, one column per global field
    QByteArray Extras;    // typed rows
    QByteArray KeyColumn; // the record key column of both
};

inline const DetailTables kJobDetailTables{"JobDetails", "JobExtras", "JobID"};
inline const DetailTables kFolderDetailTables{"FolderDetails", "FolderExtras", "FolderID"};
inline const DetailTables kSubjectDetailTables{"SubjectDetails", "SubjectExtras", "SubjectID"};
inline const DetailTables kFamilyDetailTables{"FamilyDetails", "FamilyExtras", "FamilyID"};
inline const DetailTables kImageDetailTables{"ImageDetails", "ImageExtras", "ImageID"};

// A table of per-record texts (tags, labels): (KeyColumn, TextColumn) rows.
struct TextSetTable {
    QByteArray Table;
    QByteArray KeyColumn;
    QByteArray TextColumn;
};

inline const TextSetTable kJobTagsTable{"JobTags", "JobID", "Tag"};
inline const TextSetTable kFolderTagsTable{"FolderTags", "FolderID", "Tag"};
inline const TextSetTable kFamilyTagsTable{"FamilyTags", "FamilyID", "Tag"};

class DetailValueStore {
public:
    DetailValueStore(StatementCache& statements, const DetailTables& tables);

    // ---- Reading ------------------------------------------------------------
    // The record's values of every field of the set: the column fields from its
    // details row (NULL leaves no entry), the extras fields from its extras rows.
    DetailsValues Read(const sql::Value& record, const DetailsFields& fields);
    // Only the column fields (one SELECT of the quoted column names; nothing is
    // asked when the set has none).
    void ReadColumns(const sql::Value& record, const DetailsFields& fields, DetailsValues& values);
    // Only the extras rows; rows whose FieldID is no non-global field of the
    // set are ignored.
    void ReadExtras(const sql::Value& record, const DetailsFields& fields, DetailsValues& values);

    // ---- Writing ------------------------------------------------------------
    // One field's value, a column field or an extras field. Returns the value
    // to cache: the given value, or empty where a date did not parse.
    VARIANT WriteValue(const sql::Value& record, const DetailField& field, const VARIANT& value);
    VARIANT WriteColumn(const sql::Value& record, const DetailField& field, const VARIANT& value);
    VARIANT WriteExtra(const sql::Value& record, const DetailField& field, const VARIANT& value);
    // Every column field of the split in one upsert of the details row (an
    // absent value writes NULL); nothing when the split has no column field.
    void WriteColumns(const sql::Value& record, const DetailsValueSplit& split);
    // Every field of the split: the columns in one upsert, then each extras
    // field as a row. Returns the values to cache: the split's values, with
    // unparsable dates emptied (the same handle when none was).
    DetailsValues Write(const sql::Value& record, const DetailsValueSplit& split);

    // ---- Row helpers, for stores that read many records at once ------------
    // The first non-NULL of the five typed columns starting at `first`
    // (TextValue, IntegerValue, FloatValue, DateValue, BlobValue); empty when
    // all are NULL. Dates come as VT_DATE, blobs as a VT_UI1 array.
    static VARIANT ReadTypedValue(sql::Result& row, int first);
    // A non-NULL column of a details row as a VARIANT (dates as VT_DATE).
    static VARIANT ToDetailVariant(const sql::Value& value);
    // True when the key is a defined field of the set that is stored as an
    // extras row (Scope not 0).
    static bool IsExtrasField(const DetailsFields& fields, const QString& key);
    // The value as it is stored for the field: Date-typed values coerced to a
    // date (empty when unparsable), others as given.
    static VARIANT StorableValue(const DetailField& field, const VARIANT& value);
    // The extras column a field type fills: 0 TextValue, 1 IntegerValue,
    // 2 FloatValue, 3 DateValue (the offset from TextValue).
    static int TypedColumnFor(int fieldType);
    // The select list "FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue".
    static const char* ExtrasColumns();

private:
    StatementCache& m_statements;
    DetailTables m_tables;
};

// The record's texts, ordered exactly (case-sensitive).
TagSet ReadTextSet(StatementCache& statements, const TextSetTable& table, const sql::Value& record);
// Makes the record's texts exactly the given set: each text is upserted, then
// every other text of the record deleted (an empty set deletes all). Texts
// are bound parameters, whatever quotes or backslashes they hold. Runs in a
// transaction of its own (a savepoint inside the caller's).
void WriteTextSet(StatementCache& statements, const TextSetTable& table, const sql::Value& record, const TagSet& texts);
// The same for a record named by its id text, through a cache by id: a read
// is kept (the empty id has no texts), a write caches the written set (the
// caller passes no empty id).
TagSet ReadCachedTextSet(StatementCache& statements, const TextSetTable& table, ObjectIdMap<TagSet>& cache,
                         const QString& id);
void WriteCachedTextSet(StatementCache& statements, const TextSetTable& table, ObjectIdMap<TagSet>& cache,
                        const QString& id, const TagSet& texts);

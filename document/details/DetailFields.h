#pragma once
// User-defined detail fields of a job: the definitions of one field set
// (DetailsFields), the values of one record (DetailsValues), the pair of both
// (DetailsRecord), value coercion, display texts, ordering, the look-up of
// fields by special meaning and the expansion of "@" display-name patterns.
#include "platform/Variant.h"

#include <QByteArray>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QVector>

#include <map>
#include <vector>

namespace sql {
class Value;
}

// Field type codes (column Type of table Fields).
enum DetailFieldType {
    DetailTypeText = 0,
    DetailTypeInteger = 1,
    DetailTypeFloat = 2,
    DetailTypeDate = 3,
    DetailTypeCurrency = 4,
    DetailTypeBoolean = 5,
    DetailTypeKey = 6,
};

// Special meanings of a field (column Special of table Fields); 0 = none.
enum DetailSpecial {
    DetailSpecialNone = 0,
    DetailSpecialFullName = 1,
    DetailSpecialFirstName = 2,
    DetailSpecialLastName = 3,
    DetailSpecialMiddleName = 4,
    DetailSpecialBirthDate = 5,
    DetailSpecialUniqueId = 6,
    DetailSpecialOrder = 7,
    DetailSpecialPassword = 8,
    DetailSpecialEmail = 9,
    DetailSpecialHeight = 10,
    DetailSpecialSort = 11,
};

// Field sets (column FieldSet of Fields, column Type of AsTags).
enum DetailFieldSet {
    FieldSetFile = 1,
    FieldSetFolders = 2,
    FieldSetItems = 3,
    FieldSetImages = 4,
    FieldSetFamilies = 5,
};

struct DetailField {
    int Scope = 0; // 0 global (details-table column), 1 season/workspace/account, 2 this job
    QString Key;   // FieldID as decimal text; the key of the field's values
    QString Name;  // unique within a set without regard to case
    int Type = DetailTypeText;
    QString Text1;
    QString Text2;
    int Special = DetailSpecialNone;
    QString Value; // default value as text
};

// Type and special codes outside their ranges, as read from the database.
int NormalizeDetailType(int type);
int NormalizeDetailSpecial(int special);

// Copy-on-write set of field definitions, in the field set's order, indexed
// by key, by upper-case name and by special.
class DetailsFields {
public:
    DetailsFields();
    DetailsFields(const DetailsFields& other);
    DetailsFields& operator=(const DetailsFields& other);
    ~DetailsFields();

    int GetCount() const;
    const DetailField& GetAt(int index) const;

    bool Contains(const QString& key) const;
    const DetailField& Lookup(const QString& key) const;
    bool HasName(const QString& name) const;
    const DetailField& GetByName(const QString& name) const;
    bool HasSpecial(int special) const;
    const DetailField& GetBySpecial(int special) const;

    void Add(const DetailField& field);
    // A copy of this set with the field added, unless its name or non-zero
    // special is present already; this set is unchanged.
    DetailsFields WithField(const DetailField& field) const;
    void Merge(const DetailsFields& other);
    void Remove(const DetailField* field);
    void RemoveAt(int index);
    void RemoveByKey(const QString& key);
    void Clear();

private:
    struct Body;
    void Detach();
    int IndexOfKey(const QString& key) const;
    int IndexOfName(const QString& name) const;
    int IndexOfSpecial(int special) const;
    QExplicitlySharedDataPointer<Body> d;
};

// Copy-on-write map from field key to value, ordered by object id. An entry
// may hold an empty value: to the writers it means "clear the stored value".
class DetailsValues {
public:
    DetailsValues();
    DetailsValues(const DetailsValues& other);
    DetailsValues& operator=(const DetailsValues& other);
    ~DetailsValues();

    const VARIANT& Lookup(const QString& key) const;
    bool Contains(const QString& key) const;
    void SetAt(const QString& key, const VARIANT& value);
    // Room for that many values without a new allocation (a record about to
    // be read value by value).
    void Reserve(int count);
    DetailsValues With(const QString& key, const VARIANT& value) const;
    // Same as With: the name used by the code that builds values for a record.
    DetailsValues WithValue(const QString& key, const VARIANT& value) const { return With(key, value); }
    void Merge(const DetailsValues& other);
    void RemoveAll();
    void Detach();

    int GetCount() const;
    QStringList Keys() const; // in key order

private:
    struct Body;
    QExplicitlySharedDataPointer<Body> d;
};

// The definitions of a field set with the values of one record.
class DetailsRecord {
public:
    DetailsRecord() = default;
    DetailsRecord(const DetailsFields& fields, const DetailsValues& values) : Fields(fields), Values(values) {}

    void Merge(const DetailsRecord& other);
    void Clear();
    // The stored value of a field reference (name or synonym); false when no
    // field answers to it.
    bool GetFieldValue(const QString& name, bool skipSynonyms, VARIANT& result) const;
    // The display text of a field reference as a pattern would show it.
    bool GetFieldText(const QString& name, bool skipSynonyms, VARIANT& result) const;

    DetailsFields Fields;
    DetailsValues Values;
};

// Values.
VARIANT CoerceDetailValue(const VARIANT& value, int type);
QString DetailValueToText(const VARIANT& value);
int CompareDetailValues(const VARIANT& a, const VARIANT& b, int type);
int CompareTypedDetailValues(const VARIANT& a, const VARIANT& b, int type);
int CompareInts(const int* a, const int* b);
// A field's value as the field's type shows it: DetailValueToText of the
// value coerced to the type (the part of a list display name).
QString DetailFieldText(const VARIANT& value, int type);
// The same two texts of a value read from a detail column (null: no value),
// without a VARIANT for the common text and null values.
QString DetailValueToText(const sql::Value& value);
QString DetailFieldText(const sql::Value& value, int type);
// The OLE date of a date-time's wall clock, to the second; 0 outside the OLE
// range.
DATE OleDateOf(const QDateTime& value);

// Keys of the fields with a special meaning (fallback names where no field
// has the special); empty when none.
QString GetFirstNameField(const DetailsFields& fields);
QString GetLastNameField(const DetailsFields& fields);
QString GetMiddleNameField(const DetailsFields& fields);
QString GetEmailField(const DetailsFields& fields);
QString GetHeightField(const DetailsFields& fields);
QString GetUniqueIdField(const DetailsFields& fields);
QString GetSpecial11Field(const DetailsFields& fields);

QString GetFirstNameValue(const DetailsFields& fields, const DetailsValues& values);
QString GetLastNameValue(const DetailsFields& fields, const DetailsValues& values);
QString GetMiddleNameValue(const DetailsFields& fields, const DetailsValues& values);
QString GetEmailValue(const DetailsFields& fields, const DetailsValues& values);
QString GetUniqueIdValue(const DetailsFields& fields, const DetailsValues& values);

// Splits "Anna Maria van der Berg" into first, middle and last name; false
// (outputs unchanged) for fewer than two words. The middle name is appended.
bool SplitFullName(const QString& fullName, QString& first, QString& middle, QString& last);

// "@" patterns.
struct FieldRef {
    QString key;
    int special = DetailSpecialNone;
};
FieldRef ResolveFieldRef(const QString& name, bool skipSynonyms, const DetailsFields& fields);
// nameText and keyText are the record's own name and key; a null QString
// stands for "not given".
VARIANT GetPatternFieldValue(const QString& name, bool skipSynonyms, const DetailsFields& fields,
                             const DetailsValues& values, const QString& nameText, const QString& keyText);
QString ExpandFieldPattern(const QString& pattern, const DetailsFields& fields, const DetailsValues& values,
                           const QString& nameText, const QString& keyText);
QString ExpandFieldPatternWith(const QString& pattern, const DetailsFields& fields, const DetailsValues& values,
                               const QString& nameText, const QString& keyText);
QString ExpandFieldPatternDefault(const QString& pattern, const DetailsFields& fields, const DetailsValues& values);
// The list display name "@<>[, ]": the record's name text, then each field's
// text (DetailFieldText) in the set's order, with ", " before each text once
// the name is not empty. AppendFieldListText appends one field's text.
void AppendFieldListText(QString& list, const QString& text);
QString FieldListText(const QString& nameText, const QVector<QString>& texts);

// A record's detail values as texts, for walks over many records that show
// them: the unique-id field's value as GetUniqueIdValue gives it, and every
// field's in the set's order as DetailFieldText gives it.
struct DetailTexts {
    QString uniqueId;
    QVector<QString> fields;
};
// Fills texts from the record's values (their buffers reused).
void MakeDetailTexts(const DetailsFields& fields, const DetailsValues& values, DetailTexts& texts);

// 16-byte key as 22 characters of Base64 with "/" written as "-".
QByteArray KeyToText(const QByteArray& key16);

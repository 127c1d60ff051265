// Writing an image's detail values (defined fields: columns of ImageDetails
// or typed rows of ImageExtras), its named extras (ImageExtras rows keyed by
// a name) and its retouch log. The statements follow the job's current image
// fields on every call; the cached record changes, and the event fires, only
// once the values are stored.
#include "base/SystemUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/details/DetailOps.h"
#include "document/details/DetailValueStore.h"
#include "document/images/ImageEvents.h"
#include "document/images/ImageStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using namespace storesql;

namespace {

// SetImageExtras lists these columns in this order in its INSERT; the index from TypedColumnFor is
// a position among them, so the two must change together.
constexpr int kTypedColumns = 5; // TextValue, IntegerValue, FloatValue, DateValue, BlobValue

// The field a caller names by its name or by its key; null when none.
const DetailField* FindField(const DetailsFields& fields, const QString& nameOrKey) {
    // The name is tried before the key, so text that is one field's name and another's key finds
    // the field by name.
    if (fields.HasName(nameOrKey))
        return &fields.GetByName(nameOrKey);
    if (fields.Contains(nameOrKey))
        return &fields.Lookup(nameOrKey);
    return nullptr;
}

} // namespace

// A name or key that matches no defined field is ignored without an error, and a value equal to
// the cached one causes neither a write nor an event.
void ImageStore::SetImageDetail(const QString& imageId, const QString& fieldName, const VARIANT& value) {
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Images;
    const DetailField* field = FindField(fields, fieldName);
    if (!field)
        return;
    if (IsSameVariantValue(m_records.GetImageInfo(imageId).Details.Lookup(field->Key), value))
        return;
    DetailValueStore store(*m_statements, kImageDetailTables);
    // WriteValue returns the value as stored; that one goes into the cache, not the caller's.
    const VARIANT stored = store.WriteValue(IdOrNull(imageId), *field, value);
    m_records.SetCachedDetail(imageId, field->Key, stored);
    ImageChangedEvent event(imageId, m_records.GetImageNumber(imageId));
    FireEvent(event);
}

void ImageStore::SetImageDetails(const QString& imageId, const DetailsValues& values) {
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Images;
    const DetailsValueSplit split(fields, values, true);
    // The result is not used here; the call comes before the first write, so an exception from it
    // leaves the tables untouched.
    m_records.GetImageInfo(imageId);
    DetailValueStore store(*m_statements, kImageDetailTables);
    DetailsValues stored;
    {
        // All values are written together: if Write throws, Commit is not reached, and the cache
        // update and the event after the block are skipped too.
        sql::Transaction transaction(m_statements->Connection());
        stored = store.Write(IdOrNull(imageId), split);
        transaction.Commit();
    }
    m_records.SetCachedDetails(imageId, stored);
    ImageChangedEvent event(imageId, m_records.GetImageNumber(imageId));
    FireEvent(event);
}

// Makes the image's named extras match the given fields: each field is upserted, then named rows
// outside the list are deleted. With stored rows A and C and fields A and B, A is updated, B
// inserted and C deleted.
void ImageStore::SetImageExtras(const QString& imageId, const DetailsFields& fields, const DetailsValues& values) {
    m_records.GetImageInfo(imageId);
    {
        sql::Transaction transaction(m_statements->Connection());
        auto upsert = m_statements->Prepare(
                "INSERT INTO ImageExtras (ImageID,FieldName,TextValue,IntegerValue,FloatValue,DateValue,BlobValue) "
                "VALUES (?:7) ON DUPLICATE KEY UPDATE TextValue=VALUES(TextValue),IntegerValue=VALUES(IntegerValue),"
                "FloatValue=VALUES(FloatValue),DateValue=VALUES(DateValue),BlobValue=VALUES(BlobValue)");
        // Rows without a FieldName are spared, as they don't belong to the named extras. If fields
        // is empty no further condition is added, and every named row of the image goes.
        QByteArray removeOthers = "DELETE FROM ImageExtras WHERE ImageID=? AND FieldName IS NOT NULL";
        for (int i = 0; i < fields.GetCount(); ++i) {
            const DetailField& field = fields.GetAt(i);
            // A value filed under the field's key wins; the field's name is the fallback.
            const VARIANT value = DetailValueStore::StorableValue(
                    field, values.Contains(field.Key) ? values.Lookup(field.Key) : values.Lookup(field.Name));
            upsert->BindValue(0, IdOrNull(imageId));
            upsert->BindValue(1, Text(field.Name));
            const int typed = DetailValueStore::TypedColumnFor(field.Type);
            for (int column = 0; column < kTypedColumns; ++column) {
                // Only the column of the field's type gets the value and the rest get NULL, which
                // also clears an old value after a change of type. For typed = 2, FloatValue is
                // parameter 4 and parameters 2, 3, 5 and 6 are NULL. An empty value still leaves a
                // row, with all five columns NULL.
                const sql::Value bound =
                        column == typed && value.vt != VT_EMPTY ? sql::Value::FromVariant(value) : sql::Value();
                upsert->BindValue(2 + column, bound, !bound.IsNull());
            }
            upsert->Execute();
            removeOthers += " AND FieldName!=?";
        }
        // Prepared only now because its text grows with the field count: two fields give three
        // placeholders, the image first and then the names in the order of the loop above.
        auto remove = m_statements->Prepare(removeOthers);
        remove->BindValue(0, IdOrNull(imageId));
        for (int i = 0; i < fields.GetCount(); ++i)
            remove->BindValue(1 + i, Text(fields.GetAt(i).Name));
        remove->Execute();
        transaction.Commit();
    }
    m_records.SetCachedExtras(imageId, fields, values);
    ImageChangedEvent event(imageId, m_records.GetImageNumber(imageId));
    FireEvent(event);
}

void ImageStore::RecordImageRetouch(const QString& imageId) {
    // The time comes from the database server, the user from this computer. Nothing is cached, as
    // HasImageRetouches counts the rows on each call.
    auto insert = m_statements->Prepare(
            "INSERT INTO ImageRetouches (ImageID,RetouchedAt,RetouchedBy) VALUES (?,CURRENT_TIMESTAMP(),?)");
    BindAll(*insert, {IdOrNull(imageId), Text(GetUserAtComputer())});
    insert->Execute();
    ImageRetouchedEvent event(imageId, m_records.GetImageNumber(imageId));
    FireEvent(event);
}

bool ImageStore::HasImageRetouches(const QString& imageId) {
    auto count = m_statements->Prepare("SELECT COUNT(*) FROM ImageRetouches WHERE ImageID=?");
    count->BindValue(0, IdOrNull(imageId));
    return count->Execute()->GetScalar(false).ToInt() != 0;
}

/*
 * Converts pictures to stored bytes and back and reads the id of the last insert, giving an empty
 * or null result where there is no picture or no row.
 */
#include "document/images/resources/ImageResourceHelpers.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "document/sql/StatementCache.h"

#include <QBuffer>

QByteArray EncodeJpeg(const BitmapPtr& bitmap, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed export can leave part of a JPEG in the buffer, so a fresh empty array is returned
    // instead of bytes.
    if (!bitmap || !ExportBitmap(bitmap, buffer, quality))
        return QByteArray();
    return bytes;
}

QByteArray EncodeOwnFormat(const BitmapPtr& bitmap) {
    QByteArray bytes;
    const bool written = WriteImageToTempFile(bitmap, [&bytes](const char* data, int length) {
        bytes.append(data, length);
        return true;
    });
    return written ? bytes : QByteArray();
}

BitmapPtr DecodeStored(const sql::Value& value) {
    if (value.IsNull())
        return nullptr;
    return CreateBitmapFromStream(value.GetType() == sql::Value::Blob ? value.GetBlob() : value.ToAnsi());
}

QString LastInsertIdText(StatementCache& statements) {
    // LAST_INSERT_ID() is kept per connection, so this must run on the connection that made the
    // insert.
    auto result = statements.Connection().Execute("SELECT LAST_INSERT_ID()");
    sql::Value id;
    if (result && result->Next())
        result->Get(0, &id);
    return id.IsNull() ? QString() : id.ToQString();
}

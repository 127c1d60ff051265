#pragma once
// What the background, mask and graphic store files share: encoding and
// decoding their pictures, the id an insert made, and their error codes.
#include "base/sql/Value.h"
#include "document/images/BitmapRoutines.h"
#include "document/sql/StoreSql.h"

#include <QByteArray>
#include <QString>

class StatementCache;

constexpr HRESULT E_CANNOT_FIND_IMAGE_FILE = static_cast<HRESULT>(0x80040202u);
constexpr HRESULT E_CANNOT_OPEN_IMAGE_FILE = static_cast<HRESULT>(0x80040203u);

// Reduced copies kept in the job database: bytes of 24-bit (colour) or
// 8-bit (grey) pixels before encoding.
constexpr std::int64_t kReducedColourBytes = 0x80000;
constexpr std::int64_t kReducedGreyBytes = 0x20000;
// JPEG quality codes: the reduced background, the reduced graphic, a full
// picture in the auxiliary store.
constexpr int kReducedBackgroundQuality = 10;
constexpr int kReducedGraphicQuality = 2;
constexpr int kFullPictureQuality = 0;

using storesql::BlobOrNull;
// The bitmap as JPEG at the quality code; empty for no bitmap or a failure.
QByteArray EncodeJpeg(const BitmapPtr& bitmap, int quality);
// The bitmap in the imaging module's own format; empty for none.
QByteArray EncodeOwnFormat(const BitmapPtr& bitmap);
// A stored picture; null for NULL or empty bytes.
BitmapPtr DecodeStored(const sql::Value& value);
// "SELECT LAST_INSERT_ID()" on the statement cache's connection, as text.
QString LastInsertIdText(StatementCache& statements);

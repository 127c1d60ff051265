#pragma once
// Base64 (RFC 4648) and the 22-character key texts made from 16-byte values
// (a new GUID or an MD5 digest) that the job database stores as object keys.
#include <QByteArray>
#include <QString>

#include <cstddef>

// Standard or URL-safe alphabet; always padded with "=", no line breaks.
void Base64Encode(QByteArray& out, const void* data, std::size_t length, bool urlSafe);

// Accepts both alphabets, also mixed, with or without padding; an "=" inside
// the text counts as zero bits. False (and out empty) for any other
// character, blanks and line breaks included, and for lengths no encoding
// gives. An empty text is valid and decodes to nothing.
bool Base64Decode(const char* text, std::size_t length, QByteArray& out);

// The key text of 16 bytes: their unpadded URL-safe encoding, 22 characters.
void EncodeKey(QByteArray& out, const unsigned char* data);

// The key of a new object: the key text of a newly created (random) GUID.
QString NewObjectKey();

// A key text given in another form, turned into key form: a text of exactly
// 22 characters is already one; any other is the key of the MD5 digest of
// its UTF-8 bytes.
QString KeyFromText(const QString& text);
// The key of the MD5 digest of a text's UTF-8 bytes, whatever its length.
QByteArray KeyOfUtf8(const QByteArray& utf8);

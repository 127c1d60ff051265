#pragma once
// MD5 digests (RFC 1321) that identify content: bitmap rasters, identifying
// fields, texts turned into key form.
#include <QCryptographicHash>
#include <QString>

#include <cstddef>

// Incremental digest: Init, any number of Update calls, then Final. Final
// feeds the closing padding and length into the running digest and goes on
// from there: more Updates and a second Final digest the first message, its
// padding and the new bytes. Init starts a new message.
class Md5Context {
public:
    Md5Context();

    void Init();
    void Update(const void* data, std::size_t length);
    // Writes the 16-byte digest to out.
    void Final(unsigned char* out);

private:
    QCryptographicHash m_hash;
    quint64 m_length = 0; // bytes fed since Init, padding included
};

// The digest of one block of bytes into the 16 bytes at out; returns out.
unsigned char* Md5Digest(unsigned char* out, const void* data, std::size_t length);

// A digest printed as the GUID it is read as: the first four bytes as a
// little-endian 32-bit number, the next two pairs as little-endian 16-bit
// numbers, then the last eight bytes; 32 upper-case hexadecimal digits.
QString FormatDigestHex(const unsigned char* digest);

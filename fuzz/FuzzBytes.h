#pragma once
// The fuzzer's bytes as a QByteArray that does not copy them, so a read one
// byte past their end is caught by the address sanitizer.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

inline QByteArray fuzzBytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
}

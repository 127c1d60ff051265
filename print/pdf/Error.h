#pragma once
// The one failure the PDF writer raises: a file that cannot be made, written
// or read, a stream that cannot be compressed, a document left incomplete.
#include <QString>

#include <stdexcept>

namespace pdf {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
};

} // namespace pdf

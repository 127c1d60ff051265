#pragma once
// Readable QStrings in test failures: GoogleTest finds this printer by
// argument-dependent lookup (QString sits in the global namespace).
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

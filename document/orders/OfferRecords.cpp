/*
 * Looks up an offer's packages by code, rebuilding the index only when IndexStale says that
 * packages were appended since the last search.
 */
#include "document/orders/OfferRecords.h"

int OfferRecord::FindPackage(const QString& code) {
    if (IndexStale) {
        CodeIndex.clear();
        for (int i = 0; i < Packages.size(); ++i) {
            if (!Packages[i].Code.isEmpty())
                CodeIndex.emplace(Packages[i].Code, i); // the first of a code stays
        }
        IndexStale = false;
    }
    const auto found = CodeIndex.find(code);
    return found == CodeIndex.end() ? -1 : found->second;
}

std::uint32_t TextHash(const QString& text) {
    std::uint32_t hash = 0;
    // Unsigned overflow wraps modulo 2^32. Example: "ab" gives 97 * 33 + 98 = 3299.
    for (const QChar c : text)
        hash = hash * 33u + c.unicode();
    return hash;
}

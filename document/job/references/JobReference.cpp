/*
 * Builds and splits the texts that name a job, telling the key from the name by its fixed length.
 */
#include "document/job/references/JobReference.h"

#include "base/Globals.h"
#include "base/TextUtils.h"

namespace {
constexpr int kJobKeyLength = 8;
}

bool IsJobReference(const QString& text) {
    return text.startsWith(JobReferencePrefix(), Qt::CaseSensitive);
}

QString MakeJobReference(const QString& name, const QString& key) {
    QString reference = JobReferencePrefix() + name;
    if (!key.isEmpty())
        reference += QLatin1Char(':') + key;
    return reference;
}

void SplitJobReference(const QString& reference, QString& name, QString& key) {
    QString rest = reference;
    if (IsJobReference(rest))
        NextCsvField(rest, QLatin1Char(':')); // drops "SQL" and its colon
    // "SQL:A:B:12345678" leaves "A:B:12345678", 12 characters, so the colon is expected at 3 and
    // the name is "A:B".
    const int colon = rest.size() - kJobKeyLength - 1;
    // The length test comes first, as a shorter text would give a negative position.
    if (rest.size() > kJobKeyLength && rest.at(colon) == QLatin1Char(':')) {
        name = rest.left(colon);
        key = rest.right(kJobKeyLength);
    } else {
        name = rest;
    }
}

#pragma once
// Job references: the texts that name a job outside the back-end, "SQL:" and
// the job name, followed by ":" and the 8-character JobKey for a job that
// exists. The recent-file list, the command line and the file commands pass
// jobs around in this form.
#include <QString>

// The text begins with "SQL:" (case-sensitive).
bool IsJobReference(const QString& text);

// "SQL:" + name, then ":" + key when the key is not empty.
QString MakeJobReference(const QString& name, const QString& key);

// Splits a reference into the job name and key. The key is recognised only as
// the last eight characters after a colon, so names may hold colons; without
// one the whole text (after the prefix) is the name and key is left as it was.
void SplitJobReference(const QString& reference, QString& name, QString& key);

#pragma once
// Texts the SQL back-end makes without a connection: the scope filters of
// season/workspace/account/job-scoped tables, random object codes, the job
// file name and the expansion of folder path patterns.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// WHERE condition (no parameters) selecting the scoped rows that apply to a
// job with these ids (0 = none): rows not bound to a job whose season,
// workspace and account each equal the job's or are null (null required
// where the job has none), and, when jobId is not 0, the rows of that job.
QByteArray MakeScopeFilter(int seasonId, int workspaceId, int accountId, int jobId);

// WHERE condition addressing the rows of exactly one scope; the caller binds
// the ids of the parts it has, in the order season, workspace, account, job.
QByteArray MakeScopeCondition(bool hasSeason, bool hasWorkspace, bool hasAccount, bool withJob);

// The characters of new object codes: no 0, 1, I or O.
inline const char* RandomCodeAlphabet() {
    return "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
}
// A new 8-character code from the system's secure random source. Runs of
// four or more letters that hold a vowel are broken up with a digit (or "A"),
// so codes do not spell words.
QString MakeRandomCode();
// The same over given random values, for tests: values are the eight 16-bit
// draws, randomInt behaves like RandomInt of base/SystemUtils.h.
QString MakeRandomCode(const quint16 (&values)[8], const std::function<int(int n, bool oneBased)>& randomInt);

// The job name made a file name by MakeValidFileName: each character that
// file names may not hold (" \ / : | > < ? *) replaced by "_"; empty for a
// name that holds "..".
QString MakeJobFileName(const QString& jobName);

struct ExpandedPath {
    bool Complete = true; // every token had a value
    QString Text;
};

// Expands a folder path pattern: "@+" is the job file name, "@<name>" the
// value of a job field ("jobname" again the job file name), read through
// fieldValue. Every inserted value is made a valid file name, so a value can
// never add folders or climb out of the folder it is written into; a value
// that is empty, or refused for holding "..", leaves its place empty and
// marks the result incomplete. An "@<" without ">" cuts the text there.
// Inserted values are never expanded again.
ExpandedPath ExpandPathPattern(const QString& pattern, const QString& jobFileName,
                               const std::function<QString(const QString& field)>& fieldValue);

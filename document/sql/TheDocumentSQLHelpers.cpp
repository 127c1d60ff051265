/*
 * Builds SQL scope conditions, random codes, file names and folder paths purely from its arguments
 * and random draws. MakeScopeFilter writes the ids into the text and also admits rows with null
 * parts, while MakeScopeCondition leaves placeholders for one exact combination. The code
 * generator without arguments draws the random values and hands them to the other overload, which
 * does the work. File names and inserted path values all pass through MakeValidFileName.
 */
#include "document/sql/TheDocumentSQLHelpers.h"

#include "base/PathUtils.h"
#include "base/SystemUtils.h"

#include <cstring>

QByteArray MakeScopeFilter(int s, int w, int a, int j) {
    // Written with =X (equal to the job's id) and !X (null); replaced below.
    QByteArray text = "(";
    if (!s && !w && !a)
        text += "!S & !W & !A";
    else if (s && !w && !a)
        text += "(=S | !S) & !W & !A";
    else if (!s && w && !a)
        text += "!S & (=W | !W) & !A";
    else if (!s && !w && a)
        text += "!S & (=A | !A) & !W";
    else if (s && w && !a)
        text += "((=S & =W) | (!S & !W) | (=S & !W) | (!S & =W)) & !A";
    else if (s && !w && a)
        text += "((=S & =A) | (!S & !A) | (=S & !A) | (!S & =A)) & !W";
    else if (!s && w && a)
        text += "((=W & =A) | (!W & !A) | (=W & !A) | (!W & =A)) & !S";
    else
        text += "(=S & =W & =A) | (!S & !W & !A) | (=S & =W & !A) | (=S & !W & =A) | (!S & =W & =A) | "
                "(=S & !W & !A) | (!S & =W & !A) | (!S & !W & =A)";
    // AND binds tighter than OR, so the job's own rows bypass the scope test: season 5 and job 9
    // give ((SeasonID=5 OR SeasonID IS NULL) AND WorkspaceID IS NULL AND AccountID IS NULL) AND
    // JobID IS NULL OR JobID=9. Joining this to further conditions needs parentheses around it.
    text += ") & !J";
    if (j)
        text += " | =J";

    // Only column names and numbers are put in, so no later replacement can hit text inserted by
    // an earlier one.
    text.replace("=S", "SeasonID=" + QByteArray::number(s));
    text.replace("=W", "WorkspaceID=" + QByteArray::number(w));
    text.replace("=A", "AccountID=" + QByteArray::number(a));
    text.replace("=J", "JobID=" + QByteArray::number(j));
    text.replace("!S", "SeasonID IS NULL");
    text.replace("!W", "WorkspaceID IS NULL");
    text.replace("!A", "AccountID IS NULL");
    text.replace("!J", "JobID IS NULL");
    text.replace("&", "AND");
    text.replace("|", "OR");
    return text;
}

QByteArray MakeScopeCondition(bool s, bool w, bool a, bool j) {
    QByteArray text = "SeasonID";
    text += s ? "=?" : " IS NULL";
    text += " AND WorkspaceID";
    text += w ? "=?" : " IS NULL";
    text += " AND AccountID";
    text += a ? "=?" : " IS NULL";
    // Without j the JobID column is not tested at all, whereas the other three then require null.
    if (j)
        text += " AND JobID=?";
    return text;
}

QString MakeRandomCode(const quint16 (&values)[8], const std::function<int(int, bool)>& randomInt) {
    const char* alphabet = RandomCodeAlphabet();
    const char* firstLetter = std::strchr(alphabet, 'A');
    char code[8];
    // The alphabet has 32 characters, so the low five bits of a draw always give a valid index.
    for (int i = 0; i < 8; ++i)
        code[i] = alphabet[values[i] & 31];

    auto isLetter = [](char c) { return c >= 'A'; };
    auto isVowel = [](char c) { return c == 'A' || c == 'E' || c == 'U'; };
    int run = 0;
    int consonants = 0;
    for (int i = 0; i < 8; ++i) {
        if (!isLetter(code[i])) {
            run = consonants = 0;
            continue;
        }
        ++run;
        if (!isVowel(code[i]))
            ++consonants;
        // A run of consonants alone passes at any length until a vowel joins it: BCDFG stays, but
        // BCDFA is caught at its fifth letter, with run 5 and consonants 4.
        if (run >= 4 && consonants < run) {
            // Somewhere within the run (never before its first letter), one of
            // "3456789A".
            const int at = i - randomInt(run - 1, false);
            // A one-based draw of 1 to 8 becomes an offset of -7 to 0 from "A", reaching back into
            // the digits before it.
            code[at] = firstLetter[randomInt(8, true) - 8];
            run = consonants = 0;
            // Scanning resumes after the replaced character, so the letters behind it are counted
            // afresh.
            i = at;
        }
    }
    return QString::fromLatin1(code, 8);
}

QString MakeRandomCode() {
    quint16 values[8];
    RandomBytes(values, sizeof values);
    return MakeRandomCode(values, RandomInt);
}

QString MakeJobFileName(const QString& jobName) {
    return MakeValidFileName(jobName);
}

ExpandedPath ExpandPathPattern(const QString& pattern, const QString& jobFileName,
                               const std::function<QString(const QString&)>& fieldValue) {
    ExpandedPath result;
    const QString jobPart = MakeValidFileName(jobFileName);
    // Like every "@+", one beyond a cut still needs a job file name.
    if (jobPart.isEmpty() && pattern.contains(QLatin1String("@+")))
        result.Complete = false;
    auto insert = [&result](const QString& value) {
        const QString safe = MakeValidFileName(value);
        if (safe.isEmpty())
            result.Complete = false;
        result.Text += safe;
    };

    int from = 0;
    while (from < pattern.size()) {
        const int at = pattern.indexOf(QLatin1Char('@'), from);
        // A lone "@" at the very end is copied as plain text.
        if (at < 0 || at + 1 >= pattern.size()) {
            result.Text += pattern.mid(from);
            break;
        }
        result.Text += pattern.mid(from, at - from);
        const QChar kind = pattern[at + 1];
        if (kind == QLatin1Char('+')) {
            insert(jobPart);
            from = at + 2;
        } else if (kind == QLatin1Char('<')) {
            const int close = pattern.indexOf(QLatin1Char('>'), at + 2);
            if (close < 0)
                return result; // an unclosed token cuts the text
            const QString name = pattern.mid(at + 2, close - at - 2);
            if (name.compare(QLatin1String("jobname"), Qt::CaseInsensitive) == 0)
                insert(jobPart);
            else
                insert(fieldValue ? fieldValue(name) : QString());
            from = close + 1;
        } else {
            // Only the "@" is consumed, so "@@+" yields "@" followed by the job file name.
            result.Text += QLatin1Char('@');
            from = at + 1;
        }
    }
    return result;
}

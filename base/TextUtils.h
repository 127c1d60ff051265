#pragma once
// Text helpers: code-page conversions, hand-written XML escaping, reading of
// separated-value lines and key=value lists, trimming of blanks, and number
// texts (a reader that takes the point or the locale's decimal separator, and
// a writer with 7 significant digits).
//
// Wide text is QString (UTF-16). The "ANSI" code page (0) is UTF-8 here.
#include <QByteArray>
#include <QChar>
#include <QMap>
#include <QString>

constexpr int CP_ACP = 0; // the machine's 8-bit code page: UTF-8 here
constexpr int CP_UTF8 = 65001;
constexpr int CP_WINDOWS_1252 = 1252;

// 8-bit text in a Windows code page; an empty input gives an empty result.
// Characters the code page cannot hold become "?"; bytes that are not valid
// in it become U+FFFD. An unknown code page throws CMyException E_INVALIDARG.
QByteArray ToMultiByte(const QString& text, int codePage);
QString FromMultiByte(const QByteArray& bytes, int codePage);

inline QByteArray ToUtf8(const QString& text) {
    return text.toUtf8();
}
// Decodes the whole array, embedded NULs included.
inline QString FromUtf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes.constData(), bytes.size());
}
inline QByteArray ToAnsi(const QString& text) {
    return text.toUtf8();
}
inline QString FromAnsi(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

// "&" "<" ">" "'" '"' and line ends as entities, tab kept, other control
// characters U+0001..U+001F removed.
QString XmlEscape(const QString& text);
QByteArray XmlEscapeToUtf8(const QString& text);
// Undoes the five named entities only; numeric references stay as they are.
QString XmlUnescape(const QString& text);
// The text between the first "<tag>" and the first "</tag>"; empty when
// either is missing.
QString GetXmlElementText(const QString& text, const QString& tag);

// Removes the first field and its separator from the line and returns it. A
// field starting with a double quote runs to a quote followed by the
// separator (or the line's last quote); doubled quotes inside stand for one.
QString NextCsvField(QString& line, QChar separator);

// "key=value,key=value": "&equals;" in keys stands for "=", "&comma;" in
// values for ",", and values are XML-unescaped. A part without exactly one
// "=" is ignored; a later key replaces an earlier one.
QMap<QString, QString> ParseKeyValueList(const QString& text);

// Reads a number written with "." or the C library's locale decimal
// separator. Sets errno: 0 on success, ERANGE for empty text, trailing
// characters or an out-of-range number, which all give 0.
double ParseDouble(const QString& text);
double ParseDouble(const QByteArray& text);
double ParseDouble(const char* text);
// The same with the locale's separator given explicitly.
double ParseDoubleWithSeparator(const QByteArray& text, const QByteArray& decimalSeparator);
// The leading number of text as the C library's strtod reads it in the "C"
// locale ("." the separator, "nan" and "inf" included); 0 without one.
double LeadingDoubleC(const QString& text);

// The text without leading and trailing blanks. Only the space (U+0020)
// counts: tabs and other white space stay.
QString TrimSpaces(const QString& text);

// The number with at most 7 significant digits and the point as decimal
// separator, in fixed notation (exponent notation for very large and very
// small values); a whole number keeps one decimal zero: 12 gives "12.0",
// 0.25 "0.25", 0 "0.0".
QString FormatNumber(double value);

// Orders texts without regard to case (for std::map and std::set keys).
struct CaseInsensitiveLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

#include "base/TextUtils.h"

#include "base/errors/Exception.h"

#include <QTextCodec>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Qt's codec for a Windows code page; null for UTF-8 and the ANSI code page.
QTextCodec* CodecFor(int codePage) {
    if (codePage == CP_ACP || codePage == CP_UTF8)
        return nullptr;
    QByteArray name;
    if (codePage == 1200)
        name = "UTF-16LE";
    else if (codePage == 1201)
        name = "UTF-16BE";
    else if (codePage == 20127)
        name = "US-ASCII";
    else if (codePage >= 28591 && codePage <= 28599)
        name = "ISO-8859-" + QByteArray::number(codePage - 28590);
    else if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
        name = "windows-" + QByteArray::number(codePage);
    else
        name = "CP" + QByteArray::number(codePage);
    QTextCodec* codec = QTextCodec::codecForName(name);
    if (!codec)
        throw CMyException(E_INVALIDARG, QStringLiteral("Unknown code page %1").arg(codePage));
    return codec;
}

const char kNumberChars[] = "+-0123456789dDeE";

int SkipNumberChars(const QByteArray& text, int from) {
    while (from < text.size() && text[from] != '\0' && std::strchr(kNumberChars, text[from]))
        ++from;
    return from;
}

// strtod in the "C" locale, so that the point is always the separator.
double StrtodC(const char* begin, char** end) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(begin, end, cLocale);
}

} // namespace

QByteArray ToMultiByte(const QString& text, int codePage) {
    QTextCodec* codec = CodecFor(codePage);
    if (text.isEmpty())
        return QByteArray();
    return codec ? codec->fromUnicode(text) : text.toUtf8();
}

QString FromMultiByte(const QByteArray& bytes, int codePage) {
    QTextCodec* codec = CodecFor(codePage);
    if (bytes.isEmpty())
        return QString();
    // Qt 5's fromUtf8(QByteArray) stops at the first NUL; decode the full length.
    return codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes.constData(), bytes.size());
}

QString XmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\t':
            out += c;
            break;
        case '\n':
            out += QLatin1String("&#xA;");
            break;
        case '\r':
            out += QLatin1String("&#xD;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        default:
            if (c.unicode() < 1 || c.unicode() > 0x1F)
                out += c;
            // Other control characters cannot stand in XML 1.0: dropped.
        }
    }
    return out;
}

QByteArray XmlEscapeToUtf8(const QString& text) {
    return XmlEscape(text).toUtf8();
}

QString XmlUnescape(const QString& text) {
    static const struct {
        QLatin1String entity;
        QChar character;
    } kEntities[] = {
            {QLatin1String("&lt;"), QLatin1Char('<')},   {QLatin1String("&gt;"), QLatin1Char('>')},
            {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&apos;"), QLatin1Char('\'')},
            {QLatin1String("&quot;"), QLatin1Char('"')},
    };
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        if (text[i] == QLatin1Char('&')) {
            bool replaced = false;
            for (const auto& e : kEntities) {
                if (QStringRef(&text, i, qMin(e.entity.size(), text.size() - i)) == e.entity) {
                    out += e.character;
                    i += e.entity.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        out += text[i++];
    }
    return out;
}

QString GetXmlElementText(const QString& text, const QString& tag) {
    if (text.isEmpty()) // pages built without settings ask often
        return QString();
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QLatin1String("</") + tag + QLatin1Char('>');
    const int start = text.indexOf(open);
    const int end = text.indexOf(close);
    if (start < 0 || end < 0)
        return QString();
    const int from = start + open.size();
    return end < from ? QString() : text.mid(from, end - from);
}

QString NextCsvField(QString& line, QChar separator) {
    if (line.isEmpty())
        return QString();
    const QChar quote = QLatin1Char('"');
    QString field;
    if (line[0] == quote) {
        int p = 1;
        while ((p = line.indexOf(quote, p)) >= 0 && !(p + 1 < line.size() && line[p + 1] == separator))
            ++p;
        if (p >= 0) {
            field = line.mid(1, p - 1);
            line = line.mid(p + 2);
        } else {
            const int last = line.lastIndexOf(quote);
            field = last == 0 ? line.mid(1) : line.mid(1, last - 1);
            line.clear();
        }
        field.replace(QLatin1String("\"\""), QLatin1String("\""));
        return field;
    }
    const int p = line.indexOf(separator);
    if (p < 0) {
        field = line;
        line.clear();
    } else {
        field = line.left(p);
        line = line.mid(p + 1);
    }
    return field;
}

QMap<QString, QString> ParseKeyValueList(const QString& text) {
    QMap<QString, QString> map;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        QStringList pieces = part.split(QLatin1Char('='));
        if (pieces.size() != 2)
            continue;
        const QString key = pieces[0].replace(QLatin1String("&equals;"), QLatin1String("="));
        const QString value = XmlUnescape(pieces[1].replace(QLatin1String("&comma;"), QLatin1String(",")));
        map.insert(key, value);
    }
    return map;
}

double ParseDoubleWithSeparator(const QByteArray& input, const QByteArray& decimalSeparator) {
    const QByteArray text = input.trimmed();
    if (text.isEmpty()) {
        errno = ERANGE;
        return 0;
    }
    int end = SkipNumberChars(text, 0);
    int separatorAt = -1;
    int separatorLength = 0;
    if (end < text.size()) {
        if (text[end] == '.') {
            separatorLength = 1;
        } else if (!decimalSeparator.isEmpty() && text.mid(end).startsWith(decimalSeparator)) {
            separatorLength = decimalSeparator.size();
        }
        if (separatorLength > 0) {
            separatorAt = end;
            end = SkipNumberChars(text, end + separatorLength);
        }
    }
    if (end < text.size()) {
        errno = ERANGE;
        return 0;
    }
    // Converted in the "C" locale, so the separator found becomes the point.
    QByteArray number = text;
    if (separatorAt >= 0)
        number.replace(separatorAt, separatorLength, ".");
    errno = 0;
    char* stop = nullptr;
    const double value = StrtodC(number.constData(), &stop);
    if (errno != 0)
        return 0;
    if (stop != number.constData() + number.size()) {
        errno = ERANGE;
        return 0;
    }
    return value;
}

double ParseDouble(const QByteArray& text) {
    const lconv* conv = std::localeconv();
    return ParseDoubleWithSeparator(text, QByteArray(conv && conv->decimal_point ? conv->decimal_point : "."));
}

double ParseDouble(const QString& text) {
    return ParseDouble(text.toUtf8());
}

double ParseDouble(const char* text) {
    return ParseDouble(QByteArray(text));
}

double LeadingDoubleC(const QString& text) {
    return StrtodC(text.toUtf8().constData(), nullptr);
}

QString TrimSpaces(const QString& text) {
    const QChar blank = QLatin1Char(' ');
    int begin = 0;
    int end = text.size();
    while (begin < end && text[begin] == blank)
        ++begin;
    while (end > begin && text[end - 1] == blank)
        --end;
    return text.mid(begin, end - begin);
}

QString FormatNumber(double value) {
    constexpr int kSignificantDigits = 7;
    QString text = QString::number(value, 'g', kSignificantDigits);
    // "g" drops the point of a whole number; the number text keeps one zero
    // after it, so that it reads as a decimal.
    const bool whole = !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
                       (text.isEmpty() || text.back().isDigit());
    if (whole)
        text += QLatin1String(".0");
    return text;
}

/*
 * Turns the body of a storage answer into one short line for a failure text. The body is tried as
 * an S3 error document first and taken as plain UTF-8 when that gives nothing. Secrets are then
 * replaced, blanks folded and the line cut, in that order.
 */
#include "delivery/storage/S3AnswerText.h"

#include <QXmlStreamReader>

namespace {

// "<code>: <message>" of an S3 error document; empty for anything else.
QString ErrorDocumentText(const QByteArray& body) {
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Error"))
        return QString();
    QString code;
    QString message;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Code"))
            code = xml.readElementText();
        else if (xml.name() == QLatin1String("Message"))
            message = xml.readElementText();
        else
            xml.skipCurrentElement();
        // Reading stops once both are known, so what follows them in the document no longer
        // matters.
        if (!code.isEmpty() && !message.isEmpty())
            break;
    }
    if (code.isEmpty())
        return message;
    return message.isEmpty() ? code : code + QStringLiteral(": ") + message;
}

QString OneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            blank = true;
            continue;
        }
        // A blank is written only ahead of a later character, so none stays at either end: " a \n
        // b " gives "a b".
        if (blank && !line.isEmpty())
            line += QLatin1Char(' ');
        blank = false;
        line += c;
    }
    return line;
}

} // namespace

QString S3AnswerText(const QByteArray& body, const QList<QByteArray>& secrets) {
    QString text = ErrorDocumentText(body);
    if (text.isEmpty())
        text = QString::fromUtf8(body.left(4 * kAnswerTextChars));
    // Before the text is cut, so that no part of a secret stays at its end.
    for (const QByteArray& secret : secrets) {
        // Replacing an empty string would insert the mark around each character, and the security
        // token may be empty.
        if (!secret.isEmpty())
            text.replace(QString::fromUtf8(secret), QStringLiteral("…"));
    }
    return OneLine(text).left(kAnswerTextChars);
}

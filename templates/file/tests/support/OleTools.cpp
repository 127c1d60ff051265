#include "OleTools.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace oletest {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " failed: " << err.toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QMap<QString, QString> oleList(const QString& file) {
    QMap<QString, QString> streams;
    const QString out = run(QStringLiteral(QUENVAR_PYTHON3), {QStringLiteral(QUENVAR_OLE_SCRIPT), file, "list"});
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const int tab = line.indexOf('\t');
        streams.insert(line.left(tab), line.mid(tab + 1));
    }
    return streams;
}

QByteArray oleRead(const QString& file, const QString& streamPath) {
    const QString out =
            run(QStringLiteral(QUENVAR_PYTHON3), {QStringLiteral(QUENVAR_OLE_SCRIPT), file, "read", streamPath});
    return QByteArray::fromHex(out.trimmed().toLatin1());
}

QString oleHeader(const QString& file) {
    return run(QStringLiteral(QUENVAR_PYTHON3), {QStringLiteral(QUENVAR_OLE_SCRIPT), file, "header"}).trimmed();
}

QStringList gsfListNames(const QString& file) {
    // Lines look like "f       12 @Header" or "d        0 @Images".
    QStringList names;
    const QString out = run(QStringLiteral("gsf"), {QStringLiteral("list"), file});
    static const QRegularExpression line(QStringLiteral("^[fd]\\s+\\d+\\s+(.+)$"));
    for (const QString& text : out.split('\n', Qt::SkipEmptyParts)) {
        const auto match = line.match(text.trimmed());
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

} // namespace oletest

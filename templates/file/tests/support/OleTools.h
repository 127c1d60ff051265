#pragma once
// The independent readers the compound-file tests check our files with:
// olefile (python3) and libgsf's command-line tool.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace oletest {

// Runs a program and returns its standard output; fails the test (and
// returns an empty text) when it does not end with exit code 0.
QString run(const QString& program, const QStringList& arguments);

// Every stream of the file as olefile reads it: path -> "size<TAB>md5".
QMap<QString, QString> oleList(const QString& file);
// One stream's bytes as olefile reads them.
QByteArray oleRead(const QString& file, const QString& streamPath);
// "@Header" as olefile reads it: "magic version kind {GUID} counter".
QString oleHeader(const QString& file);
// The names `gsf list` prints for the file.
QStringList gsfListNames(const QString& file);

} // namespace oletest

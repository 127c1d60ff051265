#pragma once
// The tests' child processes: a tool run to its end, and a server stopped.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

namespace portaltest {

// Runs a program to its end with input on its standard input; true when it
// exited with 0. Its output (standard output and error) goes to output when
// given.
bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
             const QByteArray& input = QByteArray());

// Asks a running child to end, then ends it.
void StopChild(QProcess& process);

} // namespace portaltest

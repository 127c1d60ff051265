#pragma once
// The job named on the program's command line.
#include <QString>

class CTheDocument;

// Opens the job that the start-up argument names ("SQL:name:KEY"). When the
// argument is no job reference, or names no job, the operator is told (a
// box, or a line on stderr where no box can be shown); false then.
bool OpenStartupJob(CTheDocument& document, const QString& argument);

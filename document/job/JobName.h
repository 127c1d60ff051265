#pragma once
// The rules of a job's name: it is what the title and the job lists show, and
// it is stored in Jobs.Name.
#include <QString>

// The length of the column Jobs.Name, in characters.
constexpr int kJobNameMaxLength = 255;

// Why the name cannot be a job's name: empty (or only blanks), or longer than
// the column; an empty text when it can.
QString JobNameProblem(const QString& name);

// Throws CMyException (E_INVALIDARG) with the text of JobNameProblem when the
// name cannot be a job's name.
void CheckJobName(const QString& name);

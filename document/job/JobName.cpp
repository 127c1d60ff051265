#include "document/job/JobName.h"

#include "base/errors/Exception.h"

#include <QCoreApplication>

QString JobNameProblem(const QString& name) {
    if (name.trimmed().isEmpty())
        return QCoreApplication::translate("JobName", "Please enter a name for the job.");
    // The column counts characters; a character beyond the basic plane takes
    // two UTF-16 units in a QString.
    const int characters = name.toUcs4().size();
    if (characters > kJobNameMaxLength)
        return QCoreApplication::translate("JobName", "A job name can have at most %1 characters; this one has %2.")
                .arg(kJobNameMaxLength)
                .arg(characters);
    return QString();
}

void CheckJobName(const QString& name) {
    const QString problem = JobNameProblem(name);
    if (!problem.isEmpty())
        throw CMyException(E_INVALIDARG, problem);
}

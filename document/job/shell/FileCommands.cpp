// The titles and messages of the document's File commands (their handlers
// are CTheDocument's, in document/FileCommandHandlers.cpp).
#include "document/job/shell/FileCommands.h"

#include <QCoreApplication>

namespace {

// Looks the text up in the "FileCommands" translation context; without a translation the text
// itself comes back. The callers' literals are the lookup keys, so a reworded message loses its
// existing translation.
QString Translate(const char* text) {
    return QCoreApplication::translate("FileCommands", text);
}

} // namespace

QString NewJobTitle() {
    return Translate("New job");
}

QString OpenJobTitle() {
    return Translate("Open job");
}

QString DeleteJobQuestion(const QString& jobName) {
    return Translate("Delete the job \"%1\"?\n\nIts folders, subjects, families and images are deleted for good.")
            .arg(jobName);
}

QString DeleteJobFailedText(const QString& jobName, const QString& reason) {
    // The two-argument arg() fills both places in one pass: a job name that contains "%2" is shown
    // as typed.
    return Translate("The job \"%1\" was not deleted and stays open.\n\n%2").arg(jobName, reason);
}

QString ReadOnlyJobText() {
    return Translate("This file is read only. You can perform any function except import or edit images.\n"
                     "Any changes that you make, however, cannot be saved.");
}

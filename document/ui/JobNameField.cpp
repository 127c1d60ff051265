#include "document/ui/JobNameField.h"

#include "base/errors/ErrorReport.h"
#include "document/job/JobName.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>

void GuardJobNameField(QDialog& dialog, QDialogButtonBox& buttons, QLineEdit& name) {
    // QLineEdit counts UTF-16 units, never more than the column's characters.
    name.setMaxLength(kJobNameMaxLength);
    QObject::connect(&buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, &name] {
        const QString problem = JobNameProblem(name.text());
        if (problem.isEmpty()) {
            dialog.accept();
            return;
        }
        ShowMessage(problem, ReportIcon::Warning);
        name.setFocus();
    });
}

// The job-name field of the job forms: it stops at the column's length, and
// OK is refused with a message while the name is empty.
#include "document/ui/JobNameField.h"

#include "base/errors/ErrorReport.h"
#include "document/job/JobName.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(JobNameField, StopsAtTheColumnAndAcceptsOnlyANamedJob) {
    QDialog dialog;
    auto* name = new QLineEdit(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(name);
    layout->addWidget(buttons);
    GuardJobNameField(dialog, *buttons, *name);
    dialog.show();
    ScopedReportCapture reports;

    name->setText(QString(kJobNameMaxLength + 20, QLatin1Char('x')));
    EXPECT_EQ(name->text().size(), kJobNameMaxLength);

    for (const QString& empty : {QString(), QStringLiteral("  ")}) {
        reports.Clear();
        name->setText(empty);
        buttons->button(QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(reports.Count(), 1);
        EXPECT_EQ(reports.Reports().front().text, "Please enter a name for the job.");
        EXPECT_EQ(reports.Reports().front().icon, ReportIcon::Warning);
    }

    reports.Clear();
    name->setText(QStringLiteral("Spring School"));
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(reports.Count(), 0);
}

TEST(JobName, ProblemsOfANameCountCharactersNotUtf16Units) {
    const QString camera = QString::fromUtf8("\U0001F4F7"); // two UTF-16 units
    const struct {
        QString name;
        bool fits;
    } cases[] = {
            {QString(), false},
            {QStringLiteral("\t "), false},
            {QStringLiteral("A"), true},
            {QString(kJobNameMaxLength, QLatin1Char('x')), true},
            {QString(kJobNameMaxLength + 1, QLatin1Char('x')), false},
            {camera.repeated(kJobNameMaxLength), true},
            {camera.repeated(kJobNameMaxLength + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.left(12).toStdString() + " (" + std::to_string(c.name.size()) + " units)");
        EXPECT_EQ(JobNameProblem(c.name).isEmpty(), c.fits);
    }
}

} // namespace

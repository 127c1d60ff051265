// Modal dialogs on the offscreen platform: refused and reported unless the
// test answers them itself.
#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ModalDialog, IsRefusedWhereNoOneCanAnswerItUnlessTheTestAnswersIt) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Pick a job"));
    {
        ScopedReportCapture reports;
        EXPECT_EQ(RunModalDialog(dialog), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        ASSERT_EQ(reports.Reports().size(), 1);
        EXPECT_TRUE(reports.Reports()[0].text.contains(QLatin1String("\"Pick a job\"")));
    }

    ScopedAnsweredModalDialogs answered;
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    EXPECT_EQ(RunModalDialog(dialog), QDialog::Accepted);
}

} // namespace

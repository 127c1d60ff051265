// The graphic file dialog offscreen: where it starts and what it remembers.
#include "base/options/ProfilePaths.h"
#include "designer/ui/GraphicFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next modal file dialog with `file` (Cancel when empty) and
// tells the folder it showed.
void AnswerFileDialog(const QString& file, QString& shownFolder) {
    // Call this before opening the dialog: the zero timer fires inside its event loop. The file is
    // copied into the lambda, but shownFolder is held by reference and must outlive the dialog.
    QTimer::singleShot(0, [file, &shownFolder] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Read before a file is selected, as selecting one may change the dialog's folder.
        shownFolder = dialog->directory().absolutePath();
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(file);
        // QFileDialog keeps its accept protected, so the slot is called by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST(GraphicFileDialogTest, StartsInTheGraphicsFolderAndRemembersTheChosenFilesFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString start = root.filePath(QStringLiteral("start"));
    const QString pictures = root.filePath(QStringLiteral("pictures"));
    QDir().mkpath(start);
    QDir().mkpath(pictures);
    QFile logo(pictures + QStringLiteral("/logo.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.close();
    // The stored path ends in a slash, while the dialog tells its folder without one; hence the
    // two forms in the checks below.
    SetSingleFolderPath(SingleFolder::DesignGraphics, start + QLatin1Char('/'));

    QString shown;
    AnswerFileDialog(QString(), shown);
    EXPECT_TRUE(ChooseGraphicFile(nullptr).isEmpty());
    EXPECT_EQ(shown, start);
    EXPECT_EQ(SingleFolderPath(SingleFolder::DesignGraphics), start + QLatin1Char('/')) << "Cancel keeps the folder";

    AnswerFileDialog(logo.fileName(), shown);
    EXPECT_EQ(ChooseGraphicFile(nullptr), logo.fileName());
    EXPECT_EQ(SingleFolderPath(SingleFolder::DesignGraphics), pictures + QLatin1Char('/'));
    // The third dialog shows that the folder of the chosen file is not only stored but also used
    // as the next start.
    AnswerFileDialog(QString(), shown);
    ChooseGraphicFile(nullptr);
    EXPECT_EQ(shown, pictures);
}

} // namespace

/*
 * Checks how a template kind turns into a file dialog and how the dialog's answer turns back into
 * a path. A request built from the kind carries filters and default suffix, a QFileDialog is made
 * from it, and the choice is read back from that dialog without showing it. The last test replaces
 * the dialog by a function, to follow a choice into a DesignSource and into the start folder of
 * the next request.
 */
#include "templates/DesignSource.h"
#include "templates/ui/TemplateFileDialogWidget.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TemplateFileDialog, FiltersAndSuffixFollowTheKind) {
    // Kind -1 stands for any template: it gets every filter but no default suffix, as no single
    // one would fit.
    const TemplateFileRequest any = TemplateFileRequestFor(-1, false);
    EXPECT_EQ(any.filters.size(), 5);
    EXPECT_EQ(any.filters.first(), "All templates (*.oit *.oht)");
    EXPECT_TRUE(any.defaultSuffix.isEmpty());
    EXPECT_EQ(TemplateFileRequestFor(11, true).filters,
              (QStringList{"Order item strip templates (*.oit)", "All Files (*)"}));
    EXPECT_EQ(TemplateFileRequestFor(12, true).defaultSuffix, "oht");
    EXPECT_EQ(TemplateFileRequestFor(13, false).defaultSuffix, "pkg");
    // A kind without a suffix of its own falls back to the filter for all files.
    EXPECT_EQ(TemplateFileRequestFor(0, false).filters, QStringList{"All Files (*)"});
}

TEST(TemplateFileDialog, DialogIsSetUpFromTheRequestAndReadBack) {
    QTemporaryDir dir;
    TemplateFileRequest request = TemplateFileRequestFor(12, true);
    request.title = kSaveTemplateTitle;
    request.folder = dir.path();
    std::unique_ptr<QFileDialog> dialog = MakeTemplateFileDialog(request);
    EXPECT_EQ(dialog->windowTitle(), "Save job");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), "oht");
    EXPECT_EQ(dialog->nameFilters(), request.filters);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());

    std::unique_ptr<QFileDialog> open = MakeTemplateFileDialog(TemplateFileRequestFor(-1, false));
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);

    // Stands in for the operator's choice; when saving, the file need not exist yet.
    dialog->selectFile(dir.filePath("t.oht"));
    QString path;
    int filter = -1;
    ASSERT_TRUE(ReadTemplateFileChoice(*dialog, request, path, filter));
    EXPECT_EQ(path, dir.filePath("t.oht"));
    // The filter comes back as an index into request.filters, so 0 is the first one; the initial
    // -1 shows that it was really written.
    EXPECT_EQ(filter, 0);
}

// A new name typed as a full path through a folder with a dot in its name
// ("~/.local/...") still gets the default suffix; a typed suffix is kept.
TEST(TemplateFileDialog, ANameTypedAsAFullPathGetsTheDefaultSuffix) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral(".local/designs")));
    const QString folder = dir.filePath(QStringLiteral(".local/designs"));
    TemplateFileRequest request = TemplateFileRequestFor(12, true);
    request.folder = folder;
    const struct {
        QString typed, chosen;
    } cases[] = {
            {folder + QStringLiteral("/header"), folder + QStringLiteral("/header.oht")},
            {QStringLiteral("relative"), folder + QStringLiteral("/relative.oht")},
            {folder + QStringLiteral("/named.txt"), folder + QStringLiteral("/named.txt")},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QFileDialog> dialog = MakeTemplateFileDialog(request);
        // This is the object name of the name field inside Qt's own file dialog. A native dialog
        // has no such child, so the test depends on the widget version.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(edit);
        edit->setText(c.typed);
        // QFileDialog::accept is protected, so it is called by name through the meta-object. It
        // runs at once and completes the typed name: "relative" is taken against the request's
        // folder and gains ".oht".
        QMetaObject::invokeMethod(dialog.get(), "accept");
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.typed.toStdString();
        ASSERT_FALSE(dialog->selectedFiles().isEmpty());
        EXPECT_EQ(dialog->selectedFiles().first().toStdString(), c.chosen.toStdString());
    }
}

TEST(TemplateFileDialog, ChoiceBecomesAFileSourceAndTheNextStartFolder) {
    QTemporaryDir dir;
    QString seenFolder;
    // The replacement refers to locals of this test, so the previous function is put back before
    // they go.
    const auto previous = SetTemplateFileDialog([&](const TemplateFileRequest& request, QString& path, int&) {
        seenFolder = request.folder;
        path = dir.filePath("a.oit");
        return true;
    });
    DesignSource source;
    ASSERT_TRUE(ChooseTemplateFile(nullptr, kOpenTemplateTitle, 11, false, source));
    EXPECT_EQ(source.kind, DesignSource::File);
    EXPECT_EQ(source.path, dir.filePath("a.oit"));
    // The first call made the folder of a.oit the next start folder; this second call overwrites
    // seenFolder with what it was offered.
    ASSERT_TRUE(ChooseTemplateFile(nullptr, kOpenTemplateTitle, 11, false, source));
    EXPECT_EQ(seenFolder, QDir(dir.path()).absolutePath());
    SetTemplateFileDialog(previous);
}

} // namespace

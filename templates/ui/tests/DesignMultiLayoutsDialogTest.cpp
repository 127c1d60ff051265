// The multi-layouts dialog on a folder of real files, driven through its
// widgets.
#include "templates/ui/DesignMultiLayoutsDialog.h"

#include "base/errors/OperatorQuestion.h"
#include "templates/DesignSource.h"
#include "templates/ui/DialogHooks.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MultiLayoutsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        WriteMulti("Family.pmt", "Families", "FAM", {"one.plt", "two.plt", "three.plt"});
        WriteMulti("Class.pmt", "Classes", "CLS", {"group.plt"});
        // The QFile closes when SetUp returns, so its text is on disk before a test opens the
        // dialog.
        QFile junk(dir.filePath("junk.pmt"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a layout file");
    }
    // The choosers capture the fixture or a test's locals by reference and must be gone before
    // these are.
    void TearDown() override { SetFileChooser({}); }

    void WriteMulti(const QString& name, const QString& description, const QString& key, const QStringList& members) {
        DesignMultiLayoutFile file;
        file.New(dir.filePath(name));
        file.SetDescription(description);
        file.SetKey(key);
        // The index 1000 is past the end of these short lists; the tests read the members back in
        // the order given here, so each call appends.
        for (const QString& member : members)
            file.SetLayout(1000, member);
        file.Save();
    }

    // Loads the file from disk again, so a test sees what was really written and not the dialog's
    // working copy. EXPECT_TRUE is used because gtest's ASSERT macros cannot stand in a function
    // that returns a value.
    DesignMultiLayoutFile Read(const QString& name) {
        DesignMultiLayoutFile file;
        EXPECT_TRUE(file.Load(DesignSource::FromFile(dir.filePath(name))));
        return file;
    }

    static QStringList Members(const CDesignMultiLayoutsDlg& dialog) {
        QStringList names;
        for (int row = 0; row < dialog.LayoutList()->rowCount(); ++row)
            names << dialog.LayoutList()->item(row, 0)->text();
        return names;
    }

    QTemporaryDir dir;
};

TEST_F(MultiLayoutsDialogTest, ListsEveryFileOfTheFolderAndShowsTheFirst) {
    CDesignMultiLayoutsDlg dialog(dir.path());
    QComboBox* files = dialog.FilesBox();
    // The junk file is listed without a name, sorted first.
    ASSERT_EQ(files->count(), 3);
    EXPECT_EQ(files->itemText(0), "");
    EXPECT_EQ(files->itemText(1), "Class.pmt");
    EXPECT_EQ(files->itemText(2), "Family.pmt");

    files->setCurrentIndex(2);
    // QComboBox emits activated only when the user picks an entry, not from setCurrentIndex, so
    // the test emits it itself.
    emit files->activated(2);
    EXPECT_EQ(dialog.DescriptionEdit()->text(), "Families");
    EXPECT_EQ(Members(dialog), (QStringList{"one.plt", "two.plt", "three.plt"}));

    // Moving the first member up and the last member down is not offered.
    dialog.LayoutList()->setCurrentCell(0, 0);
    EXPECT_FALSE(dialog.UpButton()->isEnabled());
    EXPECT_TRUE(dialog.DownButton()->isEnabled());
    dialog.LayoutList()->setCurrentCell(2, 0);
    EXPECT_FALSE(dialog.DownButton()->isEnabled());
    // Moves three.plt from row 2 to row 1. A move has to change both the table and the working
    // copy, so the two are compared separately; if they drifted apart, later row numbers would
    // address the wrong member.
    QTest::mouseClick(dialog.UpButton(), Qt::LeftButton);
    EXPECT_EQ(Members(dialog), (QStringList{"one.plt", "three.plt", "two.plt"}));
    EXPECT_EQ(dialog.WorkingCopy().GetLayouts(), (QStringList{"one.plt", "three.plt", "two.plt"}));
    EXPECT_EQ(dialog.LayoutList()->currentRow(), 1);
    EXPECT_TRUE(dialog.RevertButton()->isEnabled());
    // The move was never saved, so the listed file still has the old order for Revert to bring
    // back.
    QTest::mouseClick(dialog.RevertButton(), Qt::LeftButton);
    EXPECT_EQ(Members(dialog), (QStringList{"one.plt", "two.plt", "three.plt"}));
}

// The same edit is made twice, first closed with reject and then with Done. Reading the file in
// between shows that the first dialog left CLS on disk.
TEST_F(MultiLayoutsDialogTest, DoneWritesTheEditedKeyAndCancelWritesNothing) {
    {
        CDesignMultiLayoutsDlg dialog(dir.path());
        dialog.FilesBox()->setCurrentIndex(1);
        emit dialog.FilesBox()->activated(1);
        // Selects the old key so that typing replaces it; otherwise NEW would be added to CLS.
        dialog.KeyEdit()->selectAll();
        QTest::keyClicks(dialog.KeyEdit(), "NEW");
        dialog.reject();
    }
    EXPECT_EQ(Read("Class.pmt").GetKey(), "CLS");
    {
        CDesignMultiLayoutsDlg dialog(dir.path());
        dialog.FilesBox()->setCurrentIndex(1);
        emit dialog.FilesBox()->activated(1);
        dialog.KeyEdit()->selectAll();
        QTest::keyClicks(dialog.KeyEdit(), "NEW");
        SetFileChooser([&](const FileChoice& choice) {
            EXPECT_FALSE(choice.save);
            // A full path is returned, yet the file is expected to hold the bare name extra.plt,
            // after group.plt. No such file exists in the folder, so adding a member does not
            // depend on it.
            return dir.filePath("extra.plt");
        });
        QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.DoneButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const DesignMultiLayoutFile written = Read("Class.pmt");
    EXPECT_EQ(written.GetKey(), "NEW");
    EXPECT_EQ(written.GetLayouts(), (QStringList{"group.plt", "extra.plt"}));
}

TEST_F(MultiLayoutsDialogTest, NewAndDeleteFiles) {
    CDesignMultiLayoutsDlg dialog(dir.path());
    SetFileChooser([&](const FileChoice& choice) {
        EXPECT_TRUE(choice.save);
        EXPECT_EQ(choice.defaultSuffix, "pmt");
        return dir.filePath("Banner.pmt");
    });
    // Banner.pmt sorts between the nameless entry and Class.pmt, so from here Class.pmt is at 2
    // and Family.pmt at 3.
    QTest::mouseClick(dialog.NewButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.FilesBox()->currentText(), "Banner.pmt");
    EXPECT_FALSE(QFile::exists(dir.filePath("Banner.pmt"))); // written only once edited and stored
    // Typing marks the working copy modified. Without this edit SaveWorkingCopy would return early
    // and picking another file would write nothing.
    QTest::keyClicks(dialog.DescriptionEdit(), "Banners");
    dialog.FilesBox()->setCurrentIndex(2);
    emit dialog.FilesBox()->activated(2); // stores the new file
    EXPECT_EQ(Read("Banner.pmt").GetDescription(), "Banners");

    // Deleting the last file leaves the selection on the new last one.
    dialog.FilesBox()->setCurrentIndex(3);
    emit dialog.FilesBox()->activated(3);
    ASSERT_EQ(dialog.FilesBox()->currentText(), "Family.pmt");
    // Answers the delete question with yes while it is in scope and records its text.
    ScopedQuestionAnswer yes(true);
    QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(yes.Questions().size(), 1);
    EXPECT_EQ(yes.Questions()[0], "Really delete compound layout file Family.pmt?");
    EXPECT_FALSE(QFile::exists(dir.filePath("Family.pmt")));
    EXPECT_EQ(dialog.FilesBox()->count(), 3);
    // Index 3 went with Family.pmt, so the selection falls back to 2, the last of the 3 entries
    // left.
    EXPECT_EQ(dialog.Selection(), 2);
    EXPECT_EQ(dialog.FilesBox()->currentText(), "Class.pmt");
}

// The operator makes a file and closes the dialog at once: nothing is
// written, the file is not listed when the dialog opens on its folder again,
// and New leaves the folder the dialog starts in as it was.
TEST_F(MultiLayoutsDialogTest, AFileMadeWithNewAndLeftUneditedIsNotWritten) {
    // Starts empty and differs from the folder the dialog opens on, so the count of 0 at the end
    // can only mean that Made.pmt was not written.
    QTemporaryDir other;
    const QString lastFolder = CDesignMultiLayoutsDlg::LastFolder();
    {
        CDesignMultiLayoutsDlg dialog(dir.path());
        SetFileChooser([&](const FileChoice& choice) {
            EXPECT_EQ(choice.title, "New job");
            return other.filePath("Made.pmt");
        });
        QTest::mouseClick(dialog.NewButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.FilesBox()->currentText(), "Made.pmt");
        QTest::mouseClick(dialog.DoneButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(QFile::exists(other.filePath("Made.pmt")));
    EXPECT_EQ(CDesignMultiLayoutsDlg::LastFolder(), lastFolder);
    // A second dialog lists the folder from disk, where a file that lived only in the first
    // dialog's list cannot appear.
    CDesignMultiLayoutsDlg again(other.path());
    EXPECT_EQ(again.FilesBox()->count(), 0);
}

// The file dialogs carry the titles of the compound layouts' dialog; no two
// controls share an Alt key (Alt+D pressed Delete where Description was
// meant).
TEST_F(MultiLayoutsDialogTest, FileDialogTitlesAndNoSharedAltKeys) {
    CDesignMultiLayoutsDlg dialog(dir.path());
    QStringList titles;
    SetFileChooser([&](const FileChoice& choice) {
        titles << choice.title;
        // An empty path means cancelled, so each button only asks for its file and the dialog
        // stays as it was for the next click.
        return QString();
    });
    QTest::mouseClick(dialog.OpenButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.NewButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    EXPECT_EQ(titles, (QStringList{"Open job", "New job", "Open job"}));

    QMap<QChar, QString> keys;
    QStringList texts;
    // Labels are gathered along with buttons because a label's Alt key leads to the field beside
    // it and can clash with a button's.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        texts << button->text();
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QString& text : texts) {
        const int at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size())
            continue;
        // The letter after the first & is the Alt key, in lower case since Alt+D and Alt+d are the
        // same: &Delete and &Description would both give d and fail the check below.
        const QChar key = text.at(at + 1).toLower();
        EXPECT_FALSE(keys.contains(key)) << text.toStdString() << " and " << keys.value(key).toStdString();
        keys[key] = text;
    }
}

} // namespace

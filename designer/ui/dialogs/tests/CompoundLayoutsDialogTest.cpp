// The compound layouts dialog offscreen on the files of a temporary folder,
// its saved files checked by xmllint.
#include "base/errors/OperatorQuestion.h"
#include "base/options/ProfilePaths.h"
#include "designer/ui/dialogs/DesignCompoundLayoutsDlg.h"
#include "templates/ui/DialogHooks.h"
#include "designer/ui/dialogs/tests/DialogControls.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Replaces the file chooser with one that returns a fixed path, so New can run without a file
// dialog. The destructor puts the previous chooser back, so nested scopes must end in reverse
// order.
class ScopedFileAnswer {
public:
    explicit ScopedFileAnswer(QString path) : m_previous(SetFileChooser([path](const FileChoice&) { return path; })) {}
    ~ScopedFileAnswer() { SetFileChooser(m_previous); }

private:
    FileChooser m_previous;
};

// Googletest builds a new fixture for each test, so every test starts with its own temporary
// folder and the same three files, whatever an earlier test saved or deleted.
class CompoundLayoutsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The size has three decimals so that rounding for display can be told from the stored
        // value, and the two members differ in CutAfter so that a move can be followed.
        Write("b.pct", "<BrevamontDesign type='CompoundLayout'><CompoundLayout Description='Bee' Key='K1' "
                       "PaperSize='10.125inch' Orientation='LeftRight'>\n"
                       "\t<Layout File='a.plt' CutAfter='1'/>\n\t<Layout File='c.plt' CutAfter='0'/>\n"
                       "</CompoundLayout></BrevamontDesign>");
        // The upper-case extension must be found as well as the lower-case one.
        Write("A.PCT", "<BrevamontDesign type='CompoundLayout'><CompoundLayout Description='Upper' Key='' "
                       "PaperSize='254.0mm' Orientation='TopDown'>\n</CompoundLayout></BrevamontDesign>");
        // Cut off inside a tag, so it cannot be parsed as XML.
        Write("broken.pct", "<BrevamontDesign type='CompoundLayout'><CompoundLay");
    }

    void Write(const char* name, const QByteArray& bytes) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, so a missing file makes the contains checks
    // fail; tests about existence ask QFile::exists instead.
    QByteArray Bytes(const char* name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // setCurrentIndex does not send activated, which Qt keeps for the operator's choice, so the
    // signal is sent by hand.
    static void Choose(CDesignCompoundLayoutsDlg& dialog, int index) {
        auto* files = Control<QComboBox>(dialog, 3350);
        files->setCurrentIndex(index);
        emit files->activated(index);
    }
    // Goes through key events because setText does not send textEdited, while typing and deleting
    // do.
    static void Type(QWidget& dialog, int id, const QString& text) {
        auto* edit = Control<QLineEdit>(dialog, id);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static QStringList Names(const CDesignCompoundLayoutsDlg& dialog) {
        QStringList names;
        for (const DesignCompoundLayoutFile& file : dialog.Files())
            names << file.GetName();
        return names;
    }

    QTemporaryDir m_dir;
};

TEST_F(CompoundLayoutsDialogTest, ABrokenFileIsNotListedAndAViewedFileKeepsItsBytes) {
    const QByteArray before = Bytes("b.pct");
    CDesignCompoundLayoutsDlg dialog(nullptr, m_dir.path());
    EXPECT_EQ(Names(dialog), (QStringList{QStringLiteral("A.PCT"), QStringLiteral("b.pct")}));
    EXPECT_EQ(Control<QComboBox>(dialog, 3350)->count(), 2);
    // No file was chosen yet: the first one listed is shown on opening, its size without the unit.
    EXPECT_EQ(Control<QLineEdit>(dialog, 3538)->text(), QStringLiteral("254.0"));

    Choose(dialog, 1);
    EXPECT_EQ(Control<QLineEdit>(dialog, 3361)->text(), QStringLiteral("Bee"));
    // 10.125 is shown as 10.13. Were the file written from the shown text, its size would change,
    // which the byte comparison at the end would catch.
    EXPECT_EQ(Control<QLineEdit>(dialog, 3538)->text(), QStringLiteral("10.13"));
    auto* members = Control<QTableWidget>(dialog, 3351);
    ASSERT_EQ(members->rowCount(), 2);
    EXPECT_EQ(members->item(1, 1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dialog.WorkingCopy().IsModified());
    EXPECT_FALSE(Control<QPushButton>(dialog, 3355)->isEnabled()) << "Revert";
    // Leaving a file is the moment an edited one is saved, so both the switch and the OK must pass
    // without a write.
    Choose(dialog, 0);
    dialog.accept();
    EXPECT_EQ(Bytes("b.pct"), before);
}

TEST_F(CompoundLayoutsDialogTest, AnEditIsSavedOnSwitchingAndXmllintReadsIt) {
    CDesignCompoundLayoutsDlg dialog(nullptr, m_dir.path());
    Choose(dialog, 1);
    auto* members = Control<QTableWidget>(dialog, 3351);
    members->setCurrentCell(0, 0);
    EXPECT_FALSE(Control<QPushButton>(dialog, 3358)->isEnabled()) << "the first member does not move up";
    // Moves a.plt from row 0 to row 1. The selection goes with it, which is why the same button is
    // disabled afterwards.
    Control<QPushButton>(dialog, 3359)->click();
    EXPECT_EQ(members->item(0, 0)->text(), QStringLiteral("c.plt"));
    EXPECT_FALSE(Control<QPushButton>(dialog, 3359)->isEnabled()) << "the last member does not move down";
    // These characters must be escaped in an XML attribute, so a plain copy of the text into the
    // file would not parse.
    Type(dialog, 3361, QStringLiteral("Two & <packs>"));
    EXPECT_TRUE(Control<QPushButton>(dialog, 3355)->isEnabled());
    // The switch alone saves b.pct; the dialog is never accepted in this test.
    Choose(dialog, 0);

    const QString saved = Path("b.pct");
    // Exit code 0 means well-formed. A missing xmllint also fails here, as execute then returns a
    // negative value.
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), saved}), 0);
    // The XPath string() result has its entities resolved, so it must equal the typed text.
    QProcess xpath;
    xpath.start(QStringLiteral("xmllint"),
                {QStringLiteral("--xpath"), QStringLiteral("string(//CompoundLayout/@Description)"), saved});
    ASSERT_TRUE(xpath.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(xpath.readAllStandardOutput()).trimmed(), QStringLiteral("Two & <packs>"));
    // Both members moved with their own CutAfter: c.plt keeps 0 and a.plt keeps 1.
    EXPECT_TRUE(Bytes("b.pct").contains("File='c.plt' CutAfter='0'/>\n\t<Layout File='a.plt' CutAfter='1'"));
}

TEST_F(CompoundLayoutsDialogTest, RevertShowsTheFileAsLastSaved) {
    CDesignCompoundLayoutsDlg dialog(nullptr, m_dir.path());
    Choose(dialog, 1);
    // The edit stays in the working copy, since neither a switch nor OK follows before Revert.
    Type(dialog, 3362, QStringLiteral("K2"));
    Control<QPushButton>(dialog, 3355)->click();
    EXPECT_EQ(Control<QLineEdit>(dialog, 3362)->text(), QStringLiteral("K1"));
    EXPECT_FALSE(Control<QPushButton>(dialog, 3355)->isEnabled());
    dialog.reject();
    EXPECT_TRUE(Bytes("b.pct").contains("Key='K1'"));
}

TEST_F(CompoundLayoutsDialogTest, DeleteSelectsTheNewLastAndNothingAfterTheOnlyFile) {
    // Answers yes to the confirmation and records the question texts, which are compared after the
    // first deletion only.
    ScopedQuestionAnswer yes(true);
    CDesignCompoundLayoutsDlg dialog(nullptr, m_dir.path());
    Choose(dialog, 1);
    Control<QPushButton>(dialog, 3354)->click();
    EXPECT_EQ(yes.Questions(), QStringList{QStringLiteral("Really delete compound layout file b.pct?")});
    EXPECT_FALSE(QFile::exists(Path("b.pct")));
    // Deleting index 1 of two files leaves index 0 as the last one. Deleting that too gives -1,
    // and the list and the delete button are disabled.
    EXPECT_EQ(dialog.Selection(), 0);
    EXPECT_EQ(dialog.WorkingCopy().GetName(), QStringLiteral("A.PCT"));
    Control<QPushButton>(dialog, 3354)->click();
    EXPECT_EQ(dialog.Selection(), -1);
    EXPECT_FALSE(Control<QPushButton>(dialog, 3354)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(dialog, 3350)->isEnabled());
}

TEST_F(CompoundLayoutsDialogTest, NewListsTheFileInOrderAndWritesItOnlyWhenEdited) {
    CDesignCompoundLayoutsDlg dialog(nullptr, m_dir.path());
    {
        // The fixed answer is limited to this one click.
        ScopedFileAnswer answer(Path("aa.pct"));
        Control<QPushButton>(dialog, 3353)->click();
    }
    // The new entry goes to its place by name, so b.pct moves from index 1 to 2; the later Choose
    // has to use 2.
    EXPECT_EQ(Names(dialog), (QStringList{QStringLiteral("A.PCT"), QStringLiteral("aa.pct"), QStringLiteral("b.pct")}));
    EXPECT_EQ(dialog.Selection(), 1);
    EXPECT_EQ(Control<QComboBox>(dialog, 3350)->currentText(), QStringLiteral("aa.pct"));
    EXPECT_TRUE(Control<QLineEdit>(dialog, 3361)->text().isEmpty());
    Choose(dialog, 2);
    EXPECT_FALSE(QFile::exists(Path("aa.pct"))) << "left without an edit, it is not written";

    // A listed name: its entry is replaced; the file only when saved.
    const QByteArray before = Bytes("b.pct");
    {
        ScopedFileAnswer answer(Path("b.pct"));
        Control<QPushButton>(dialog, 3353)->click();
    }
    // The list still holds two entries: the blank one took the place of the old b.pct, whose bytes
    // on disk are unchanged so far.
    EXPECT_EQ(Names(dialog), (QStringList{QStringLiteral("A.PCT"), QStringLiteral("b.pct")}));
    EXPECT_EQ(Control<QComboBox>(dialog, 3350)->count(), 2);
    EXPECT_EQ(dialog.Selection(), 1);
    EXPECT_TRUE(dialog.WorkingCopy().GetDescription().isEmpty());
    EXPECT_EQ(Bytes("b.pct"), before);
    Type(dialog, 3361, QStringLiteral("Fresh"));
    dialog.accept();
    EXPECT_TRUE(Bytes("b.pct").contains("Description='Fresh'"));
    // The save writes the blank entry with its new description, so the old members are gone from
    // the file.
    EXPECT_FALSE(Bytes("b.pct").contains("a.plt"));
}

TEST_F(CompoundLayoutsDialogTest, WithoutARememberedFolderItOpensEmpty) {
    // Clears the remembered folder, which the dialog falls back on when it is given none.
    SetSingleFolderPath(SingleFolder::DesignFiles, QString());
    CDesignCompoundLayoutsDlg dialog;
    EXPECT_TRUE(dialog.Files().isEmpty());
    EXPECT_FALSE(Control<QLineEdit>(dialog, 3361)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(dialog, 3352)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(dialog, 3353)->isEnabled());
}

} // namespace

// The find image and find subject dialogs on the real server: matches of
// active jobs only, listed while the operator types.
#include "app/tests/db/WorkstationFixture.h"
#include "app/ui/SqlFindDialogs.h"
#include "base/sql/Result.h"
#include "controls/lists/PickList.h"
#include "tests/support/WaitFor.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

// Fills a scratch database with an active and an inactive job, then types into the find dialogs
// and compares the rows they list. Setting a field's text starts a search that ends later, so a
// test calls WaitForRows before it reads the list, the selection or the OK button. The data
// carries the awkward cases: a column name with a backtick, a name with an apostrophe, and entries
// of the inactive job that begin like those of the active one.
class FindDialogsDb : public WorkstationFixture {
protected:
    void SetUp() override {
        SetUpOn(m_db.Name());
        // A failed ASSERT inside SetUpOn returns from that function alone, so it has to be checked
        // here before the connection is used.
        if (HasFatalFailure())
            return;
        sql::Server& db = *sql::GetConnection();
        // Job 2 is inactive. Its subject "Smart" and its image "Smog.jpg" also start with "Sm", so
        // they would turn up in the results if the dialogs stopped filtering by active jobs.
        db.Execute("INSERT INTO Jobs (JobID,JobKey,Name,IsActive) VALUES (1,'SPR','Spring',1),(2,'OLD','Old',0)");
        db.Execute("INSERT INTO Folders (FolderID,JobID,Name) VALUES (1,1,'Class 1'),(2,2,'Class 9')");
        // Detail fields of the whole database; the last name's holds a backtick.
        db.Execute("INSERT INTO Fields (FieldSet,Name,Type,Special) VALUES (1,'Last`Name',0,3),(1,'First',0,2),"
                   "(1,'Uid',0,6)");
        // The added columns must be named exactly as in the Fields rows above. The doubled
        // backtick stands for a single one inside a quoted identifier.
        db.Execute("ALTER TABLE SubjectDetails ADD COLUMN `Last``Name` VARCHAR(64) NULL, "
                   "ADD COLUMN First VARCHAR(64) NULL, ADD COLUMN Uid VARCHAR(64) NULL");
        // Each row holds subject id, job id, key, last name, first name and the Uid text.
        const char* subjects[][6] = {{"1", "1", "K1", "Smith", "Anna", "U1"},
                                     {"2", "1", "K2", "Smythe", "Bob", "U2"},
                                     {"3", "1", "K3", "O'Brien", "Cara", "U3"},
                                     {"4", "2", "K4", "Smart", "Dan", "U4"}};
        for (const auto& s : subjects) {
            const QString id = QString::fromLatin1(s[0]);
            // %2 is used for both the job and the folder, which works because each job has one
            // folder with the same number: subject 4 becomes (4,2,2,'K4').
            db.Execute(
                    QStringLiteral("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (%1,%2,%2,'%3')")
                            .arg(id, QString::fromLatin1(s[1]), QString::fromLatin1(s[2]))
                            .toUtf8());
            auto details =
                    db.Prepare("INSERT INTO SubjectDetails (SubjectID,`Last``Name`,First,Uid) VALUES (?,?,?,?)", 4);
            details->BindValue(0, sql::Value(id.toInt()));
            // Parameter 0 is the id, so the texts s[3] to s[5] go to parameters 1 to 3. Being
            // bound, "O'Brien" needs no doubled quote, unlike in the image INSERT below.
            for (int i = 0; i < 3; ++i)
                details->BindValue(i + 1, sql::Value::FromText(QString::fromUtf8(s[i + 3])));
            details->Execute();
        }
        db.Execute("INSERT INTO Images (ImageID,JobID,Name) VALUES (1,1,'Smile.jpg'),(2,1,'Smoke.jpg'),"
                   "(3,2,'Smog.jpg'),(4,1,'O''Brien.jpg')");
    }

    static void WaitForRows(const SqlSearchDialog& dialog) {
        EXPECT_TRUE(testsupport::WaitFor([&dialog] { return !dialog.IsSearching(); })) << "the search did not end";
        // One more pass lets events still queued at the end of the search run before the list is
        // read.
        QCoreApplication::processEvents();
    }
    static QStringList Rows(const CPickList& list) {
        QStringList rows;
        for (int i = 0; i < list.GetCount(); ++i)
            rows << list.GetItemText(i);
        return rows;
    }

    testdb::ScratchDatabase m_db{QStringLiteral("finddlg")};
};

TEST_F(FindDialogsDb, ImagesOfActiveJobsAreFoundByTheStartOfTheirName) {
    CSqlFindImageDlg dialog(nullptr, *sql::GetConnection());
    // Two hits leave nothing selected (-1), and an empty text empties the list instead of listing
    // everything.
    const struct {
        const char* typed;
        QStringList rows;
        int selected;
    } cases[] = {
            {"Sm", {"Smile.jpg, Spring", "Smoke.jpg, Spring"}, -1},
            {"O'B", {"O'Brien.jpg, Spring"}, 0}, // a single hit selects itself
            {"", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.NameField()->setText(QString::fromUtf8(c.typed));
        WaitForRows(dialog);
        EXPECT_EQ(Rows(*dialog.List()), c.rows);
        EXPECT_EQ(dialog.List()->GetCurSel(), c.selected);
    }
    // "O'" matches image 4 alone, which selects itself; that is why OK is enabled and accepts
    // without a click in the list.
    dialog.NameField()->setText(QStringLiteral("O'"));
    WaitForRows(dialog);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().ToInt(), 4);
}

TEST_F(FindDialogsDb, SubjectsAreFoundByNameIdOrKeyWithTheirFolderAndJob) {
    CSqlFindItemDlg dialog(nullptr, *sql::GetConnection());
    // The row's layout follows the field searched: by name it starts with the last name and ends
    // with the key, by id it starts with the Uid, and by key the key comes first with a colon.
    const struct {
        CSqlFindItemDlg::SearchKind field;
        const char* typed;
        QStringList rows;
    } cases[] = {
            {CSqlFindItemDlg::ByName,
             "Sm",
             {"Smith, Anna, U1 (Class 1) Spring  K1", "Smythe, Bob, U2 (Class 1) Spring  K2"}},
            {CSqlFindItemDlg::ByName, "O'Brien", {"O'Brien, Cara, U3 (Class 1) Spring  K3"}},
            {CSqlFindItemDlg::ById, "U2", {"U2, Bob, Smythe (Class 1) Spring  K2"}},
            {CSqlFindItemDlg::ByKey, "K3", {"K3: O'Brien, Cara, U3 (Class 1) Spring"}},
            {CSqlFindItemDlg::ByKey, "K4", {}}, // the inactive job's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Fields are not emptied between cases, so this also checks that text left over from the
        // case before does not affect the rows.
        dialog.Field(c.field)->setText(QString::fromUtf8(c.typed));
        WaitForRows(dialog);
        EXPECT_EQ(Rows(*dialog.List()), c.rows);
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.rows.size() == 1);
    }
    dialog.Field(CSqlFindItemDlg::ByKey)->setText(QStringLiteral("K2"));
    WaitForRows(dialog);
    dialog.OnOK();
    EXPECT_EQ(dialog.Result().ToInt(), 2);
}

// Shown at the size its layout asks for, as when it runs, each dialog has
// room for its list, and the rows a search finds are drawn in it.
TEST_F(FindDialogsDb, EachDialogShowsTheRowsItFound) {
    CSqlFindImageDlg images(nullptr, *sql::GetConnection());
    CSqlFindItemDlg subjects(nullptr, *sql::GetConnection());
    const struct {
        SqlFindDialog* dialog;
        QLineEdit* field;
    } cases[] = {{&images, images.NameField()}, {&subjects, subjects.Field(CSqlFindItemDlg::ByName)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->windowTitle().toStdString());
        c.dialog->show();
        CPickList& list = *c.dialog->List();
        EXPECT_GE(list.VisibleRows(), CPickList::kHintRows) << list.height();
        c.field->setText(QStringLiteral("Sm"));
        WaitForRows(*c.dialog);
        ASSERT_EQ(list.GetCount(), 2);
        const QImage drawn = list.grab().toImage();
        const QRgb base = list.palette().color(QPalette::Base).rgb();
        // The ASSERT on the rectangle keeps the pixel reads inside the image and fails for a row
        // that is cut off. After that, one pixel that differs from the base colour is enough to
        // count the row as drawn.
        for (int row = 0; row < list.GetCount(); ++row) {
            const QRect rect = list.GetItemRect(row);
            ASSERT_TRUE(list.contentsRect().contains(rect)) << row;
            bool inked = false;
            for (int y = rect.top(); y <= rect.bottom() && !inked; ++y)
                for (int x = rect.left(); x <= rect.right() && !inked; ++x)
                    inked = drawn.pixel(x, y) != base;
            EXPECT_TRUE(inked) << "row " << row << " is not drawn";
        }
        c.dialog->hide();
    }
}

TEST_F(FindDialogsDb, TypingIntoTheNameWhileTheIdHoldsTextKeepsAndSearchesTheTypedText) {
    CSqlFindItemDlg dialog(nullptr, *sql::GetConnection());
    dialog.show();
    QLineEdit* name = dialog.Field(CSqlFindItemDlg::ByName);
    QLineEdit* id = dialog.Field(CSqlFindItemDlg::ById);
    id->setText(QStringLiteral("U"));
    WaitForRows(dialog);
    // U1, U2 and U3; U4 belongs to the inactive job.
    EXPECT_EQ(dialog.List()->GetCount(), 3);
    name->setFocus();
    // Real key events are sent to the focused field, so the typed letter must survive the emptying
    // of the id field that goes with it.
    QTest::keyClicks(name, QStringLiteral("S"));
    WaitForRows(dialog);
    EXPECT_EQ(name->text(), "S");
    EXPECT_EQ(id->text(), "");
    EXPECT_EQ(Rows(*dialog.List()),
              QStringList({"Smith, Anna, U1 (Class 1) Spring  K1", "Smythe, Bob, U2 (Class 1) Spring  K2"}));
}

TEST_F(FindDialogsDb, WithoutALastNameFieldTheFocusGoesToTheIdField) {
    // The column stays in SubjectDetails; just its Fields row goes, and it must go before the
    // dialog is built.
    sql::GetConnection()->Execute("DELETE FROM Fields WHERE Special=3");
    CSqlFindItemDlg dialog(nullptr, *sql::GetConnection());
    EXPECT_FALSE(dialog.Field(CSqlFindItemDlg::ByName)->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), dialog.Field(CSqlFindItemDlg::ById));
    // Searches show an empty last name.
    dialog.Field(CSqlFindItemDlg::ByKey)->setText(QStringLiteral("K1"));
    WaitForRows(dialog);
    // The last name's place and its comma stay, hence "K1: , Anna".
    EXPECT_EQ(Rows(*dialog.List()), QStringList({"K1: , Anna, U1 (Class 1) Spring"}));
}

} // namespace

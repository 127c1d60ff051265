// The identification dialog offscreen over a seeded job on the private
// server: the list and its texts, the suggestions, the decisions as the
// database stores them, a failed write, entity creation and the saved state.
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/ui/Beep.h"
#include "document/tests/db/JobFixture.h"
#include "orders/identify/IdentifyRow.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class IdentifyDialogDb : public JobFixture {
protected:
    IdentifyDialogDb() : JobFixture(QStringLiteral("identify")) {}

    void SetUp() override {
        JobFixture::SetUp();
        Exec("ALTER TABLE SubjectDetails ADD LastName VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL");
        Exec("INSERT INTO Fields (FieldSet,Name,Type,Special) VALUES (3,'LastName',0,3),(3,'FirstName',0,2)");
        Exec("INSERT INTO Folders (FolderID,JobID,FolderKey,Name) VALUES (300,{J},'F5A','5A'),"
             "(301,{J},'F6B','6B'),(302,{J},'F6b','6b')");
        Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (500,{J},300,'S500'),"
             "(501,{J},NULL,'S501'),(502,{J},NULL,'S502'),(503,{J},NULL,'S503')");
        Exec("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName) VALUES (500,'Lee','Ann'),(501,'Kim','Bo'),"
             "(502,'Park','Jo'),(503,'Park','Jo')");
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,OrderCreated) VALUES "
             "(1,'O1',1,{J},'2026-05-01 10:00:00'),(2,'O2',1,{J},'2026-05-02 10:00:00')");
        // O1: Lee, Ann twice (x2 on the first), Ann, Lee swapped, a contact
        // with notes only, two equal Parks. O2: a deferred family.
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,Copies,SubjectID) VALUES "
             "(11,1,'I1',2,NULL),(12,1,'I2',1,NULL),(13,1,'I3',1,NULL),(14,1,'I4',1,NULL),(15,2,'I5',1,NULL),"
             "(16,1,'I6',1,501)");
        Exec("INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) VALUES (11,0),(12,0),(14,0),(15,2),(16,1)");
        Exec("INSERT INTO OrderItemIdentifyContacts (OrderItemID,Name,Phone,Email,Notes) VALUES "
             "(11,'Ann Lee','555',NULL,NULL),(13,NULL,NULL,NULL,'notes only')");
        Exec("INSERT INTO OrderItemIdentifySubjects (OrderItemID,Lastname,Firstname,Folder) VALUES "
             "(11,'Lee','Ann','5A'),(12,'Ann','Lee',NULL),(14,'Park','Jo',NULL),(16,'Kim','Bo',NULL)");
        Exec("INSERT INTO OrderItemIdentifyFamilies (OrderItemID,Name,Members,Folder) VALUES "
             "(15,'Lee','Ann, Tom','6B')");
    }

    void Exec(const char* statement) {
        connection->Execute(QByteArray(statement).replace("{J}", QByteArray::number(jobId)));
    }
    QString Text(const QByteArray& query) {
        const sql::Value value = Scalar(query);
        return value.IsNull() ? QString() : value.ToQString();
    }
    QString Statuses() {
        QStringList statuses;
        auto rows = connection->Execute("SELECT OrderItemID,Status,IFNULL(SubjectID,''),IFNULL(FamilyID,'') FROM "
                                        "OrderItems LEFT JOIN OrderItemIdentifyStatus USING (OrderItemID) ORDER BY "
                                        "OrderItemID");
        sql::Value a, b, c, d;
        while (rows->Next()) {
            rows->Get(0, &a), rows->Get(1, &b), rows->Get(2, &c), rows->Get(3, &d);
            statuses << QStringLiteral("%1:%2:%3:%4").arg(a.ToQString(), b.ToQString(), c.ToQString(), d.ToQString());
        }
        return statuses.join(QLatin1Char(' '));
    }

    // A dialog with its rows loaded, every filter on and the suggestion pass
    // run to its end.
    std::unique_ptr<OrdersItemsIdentifyDlg> Open() {
        auto dialog = std::make_unique<OrdersItemsIdentifyDlg>(document, nullptr);
        const QStringList states{"&Unidentified", "&Deferred", "&Voided", "Id&entified"};
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
            if (box->text().endsWith(QLatin1String(" only")))
                box->setChecked(false);
            else if (states.contains(box->text()))
                box->setChecked(true);
        }
        dialog->LoadItems();
        dialog->refilterItems();
        Settle();
        return dialog;
    }
    static void Settle() {
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    static int RowOf(OrdersItemsIdentifyDlg& dialog, const QString& itemKey) {
        for (int row = 0; row < dialog.ItemsTable()->rowCount(); ++row) {
            if (dialog.RowAt(row).itemKey == itemKey)
                return row;
        }
        return -1;
    }
    static void Select(OrdersItemsIdentifyDlg& dialog, const QStringList& itemKeys) {
        QTableWidget* table = dialog.ItemsTable();
        table->clearSelection();
        for (const QString& key : itemKeys) {
            const int row = RowOf(dialog, key);
            table->setCurrentCell(row, OrdersItemsIdentifyDlg::ColumnSupplied,
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        Settle();
    }
};

TEST_F(IdentifyDialogDb, TheListItsTextsAndSuggestions) {
    auto dialog = Open();
    QTableWidget* table = dialog->ItemsTable();
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        const IdentifyRow& r = dialog->RowAt(row);
        const QString order = table->item(row, OrdersItemsIdentifyDlg::ColumnOrder)->text();
        rows << r.itemKey + "|" + order.mid(order.indexOf(QLatin1String("O"))) + "|" +
                        table->item(row, OrdersItemsIdentifyDlg::ColumnContact)->text() + "|" +
                        table->item(row, OrdersItemsIdentifyDlg::ColumnSupplied)->text() + "|" +
                        QString::number(r.state) + (r.suggested ? "s" : "") + "|" +
                        table->item(row, OrdersItemsIdentifyDlg::ColumnIdentified)->text();
    }
    // I3 (notes only) is not listed; I2's swapped names find Lee, Ann; the
    // two equal Parks give no suggestion; the deferred family keeps its state.
    EXPECT_EQ(rows, (QStringList{
                            "I1|O1: (1 of 5)  x2|Ann Lee, 555|Lee, Ann [5A]|0s|Lee, Ann",
                            "I2|O1: (2 of 5) ||Ann, Lee|0s|Lee, Ann",
                            "I4|O1: (4 of 5) ||Park, Jo|0|",
                            "I6|O1: (5 of 5) ||Kim, Bo|1|Kim, Bo",
                            "I5|O2: ||Lee - Ann, Tom [6B]|2|",
                    }))
            << rows.join('\n').toStdString();
    // The program's own pictures: suggested, loaded as identified, deferred.
    for (const char* key : {"I1", "I6", "I5"})
        EXPECT_FALSE(table->item(RowOf(*dialog, key), OrdersItemsIdentifyDlg::ColumnIdentified)->icon().isNull())
                << key;
    EXPECT_TRUE(table->item(RowOf(*dialog, "I4"), OrdersItemsIdentifyDlg::ColumnIdentified)->icon().isNull());
}

// The database forgets the item's subject with the subject (SET NULL), so
// the row keeps its state and shows no entity.
TEST_F(IdentifyDialogDb, AnEntityDeletedSinceKeepsTheStateButNoText) {
    Exec("DELETE FROM SubjectDetails WHERE SubjectID=501");
    Exec("DELETE FROM Subjects WHERE SubjectID=501");
    auto dialog = Open();
    const int row = RowOf(*dialog, "I6");
    ASSERT_GE(row, 0);
    const IdentifyRow& r = dialog->RowAt(row);
    EXPECT_TRUE(r.entity.key.isEmpty());
    EXPECT_EQ(r.state, IdentifyStatusIdentified);
    EXPECT_EQ(dialog->ItemsTable()->item(row, OrdersItemsIdentifyDlg::ColumnIdentified)->text(), "");
}

TEST_F(IdentifyDialogDb, ConfirmAllSkipsDeferredRowsAndWritesAtOnce) {
    auto dialog = Open();
    {
        ScopedQuestionAnswer no(false);
        QTest::keyClick(dialog->ItemsTable(), Qt::Key_F5, Qt::ShiftModifier);
        EXPECT_EQ(no.Questions(), QStringList{"Are you sure you want to confirm all?"});
    }
    EXPECT_EQ(Statuses(), "11:0:: 12:0:: 13::: 14:0:: 15:2:: 16:1:501:");
    ScopedQuestionAnswer yes(true);
    dialog->confirmAll();
    EXPECT_EQ(Statuses(), "11:1:500: 12:1:500: 13::: 14:0:: 15:2:: 16:1:501:");
    EXPECT_TRUE(dialog->RowAt(RowOf(*dialog, "I1")).IsIdentified());
    EXPECT_EQ(dialog->RowAt(RowOf(*dialog, "I1")).icon, IdentifyIcon::Identified);
}

TEST_F(IdentifyDialogDb, DeferVoidUnidentifyAndTheFoundMismatch) {
    auto dialog = Open();
    Select(*dialog, {"I1"});
    dialog->defer();
    Select(*dialog, {"I4"});
    dialog->voided();
    Select(*dialog, {"I6"});
    dialog->unidentify();
    EXPECT_EQ(Statuses(), "11:2:: 12:0:: 13::: 14:3:: 15:2:: 16:0::");
    // Unidentified, I6 gets its unique match as a suggestion at once.
    EXPECT_TRUE(dialog->RowAt(RowOf(*dialog, "I6")).HasSuggestion());

    // I2 suggests Lee, Ann; the found list is made to show Kim, Bo.
    Select(*dialog, {"I2"});
    dialog->FindEdit(0)->setText("Kim");
    dialog->FindEdit(1)->setText("Bo");
    dialog->findChanged();
    Settle();
    ASSERT_EQ(dialog->FoundTable()->rowCount(), 1);
    ASSERT_EQ(dialog->FoundTable()->currentRow(), 0); // a lone candidate is selected
    ScopedReportCapture reports;
    dialog->identify();
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_TRUE(reports.Reports()[0].text.startsWith("The entity you have found does not match what has been "
                                                     "selected.\n\nClick on Confirm"));
    EXPECT_EQ(Statuses(), "11:2:: 12:0:: 13::: 14:3:: 15:2:: 16:0::");
    dialog->accept();
    EXPECT_EQ(Statuses(), "11:2:: 12:1:501: 13::: 14:3:: 15:2:: 16:0::");
}

TEST_F(IdentifyDialogDb, AFailedWriteIsReportedOnceAndTheOtherRowsGoOn) {
    auto dialog = Open();
    // A second connection deletes I1 behind the dialog's back.
    Exec("SET FOREIGN_KEY_CHECKS=0");
    Exec("DELETE FROM OrderItems WHERE OrderItemID=11");
    Exec("SET FOREIGN_KEY_CHECKS=1");
    ScopedReportCapture reports;
    Select(*dialog, {"I1", "I2"});
    dialog->confirm();
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_FALSE(dialog->RowAt(RowOf(*dialog, "I1")).IsIdentified());
    EXPECT_TRUE(dialog->RowAt(RowOf(*dialog, "I1")).HasSuggestion());
    EXPECT_TRUE(dialog->RowAt(RowOf(*dialog, "I2")).IsIdentified());
    EXPECT_EQ(Text("SELECT Status FROM OrderItemIdentifyStatus WHERE OrderItemID=12"), "1");
}

TEST_F(IdentifyDialogDb, CreateMakesOneEntityForEqualData) {
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,Copies) VALUES (17,2,'I7',1)");
    Exec("INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) VALUES (17,0)");
    Exec("INSERT INTO OrderItemIdentifyFamilies (OrderItemID,Name,Members,Folder) VALUES (17,'Lee','Ann, Tom','6B')");
    auto dialog = Open();
    Select(*dialog, {"I5", "I7"});
    ScopedQuestionAnswer yes(true);
    dialog->create();
    EXPECT_EQ(yes.Questions(), QStringList{"Are you sure you want to create for all selected?"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Families"), 1);
    EXPECT_EQ(Text("SELECT Name FROM Families"), "Lee (Ann, Tom)");
    // "6B" names two folders without regard to case: no home folder.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Families WHERE FolderID IS NOT NULL"), 0);
    const QString family = Text("SELECT FamilyID FROM Families");
    EXPECT_EQ(Statuses(), QStringLiteral("11:0:: 12:0:: 13::: 14:0:: 15:1::%1 16:1:501: 17:1::%1").arg(family));
    EXPECT_EQ(dialog->RowAt(RowOf(*dialog, "I7")).entityText, dialog->RowAt(RowOf(*dialog, "I5")).entityText);
}

TEST_F(IdentifyDialogDb, SearchFiltersButtonsAndTheKeptFoundRow) {
    auto dialog = Open();
    QTableWidget* table = dialog->ItemsTable();
    auto shown = [&] {
        QStringList keys;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (!table->isRowHidden(row))
                keys << dialog->RowAt(row).itemKey;
        }
        return keys;
    };
    QList<QCheckBox*> states;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
        if (box->text() == "Id&entified" || box->text() == "&Voided")
            box->setChecked(false);
        if (box->text() == "Id&entified" || box->text() == "&Voided" || box->text() == "&Deferred" ||
            box->text() == "&Unidentified")
            states << box;
    }
    // Deferred rows show under "&Unidentified"; identified ones are hidden.
    EXPECT_EQ(shown(), (QStringList{"I1", "I2", "I4", "I5"}));
    // The search ignores the state filters and disables their boxes.
    dialog->searchItems("KIM");
    EXPECT_EQ(shown(), QStringList{"I6"});
    for (QCheckBox* box : states)
        EXPECT_FALSE(box->isEnabled());
    dialog->searchItemsClear();
    EXPECT_EQ(shown(), (QStringList{"I1", "I2", "I4", "I5"}));
    for (QCheckBox* box : states)
        EXPECT_TRUE(box->isEnabled());

    // One row with a suggestion: Confirm on, Unidentify off; Accept waits for a
    // found row, which the search selects when it is alone.
    Select(*dialog, {"I1"});
    EXPECT_TRUE(dialog->Button("Confirm")->isEnabled());
    EXPECT_FALSE(dialog->Button("Unidentify")->isEnabled());
    EXPECT_TRUE(dialog->Button("Create")->isEnabled());
    ASSERT_EQ(dialog->FoundTable()->rowCount(), 1);
    QTableWidgetItem* kept = dialog->FoundTable()->item(0, 0);
    EXPECT_TRUE(dialog->Button("Accept")->isEnabled());
    // A narrower search that still finds the same entity keeps its row and
    // its selection.
    dialog->FindEdit(1)->setText("A");
    QTest::keyClicks(dialog->FindEdit(1), "n"); // typed: the search runs again
    Settle();
    EXPECT_EQ(dialog->FindEdit(1)->text(), "An");
    ASSERT_EQ(dialog->FoundTable()->rowCount(), 1);
    EXPECT_EQ(dialog->FoundTable()->item(0, 0), kept);
    EXPECT_EQ(dialog->FoundTable()->currentRow(), 0);
}

// F3 walks the rows not yet identified and beeps, staying put, at either
// end; Shift+F3 walks back.
TEST_F(IdentifyDialogDb, F3WalksTheUnidentifiedRowsAndBeepsAtTheEnd) {
    auto dialog = Open();
    QTableWidget* table = dialog->ItemsTable();
    Select(*dialog, {"I1"});
    ScopedBeepCount beeps;
    const auto press = [&](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(table, Qt::Key_F3, modifiers);
        Settle();
        return dialog->RowAt(table->currentRow()).itemKey;
    };
    EXPECT_EQ(press(Qt::ShiftModifier), "I1");
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(press(Qt::NoModifier), "I2");
    EXPECT_EQ(press(Qt::NoModifier), "I4");
    EXPECT_EQ(press(Qt::NoModifier), "I5");
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(press(Qt::NoModifier), "I5"); // I6 is identified: the end
    EXPECT_EQ(beeps.Count(), 2);
    EXPECT_EQ(press(Qt::ShiftModifier), "I4");
    EXPECT_EQ(beeps.Count(), 2);
}

// The dialog opens with the focus on Confirm All; a row picked with the
// mouse leaves it there (the table takes no focus by click), so the keys
// must work from there too.
TEST_F(IdentifyDialogDb, TheKeysWorkFromTheFocusTheDialogOpensWith) {
    QWidget frame;
    frame.show();
    auto dialog = std::make_unique<OrdersItemsIdentifyDlg>(document, &frame);
    QString opening;
    QTimer::singleShot(0, dialog.get(), [&] {
        Settle();
        QWidget* focus = dialog->focusWidget();
        opening = focus ? focus->metaObject()->className() : QString();
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
            if (box->text().endsWith(QLatin1String(" only")))
                box->setChecked(false);
        }
        Settle();
        Select(*dialog, {"I2"});
        if (focus)
            QTest::keyClick(focus, Qt::Key_F5);
        dialog->reject();
    });
    dialog->exec();
    EXPECT_EQ(opening, "QPushButton");
    EXPECT_EQ(Statuses(), "11:0:: 12:1:500: 13::: 14:0:: 15:2:: 16:1:501:");
}

// Run over a frame, the dialog opens at its laid-out size, centred on the
// frame as far as its screen allows, not growing off it from a corner.
TEST_F(IdentifyDialogDb, TheDialogOpensCentredOnItsFrameAtItsLaidOutSize) {
    QWidget frame;
    frame.setGeometry(40, 30, 700, 500);
    frame.show();
    auto* dialog = new OrdersItemsIdentifyDlg(document, &frame);
    QRect shown;
    QTimer::singleShot(0, dialog, [&] {
        shown = QRect(dialog->pos(), dialog->size()); // pos() is where move() put it
        dialog->reject();
    });
    dialog->exec();
    EXPECT_GE(shown.width(), dialog->minimumSizeHint().width());
    EXPECT_GE(shown.height(), dialog->minimumSizeHint().height());
    const QRect available = frame.screen()->availableGeometry();
    QRect expected(QPoint(), shown.size());
    expected.moveCenter(frame.geometry().center());
    expected.moveLeft(std::max(available.left(), std::min(expected.left(), available.right() + 1 - expected.width())));
    expected.moveTop(std::max(available.top(), std::min(expected.top(), available.bottom() + 1 - expected.height())));
    EXPECT_EQ(shown.topLeft(), expected.topLeft()) << shown.width() << "x" << shown.height();
    delete dialog;
}

TEST_F(IdentifyDialogDb, TheSavedStateIsReadableAndDefaultsToFoldersOnly) {
    const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope, "Brevamont", "Quenvar").fileName();
    QFile::remove(file);
    {
        OrdersItemsIdentifyDlg dialog(document, nullptr);
        QStringList checked;
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            if (box->text().endsWith(QLatin1String("only")) && box->isChecked())
                checked << box->text();
        }
        EXPECT_EQ(checked, QStringList{"Folders only"});
    }
    QProcess python;
    python.start("python3", {"-c",
                             "import configparser,sys; c=configparser.ConfigParser(); c.optionxform=str; "
                             "c.read(sys.argv[1]); s=c['OrdersItemsIdentify']; "
                             "print(s['FindSubjectLastname'], 'SubjectSplitter' in s, s['FoldersOnly'])",
                             file});
    ASSERT_TRUE(python.waitForFinished(60000)); // python3 starts slowly on a loaded machine
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "1 True 1");
}

} // namespace

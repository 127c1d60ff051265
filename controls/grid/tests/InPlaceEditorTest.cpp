// The in-place editors as the grid opens them: the key that starts them,
// amounts and dates in the pinned locale, line breaks and the clipboard,
// numeric filters, Escape, the arrows, and the drop-down list by value and by
// text.
#include "GridTestSupport.h"

#include "controls/grid/InPlaceEdit.h"
#include "controls/grid/InPlaceList.h"

#include <QClipboard>
#include <QMimeData>

namespace {

class Editors : public ShownGrid {
protected:
    void SetUp() override { Make(4, 3); }
    // Starts editing (1, 0) of the given kind and text by a key on the grid (a
    // character or a Qt::Key), then types the rest into the editor.
    CInPlaceEditBase* TypeOn(int kind, const QString& text, int key, const QString& typed = QString()) {
        grid.SetItemKind(1, 0, kind);
        grid.SetItemText(1, 0, text);
        grid.SetFocusCell(1, 0);
        if (key < 0x100)
            QTest::keyClick(&grid, static_cast<char>(key));
        else
            QTest::keyClick(&grid, static_cast<Qt::Key>(key));
        CInPlaceEditBase* editor = qobject_cast<CInPlaceEditBase*>(Focus());
        if (editor && !typed.isEmpty())
            QTest::keyClicks(editor, typed);
        return editor;
    }
    CInPlaceEditBase* Editor() const { return qobject_cast<CInPlaceEditBase*>(Focus()); }
    static CInPlaceList* PopupList() { return qobject_cast<CInPlaceList*>(QApplication::activePopupWidget()); }
    bool Modified(int row, int column) const { return grid.GetItemState(row, column) & GRID_STATE_MODIFIED; }
};

TEST_F(Editors, ATypedDigitOnACurrencyCellEndsAsTheLocalesAmount) {
    const struct {
        QLocale locale;
        const char* shown;
    } cases[] = {{German(), "7,00"}, {UsEnglish(), "$7.00"}};
    for (const auto& c : cases) {
        PinnedLocale pinned(c.locale);
        grid.SetItemKind(1, 0, GRID_KIND_CURRENCY);
        grid.SetItemVariant(1, 0, Variant());
        grid.SetFocusCell(1, 0);
        QTest::keyClick(&grid, '7');
        CInPlaceEditBase* editor = Editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QStringLiteral("7"));
        QTest::keyClick(editor, Qt::Key_Return);
        Flush();
        EXPECT_EQ(grid.GetItemText(1, 0), FormatCurrency(CurrencyAmount{70000, CurrencyAmount::Valid}));
        EXPECT_TRUE(grid.GetItemText(1, 0).contains(QString::fromUtf8(c.shown)))
                << grid.GetItemText(1, 0).toStdString();
        EXPECT_EQ(grid.GetItemVariant(1, 0).vt, VT_CY);
        EXPECT_EQ(grid.GetItemVariant(1, 0).cyVal.int64, 70000);
        EXPECT_EQ(Focus(), &grid);
    }
}

TEST_F(Editors, TypedDatesAreReadInTheLocalesOrderAndOnesThatDoNotExistBecomeEmpty) {
    const struct {
        QLocale locale;
        const char* typed;
        QDate date; // null: no date
    } cases[] = {
            {German(), "31/31/31", QDate()},
            {German(), "4/5/26", QDate(2026, 5, 4)},
            {UsEnglish(), "4/5/26", QDate(2026, 4, 5)},
            {UsEnglish(), "31/31/31", QDate()},
    };
    for (const auto& c : cases) {
        PinnedLocale pinned(c.locale);
        const QString typed = QString::fromLatin1(c.typed);
        CInPlaceEditBase* editor = TypeOn(GRID_KIND_DATE, QString(), typed.at(0).toLatin1(), typed.mid(1));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Tab);
        Flush();
        const QString expected = c.date.isValid() ? FormatNumericDate(QDateTime(c.date, QTime(), Qt::UTC)) : QString();
        EXPECT_EQ(grid.GetItemText(1, 0), expected) << c.typed;
        EXPECT_EQ(grid.GetItemVariant(1, 0).vt, c.date.isValid() ? VT_DATE : VT_EMPTY) << c.typed;
    }
}

TEST_F(Editors, BackspaceAsTheFirstKeyRemovesTheLastCharacter) {
    CInPlaceEditBase* editor = TypeOn(GRID_KIND_TEXT, QStringLiteral("abc"), Qt::Key_Backspace);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("ab"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("ab"));
    EXPECT_TRUE(grid.GetModified()); // a cell of column 0 marks only the grid
}

TEST_F(Editors, ShiftEnterBreaksTheLineInAMultiLineCellAndEnterEnds) {
    CInPlaceEditBase* editor = TypeOn(GRID_KIND_MULTILINE, QStringLiteral("a"), Qt::Key_Return);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(editor, 'b');
    EXPECT_EQ(editor->text(), QStringLiteral("a\u00b6b"));
    EXPECT_EQ(Focus(), editor);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("a\rb"));
    EXPECT_EQ(grid.GetItemTextEx(1, 0, false), QStringLiteral("a\u00b6b"));
    EXPECT_EQ(Only(log, {GRIDN_BEGINEDIT, GRIDN_ENDEDIT}),
              (std::vector<RecordedNotify>{{GRIDN_BEGINEDIT, 1, 0, -1, -1}, {GRIDN_ENDEDIT, 1, 0, -1, -1}}));
}

TEST_F(Editors, TheClipboardCarriesLineBreaksAsCrLf) {
    CInPlaceEditBase* editor = TypeOn(GRID_KIND_MULTILINE, QStringLiteral("a\rb"), Qt::Key_F2);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("a\u00b6b"));
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\r\nb"));
    for (const char* pasted : {"x\ny", "x\r\ny", "x\ry"}) {
        QApplication::clipboard()->setText(QString::fromLatin1(pasted));
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editor->text(), QStringLiteral("x\u00b6y")) << pasted;
    }
    editor->setSelection(0, 2);
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x\r\n"));
    EXPECT_EQ(editor->text(), QStringLiteral("y"));
}

TEST_F(Editors, NumericCellsTakeOnlyTheirCharacters) {
    const struct {
        int kind;
        char typed;
        bool taken;
    } cases[] = {
            {GRID_KIND_INTEGER, '.', false}, {GRID_KIND_INTEGER, ',', false}, {GRID_KIND_INTEGER, 'a', false},
            {GRID_KIND_INTEGER, '-', true},  {GRID_KIND_INTEGER, '5', true},  {GRID_KIND_DECIMAL, ',', true},
            {GRID_KIND_DECIMAL, '.', true},  {GRID_KIND_DECIMAL, 'e', false}, {GRID_KIND_TEXT, 'e', true},
            {GRID_KIND_TEXT, '$', true},     {GRID_KIND_TEXT, '(', true}, // not taken for Home or Down
    };
    for (const auto& c : cases) {
        // Typed on the grid, the character opens the editor and is its first.
        CInPlaceEditBase* editor = TypeOn(c.kind, QStringLiteral("12"), c.typed);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), c.taken ? QString(QLatin1Char(c.typed)) : QStringLiteral("12")) << c.typed;
        EXPECT_EQ(editor->hasSelectedText(), !c.taken);
        QTest::keyClick(editor, Qt::Key_Escape);
        Flush();
    }
}

TEST_F(Editors, EscapePutsTheStartingTextBackAndTheGridFindsNoChange) {
    CInPlaceEditBase* editor = TypeOn(GRID_KIND_TEXT, QStringLiteral("keep"), 'z');
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("zz"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("keep"));
    EXPECT_FALSE(Modified(1, 0));
    EXPECT_FALSE(grid.GetModified());
    EXPECT_EQ(Only(log, {GRIDN_ENDEDIT}).size(), 1u);
    EXPECT_EQ(FocusCell(), (GridCellId{1, 0}));
}

TEST_F(Editors, LeftAndRightEndEditingOnlyWhenItDidNotStartWithAClickOrACharacter) {
    grid.SetEditOnClick(true);
    const struct {
        const char* start;
        bool ends;
    } cases[] = {{"F2", true}, {"Enter", true}, {"typed", false}, {"click", false}, {"Home", false}};
    for (const auto& c : cases) {
        const std::string start = c.start;
        grid.SetItemText(1, 1, QStringLiteral("text"));
        grid.SetFocusCell(1, 1);
        if (start == "F2" || start == "Home")
            QTest::keyClick(&grid, Qt::Key_F2);
        else if (start == "Enter")
            QTest::keyClick(&grid, Qt::Key_Return);
        else if (start == "typed")
            QTest::keyClick(&grid, 'q');
        else
            Click(1, 1);
        CInPlaceEditBase* editor = Editor();
        ASSERT_NE(editor, nullptr) << c.start;
        if (start == "Home")
            QTest::keyClick(editor, Qt::Key_Home); // moving the caret on purpose keeps the arrows for it
        QTest::keyClick(editor, Qt::Key_Left);
        CInPlaceEditBase* now = Editor();
        ASSERT_NE(now, nullptr) << c.start;
        // Ending, Left moves on to the cell before, which opens for editing.
        EXPECT_EQ(now->GetColumn(), c.ends ? 0 : 1) << c.start;
        QTest::keyClick(now, Qt::Key_Escape);
        Flush();
    }
}

class ListEditor : public Editors {
protected:
    void SetUp() override {
        Editors::SetUp();
        grid.SetEditOnClick(true);
        GridChoices& choices = grid.GetColumnChoices(1);
        for (int value = 1; value <= 3; ++value)
            choices.append(GRID_CHOICE{Variant::FromInt(value), QStringLiteral("choice %1").arg(value)});
        grid.SetItemKind(1, 1, GRID_KIND_LIST);
    }
    // Moves the mouse over a row of the open list (hot tracking).
    static void Hover(CInPlaceList* list, int row) {
        QMouseEvent move(QEvent::MouseMove, list->GetItemRect(row).center(), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list, &move);
    }
};

TEST_F(ListEditor, AClickOnARowChoosesItsValue) {
    grid.SetItemVariant(1, 1, Variant::FromInt(2));
    Click(1, 1);
    CInPlaceList* list = PopupList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCurSel(), 1);
    QRect cell;
    grid.GetCellRect(1, 1, cell);
    EXPECT_EQ(list->geometry().topLeft(), grid.viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom())));
    QTest::mouseClick(list, Qt::LeftButton, {}, list->GetItemRect(2).center());
    Flush();
    EXPECT_EQ(PopupList(), nullptr);
    EXPECT_TRUE(IsSameVariantValue(grid.GetItemVariant(1, 1), Variant::FromInt(3)));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("choice 3"));
    EXPECT_TRUE(Modified(1, 1));
    EXPECT_EQ(Focus(), &grid);
}

TEST_F(ListEditor, EscapeAfterHoveringAnotherRowSendsTheStartingValue) {
    const struct {
        Variant start;
        int opening;
    } cases[] = {{Variant::FromInt(2), 1}, {Variant(), -1}};
    for (const auto& c : cases) {
        grid.SetItemVariant(1, 1, c.start);
        grid.SetItemState(1, 1, 0);
        Click(1, 1);
        CInPlaceList* list = PopupList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCurSel(), c.opening);
        Hover(list, 2);
        EXPECT_EQ(list->GetCurSel(), 2);
        QTest::keyClick(list, Qt::Key_Escape);
        Flush();
        EXPECT_EQ(PopupList(), nullptr);
        EXPECT_TRUE(IsSameVariantValue(grid.GetItemVariant(1, 1), c.start));
        EXPECT_FALSE(Modified(1, 1));
    }
}

TEST_F(ListEditor, CtrlClickOnATextCellOffersTheColumnsTextsAndSendsTheChosenText) {
    grid.SetItemKind(2, 1, GRID_KIND_TEXT);
    grid.SetItemText(2, 1, QStringLiteral("choice 1"));
    Click(2, 1, Qt::ControlModifier);
    CInPlaceList* list = PopupList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(list->GetItemValue(0).vt, VT_BSTR);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Tab); // ends and moves on
    Flush();
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("choice 2"));
    EXPECT_EQ(FocusCell(), (GridCellId{2, 2}));
    ASSERT_NE(Editor(), nullptr); // the next cell opens for editing
    EXPECT_EQ(Editor()->GetColumn(), 2);
}

} // namespace

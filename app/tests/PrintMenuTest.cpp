// The main window's print commands: there with their shortcuts, disabled
// while no production engine is registered, and "&Print" disabled while
// background printing runs.
#include "app/MainFrame.h"
#include "app/PrintCommands.h"
#include "document/TheDocument.h"
#include "print/PrintEngine.h"
#include "print/PrintWindow.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// Follows two print actions of the main window, found by their menu text, through engine
// registration and background printing. Their state is read after
// document.Commands().UpdateActions(), so a change of the engine or of the print window needs that
// call before the next expectation. The engine is set through a global function rather than on the
// window, so the test clears it at the end and a later test starts with none.
QAction* FindPrintMenuAction(WorkstationFrame& window, const QString& text) {
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// An engine that is never asked anything here.
class IdleEngine : public PrintEngine {
public:
    PrintEngineOptions GetPrintOptions() override { return {}; }
    bool HasOrderHeaderTemplate(const QString&) override { return false; }
    bool HasItemStripTemplate(const QString&) override { return false; }
    QStringList GetSelectedItemKeys() override { return {}; }
    QStringList GetSelectedOrderKeys() override { return {}; }
    QStringList GetOrderKeys() override { return {}; }
    bool IsIdentifyItem(const QString&) override { return false; }
    bool OrderHasIdentifyItems(const QString&) override { return false; }
    QString GetItemOrderKey(const QString&) override { return {}; }
    int GetOrderJobId(const QString&) override { return 0; }
    std::shared_ptr<CTheDocument> OpenJob(int, int) override { return nullptr; }
    int GetItemJobId(const QString&) override { return 0; }
    std::unique_ptr<CInfoSource> MakeOrderDetailsSource(const QString&) override { return nullptr; }
    bool ItemHasPrintableComponents(const QString&, int, int) override { return false; }
    // Returns true with the stream left untouched, so a caller gets an enumeration without
    // entries.
    bool EnumItems(PrintItemStream&, const QString&) override { return true; }
    bool EnumComponents(const QString&, PrintPackageStream&, int, int) override { return true; }
    PrintablePagePtr GetComponentPage(const QString&, QString*) override { return nullptr; }
    PrintablePagePtr MakeOrderHeaderPage(CTheDocument*, const QString&, const QString&) override { return nullptr; }
    PrintablePagePtr MakeItemStripPage(CTheDocument*, const QString&, const QString&) override { return nullptr; }
    bool SetBusy(int) override { return true; }
    void AddPrintedComponent(const QString&) override {}
    bool HasPrintedComponents() override { return false; }
    void ClearPrintedComponents() override {}
    QStringList MarkPrinted(bool) override { return {}; }
};

TEST(PrintMenuTest, PrintCommandsFollowTheEngineAndBackgroundPrinting) {
    // Declared before the window that is built on it, so it is destroyed after the window.
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame window(document);
    QAction* print = FindPrintMenuAction(window, QStringLiteral("&Print"));
    QAction* background = FindPrintMenuAction(window, QStringLiteral("&Background printing"));
    // These are ASSERTs because the pointers are dereferenced next, and the search returns null
    // when no action has exactly this text, ampersand included.
    ASSERT_NE(print, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(background->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+P")));
    document.Commands().UpdateActions();
    EXPECT_FALSE(print->isEnabled()) << "no engine registered";
    EXPECT_FALSE(background->isEnabled());

    SetPrintEngine(std::make_shared<IdleEngine>());
    document.Commands().UpdateActions();
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(background->isEnabled());
    EXPECT_FALSE(background->isChecked());

    // The dialog's hook confirms: background printing starts.
    background->trigger();
    document.Commands().UpdateActions();
    EXPECT_TRUE(CurrentPrintWindow()->IsBackgroundPrinting());
    EXPECT_TRUE(background->isChecked());
    EXPECT_FALSE(print->isEnabled()) << "no Print while background printing runs";

    // Stopped on the print window itself, not through the action, so the cleared check mark below
    // shows that the action follows the window's state and not just its own clicks.
    EXPECT_TRUE(CurrentPrintWindow()->EnableBackgroundPrinting(false));
    document.Commands().UpdateActions();
    EXPECT_TRUE(print->isEnabled());
    EXPECT_FALSE(background->isChecked());
    // Both ASSERTs stand before the engine is registered, so a failed one cannot return early and
    // skip this reset.
    SetPrintEngine(nullptr);
}

} // namespace

// The main window shows Color management ... and Edit image (Ctrl+E); Edit
// image stays disabled until the image views give a selection (and a job is
// open).
#include "app/MainFrame.h"
#include "app/ui/StandInScreens.h"
#include "document/TheDocument.h"
#include "document/images/ImageSelection.h"

#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

QAction* FindAction(WorkstationFrame& window, const QString& text) {
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

TEST(MainWindowMenusTest, ColourManagementAndEditImageAreThere) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame window(document);
    ASSERT_NE(FindAction(window, QStringLiteral("Color management ...")), nullptr);
    EXPECT_TRUE(document.Commands().Contains(32826));
    QAction* edit = FindAction(window, QStringLiteral("&Edit image ..."));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_FALSE(edit->isEnabled());

    // A selection but no open job: still disabled.
    const ImageSelectionHook previous = ImageSelectionHooks().Set([] { return QStringList{QStringLiteral("7")}; });
    document.Commands().UpdateActions();
    EXPECT_FALSE(edit->isEnabled());
    ImageSelectionHooks().Set(previous);
}

// The designer screen's File menu opens the designer's Options sheet.
TEST(MainWindowMenusTest, TheDesignerScreenOffersItsOptions) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame window(document);
    ASSERT_TRUE(window.ShowScreen(ScreenDesigner));
    QAction* options = FindAction(window, QStringLiteral("Designer Opt&ions ..."));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(document.Commands().Contains(ID_DESIGNER_OPTIONS));
    EXPECT_TRUE(options->isEnabled());
}

} // namespace

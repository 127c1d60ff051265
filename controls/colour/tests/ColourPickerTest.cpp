#include "controls/colour/ColourPicker.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

QAction* ActionNamed(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST(ColourPicker, ChoicesFromThePopupNotifyOnlyWhenTheColourChanges) {
    CColourPicker picker;
    picker.SetDlgCtrlID(3184);
    picker.SetColour(0x0000FF);
    std::vector<int> codes;
    QObject::connect(&picker, &CColourPicker::notify, [&](const NMHDR& r) {
        EXPECT_EQ(r.idFrom, 3184);
        codes.push_back(r.code);
    });
    std::unique_ptr<QMenu> menu(picker.BuildPopup());
    QAction* automatic = ActionNamed(menu.get(), QStringLiteral("Automatic"));
    ASSERT_TRUE(automatic);
    automatic->trigger();
    EXPECT_EQ(picker.GetColour(), pmvImage::kAutomaticColour);
    EXPECT_EQ(codes, std::vector<int>{NM_CHANGED});
    picker.Choose(pmvImage::kAutomaticColour); // the same again: no news
    EXPECT_EQ(codes.size(), 1u);

    // "More colours ..." asks the hook; a cancelled dialog changes nothing.
    std::optional<std::uint32_t> answer = 0x123456;
    std::vector<std::uint32_t> starts;
    CColourPicker::SetMoreColoursHook([&](QWidget*, std::uint32_t start) {
        starts.push_back(start);
        return answer;
    });
    std::unique_ptr<QMenu> again(picker.BuildPopup());
    ActionNamed(again.get(), QStringLiteral("More colours ..."))->trigger();
    EXPECT_EQ(picker.GetColour(), 0x123456u);
    answer.reset();
    ActionNamed(again.get(), QStringLiteral("More colours ..."))->trigger();
    EXPECT_EQ(picker.GetColour(), 0x123456u);
    EXPECT_EQ(codes.size(), 2u);
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{pmvImage::kAutomaticColour, 0x123456}));
    CColourPicker::SetMoreColoursHook(nullptr);

    // A picker showing no colour notifies even for the colour it keeps.
    picker.SetNoColour();
    EXPECT_FALSE(picker.HasColour());
    picker.Choose(0x123456);
    EXPECT_TRUE(picker.HasColour());
    EXPECT_EQ(codes.size(), 3u);
}

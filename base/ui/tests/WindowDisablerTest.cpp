#include "base/ui/WindowDisabler.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(WindowDisabler, EnablesAgainAtTheEndUnlessDisabledBefore) {
    QWidget window;
    try {
        WindowDisabler disabled(&window);
        EXPECT_FALSE(window.isEnabled());
        throw std::runtime_error("the wait failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(window.isEnabled());

    window.setEnabled(false);
    { WindowDisabler disabled(&window); }
    EXPECT_FALSE(window.isEnabled());

    window.setEnabled(true);
    WindowDisabler early(&window);
    early.Restore();
    EXPECT_TRUE(window.isEnabled());
    window.setEnabled(false); // someone else's choice after the restore stays
    early.Restore();
    EXPECT_FALSE(window.isEnabled());
    WindowDisabler none(nullptr);
}

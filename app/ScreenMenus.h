#pragma once
// The screens' menus and keys, by menu id: the menus of each screen, then
// "&Mode" and "&Help", which every screen shows after its own.
#include <QKeySequence>
#include <QString>

#include <vector>

struct ScreenMenuItem {
    int id; // 0: a separator
    const char* text;
    const char* key; // shown after the text and bound to the command
};

struct ScreenMenu {
    const char* title;
    std::vector<ScreenMenuItem> items;
};

struct ScreenAccelerator {
    const char* key;
    int id;
};

// The screen's menus followed by "&Mode" and "&Help"; none for id 0.
std::vector<ScreenMenu> ScreenMenus(int menuId);
// The screen's keys; a key that a menu item shows is bound there.
std::vector<ScreenAccelerator> ScreenAccelerators(int menuId);

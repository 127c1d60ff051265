#pragma once
// The prompts of the program's commands, one table for every screen: the
// status-bar text shown while the pointer rests on a menu item or toolbar
// button, and the tool tip of the button. CommandTable::Bind gives every
// action it binds the prompt of its id, so a menu item, a key and a toolbar
// button of one command say the same. A command without a prompt keeps its
// action's own texts (a toolbar button with text shows that text).
#include <QList>
#include <QString>

struct CommandPrompt {
    QString statusText; // empty when the command has none
    QString toolTip;    // empty when the command has none
};

// Translated; both texts empty for an id without a prompt.
CommandPrompt PromptOf(int id);
// The ids that have a prompt, ascending.
QList<int> CommandsWithPrompts();

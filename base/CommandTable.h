#pragma once
// A table of command ids (the ids of menu items, toolbar buttons and
// accelerators) with a handler and an update rule each. Windows bind QActions
// to ids; the update rules run on the idle pass and set each action's
// enabled and checked state. This is the one way a window adds a command:
// every handler runs guarded, so what it throws (a database error, a
// damaged file) is reported and never leaves the Qt slot that ran it.
#include "base/CommandPrompts.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class CommandTable {
public:
    // What an update rule decides for one command.
    struct State {
        bool enabled = true;
        bool checked = false;
    };
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(State&)>;

    // Adds or replaces the handler and the rule of an id; either may be empty
    // (a command without rule is enabled, one without handler does nothing).
    CommandTable() = default;
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;
    // Unbinds every action: a bound action outliving the table does nothing.
    ~CommandTable();

    void Add(int id, Handler handler, UpdateRule update = UpdateRule());
    void SetHandler(int id, Handler handler);
    // Takes the id out of the table; its bound actions no longer run it.
    void Remove(int id);
    void SetUpdateRule(int id, UpdateRule update);
    // Puts a handler and a rule over the id's entry for a while (a screen's
    // commands while the screen lives); the bound actions stay bound. Uncover
    // puts back what the last Cover of the id covered, or takes the id out
    // when it had no handler and no rule before.
    void Cover(int id, Handler handler, UpdateRule update = UpdateRule());
    void Uncover(int id);

    bool Contains(int id) const;
    QList<int> Ids() const; // ascending
    // Runs the handler of an enabled command; false when the id is unknown or
    // its rule disables it. What the handler throws is reported
    // (RunReported), then the failure hook runs.
    bool Execute(int id) const;
    // A rule that throws disables its command (the idle pass reports
    // nothing: it runs four times a second).
    State Query(int id) const;
    // Runs after a handler failed and its failure was reported (for
    // example to retitle the window after a half-done change).
    void SetFailureHook(Handler hook);

    // Gives the action the id (as its data) and the id's prompt (its status
    // text and tool tip, where the command has them) and runs the command
    // when it is triggered. The action is not owned. A template so that only
    // the code that binds actions (a widget layer) needs the action class.
    template <class Action>
    void Bind(int id, Action* action) {
        action->setData(id);
        const CommandPrompt prompt = PromptOf(id);
        if (!prompt.statusText.isEmpty())
            action->setStatusTip(prompt.statusText);
        if (!prompt.toolTip.isEmpty())
            action->setToolTip(prompt.toolTip);
        AddBinding(id, action, QObject::connect(action, &Action::triggered, action, [this, id] { Execute(id); }));
    }
    // Runs the update rules of every bound action (through the actions'
    // "enabled", "checkable" and "checked" properties): an action whose rule
    // checks it becomes checkable, so a menu item or toolbar button shows
    // the check mark whichever window made it.
    void UpdateActions() const;

private:
    struct Entry {
        Handler handler;
        UpdateRule update;
        QList<QPointer<QObject>> actions;
        QList<QMetaObject::Connection> connections;
    };
    void AddBinding(int id, QObject* action, QMetaObject::Connection connection);
    QHash<int, Entry> m_entries;
    struct Covered {
        bool present = false;
        Handler handler;
        UpdateRule update;
    };
    QHash<int, QList<Covered>> m_covered;
    Handler m_failureHook;
};

#pragma once
// A table of command ids (the ids of menu items, toolbar buttons and
// accelerators) with a handler and an update rule each. Windows bind QActions
// to ids; the update rules run on the idle pass and set each action's
// enabled and checked state.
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
    void SetUpdateRule(int id, UpdateRule update);

    bool Contains(int id) const;
    QList<int> Ids() const; // ascending
    // Runs the handler of an enabled command; false when the id is unknown or
    // its rule disables it.
    bool Execute(int id) const;
    State Query(int id) const;

    // Gives the action the id (as its data) and runs the command when it is
    // triggered. The action is not owned. A template so that only the code
    // that binds actions (a widget layer) needs the action class.
    template <class Action>
    void Bind(int id, Action* action) {
        action->setData(id);
        AddBinding(id, action, QObject::connect(action, &Action::triggered, action, [this, id] { Execute(id); }));
    }
    // Runs the update rules of every bound action (through the actions'
    // "enabled", "checkable" and "checked" properties).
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
};

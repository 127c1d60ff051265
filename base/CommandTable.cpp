/*
 * Keeps a handler, an update rule and the bound actions for each command id, and runs commands
 * through them. Execute asks Query whether the command is enabled, calls the handler and turns an
 * exception into a report; UpdateActions sets the actions from the same Query, so both agree on
 * the state. Cover and Uncover stack temporary replacements of a command. Failure explainers are
 * held outside the class, in a map keyed by the table's address.
 */
#include "base/CommandTable.h"

#include "base/errors/CommandFailureExplainer.h"
#include "base/errors/ErrorReport.h"

#include <QVariant>

#include <algorithm>

namespace {

// The explainers by table (tables of the UI thread only).
QHash<const CommandTable*, CommandFailureExplainer>& Explainers() {
    static QHash<const CommandTable*, CommandFailureExplainer> explainers;
    return explainers;
}

} // namespace

void SetCommandFailureExplainer(const CommandTable& table, CommandFailureExplainer explainer) {
    if (explainer)
        Explainers().insert(&table, std::move(explainer));
    else
        Explainers().remove(&table);
}

CommandTable::~CommandTable() {
    // A later table could get the same address and would inherit the explainer.
    Explainers().remove(this);
    // The actions may outlive the table, so their connections are cut here.
    for (const Entry& entry : qAsConst(m_entries))
        for (const QMetaObject::Connection& connection : entry.connections)
            QObject::disconnect(connection);
}

// Replaces the handler and the rule but leaves the entry's actions and connections, so bound
// buttons stay bound when a command is added again or covered.
void CommandTable::Add(int id, Handler handler, UpdateRule update) {
    Entry& entry = m_entries[id];
    entry.handler = std::move(handler);
    entry.update = std::move(update);
}

void CommandTable::SetHandler(int id, Handler handler) {
    m_entries[id].handler = std::move(handler);
}

void CommandTable::Remove(int id) {
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    for (const QMetaObject::Connection& connection : it->connections)
        QObject::disconnect(connection);
    m_entries.erase(it);
}

void CommandTable::SetUpdateRule(int id, UpdateRule update) {
    m_entries[id].update = std::move(update);
}

void CommandTable::Cover(int id, Handler handler, UpdateRule update) {
    const auto it = m_entries.constFind(id);
    // Stays marked as not present when there was no handler or rule to bring back.
    Covered covered;
    if (it != m_entries.constEnd() && (it->handler || it->update))
        covered = {true, it->handler, it->update};
    m_covered[id].append(std::move(covered));
    Add(id, std::move(handler), std::move(update));
}

void CommandTable::Uncover(int id) {
    const auto stack = m_covered.find(id);
    if (stack == m_covered.end() || stack->isEmpty())
        return;
    // Last covered, first uncovered: after A is covered by B and B by C, the first call brings
    // back B and the second A.
    Covered covered = stack->takeLast();
    if (stack->isEmpty())
        m_covered.erase(stack);
    if (covered.present)
        Add(id, std::move(covered.handler), std::move(covered.update));
    else
        Remove(id);
}

bool CommandTable::Contains(int id) const {
    return m_entries.contains(id);
}

QList<int> CommandTable::Ids() const {
    QList<int> ids = m_entries.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

CommandTable::State CommandTable::Query(int id) const {
    State state;
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd()) {
        state.enabled = false;
        return state;
    }
    if (it->update) {
        try {
            it->update(state);
        } catch (...) {
            // A rule that throws leaves the command disabled and unchecked, whatever it had set
            // before.
            state.enabled = false;
            state.checked = false;
        }
    }
    return state;
}

void CommandTable::SetFailureHook(Handler hook) {
    m_failureHook = std::move(hook);
}

// True means that the command was taken, not that it succeeded: a missing handler or one that
// threw also gives true. False is for an unknown or disabled id.
bool CommandTable::Execute(int id) const {
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd() || !Query(id).enabled)
        return false;
    if (!it->handler)
        return true;
    try {
        it->handler();
    } catch (...) {
        // If the explainer itself throws, this stays false and the original error is shown too.
        bool explained = false;
        const CommandFailureExplainer explainer = Explainers().value(this);
        if (explainer)
            RunReported([&] { explained = explainer(); });
        if (!explained)
            ShowCurrentException();
        if (m_failureHook)
            RunReported(m_failureHook);
    }
    return true;
}

void CommandTable::AddBinding(int id, QObject* action, QMetaObject::Connection connection) {
    Entry& entry = m_entries[id];
    entry.actions.append(action);
    entry.connections.append(std::move(connection));
}

void CommandTable::UpdateActions() const {
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        if (it->actions.isEmpty())
            continue;
        const State state = Query(it.key());
        for (const QPointer<QObject>& action : it->actions)
            if (action) {
                action->setProperty("enabled", state.enabled);
                // A command its rule checks shows its check mark from then on,
                // whichever window made the action.
                if (state.checked)
                    action->setProperty("checkable", true);
                // Read after the property is set above, so an action made checkable just now gets
                // its mark in the same pass.
                if (action->property("checkable").toBool())
                    action->setProperty("checked", state.checked);
            }
    }
}

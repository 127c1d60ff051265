/*
 * Remembers the message of the warning last given and passes show, hide and raise on to whichever
 * hook is current, so a failure that repeats with the same message reaches the window once.
 */
#include "orders/portal/RefreshWarning.h"

#include "base/ReplaceableRunner.h"

namespace {

ReplaceableRunner<RefreshWarningHook>& Hooks() {
    static ReplaceableRunner<RefreshWarningHook> hooks;
    return hooks;
}

// The message of the warning given since the last hide; null for none.
QString& Given() {
    static QString given;
    return given;
}

} // namespace

void ShowRefreshWarning(const QString& message, const QString& details) {
    // The message is recorded even when no hook is set, so it counts as given from then on.
    if (!Given().isNull() && Given() == message)
        return;
    // Null stands for no warning, so a null message is kept as an empty one and its repeat is
    // still recognised.
    Given() = message.isNull() ? QStringLiteral("") : message;
    if (const RefreshWarningHook& hook = Hooks().Current())
        hook.show(message, details);
}

void HideRefreshWarning() {
    Given() = QString();
    if (const RefreshWarningHook& hook = Hooks().Current())
        hook.hide();
}

void WithdrawRefreshWarning(const QString& message) {
    if (!Given().isNull() && Given() == message)
        HideRefreshWarning();
}

bool RaiseRefreshWarning() {
    const RefreshWarningHook& hook = Hooks().Current();
    return hook && hook.raise && hook.raise();
}

RefreshWarningHook SetRefreshWarningHook(RefreshWarningHook hook) {
    return Hooks().Set(std::move(hook));
}

void SetDefaultRefreshWarningHook(RefreshWarningHook hook) {
    Hooks().SetDefault(std::move(hook));
}

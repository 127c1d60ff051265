#include "orders/portal/RefreshWarning.h"

#include "base/ReplaceableRunner.h"

namespace {

ReplaceableRunner<RefreshWarningHook>& Hooks() {
    static ReplaceableRunner<RefreshWarningHook> hooks;
    return hooks;
}

} // namespace

void ShowRefreshWarning(const QString& message, const QString& details) {
    if (const RefreshWarningHook& hook = Hooks().Current())
        hook.show(message, details);
}

void HideRefreshWarning() {
    if (const RefreshWarningHook& hook = Hooks().Current())
        hook.hide();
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

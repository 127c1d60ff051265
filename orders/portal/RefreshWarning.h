#pragma once
// The refresh warning window, as the order refresh asks for it: a small
// modeless window that shows the first failure of a refresh (a message and
// the details) and is hidden, its texts cleared, after a clean refresh. The
// window itself is a widget (orders/ui), installed behind this hook at
// start-up; without one nothing shows. A command that fails for the reason
// the window shows brings it to the front instead of a box of its own.
#include <QString>

#include <functional>

struct RefreshWarningHook {
    std::function<void(const QString& message, const QString& details)> show;
    std::function<void()> hide;
    // Brings the window to the front when it shows; whether it shows. A
    // hook without it answers that nothing shows.
    std::function<bool()> raise = nullptr;

    explicit operator bool() const { return show && hide; }
};

void ShowRefreshWarning(const QString& message, const QString& details);
void HideRefreshWarning();
// Whether the window shows a failure now (the operator has not closed it);
// it is brought to the front.
bool RaiseRefreshWarning();

// Puts hook in front and returns the one it replaced; an empty one brings
// the default back.
RefreshWarningHook SetRefreshWarningHook(RefreshWarningHook hook);
void SetDefaultRefreshWarningHook(RefreshWarningHook hook);

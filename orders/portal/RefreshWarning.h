#pragma once
// The refresh warning window, as the order refresh asks for it: a small
// modeless window that shows the first failure of a refresh (a message and
// the details) and is hidden, its texts cleared, after a clean refresh. The
// window itself is a widget (orders/ui), installed behind this hook at
// start-up; without one nothing shows.
#include <QString>

#include <functional>

struct RefreshWarningHook {
    std::function<void(const QString& message, const QString& details)> show;
    std::function<void()> hide;

    explicit operator bool() const { return show && hide; }
};

void ShowRefreshWarning(const QString& message, const QString& details);
void HideRefreshWarning();

// Puts hook in front and returns the one it replaced; an empty one brings
// the default back.
RefreshWarningHook SetRefreshWarningHook(RefreshWarningHook hook);
void SetDefaultRefreshWarningHook(RefreshWarningHook hook);

#pragma once
// The refresh warning window, as the order refresh asks for it: a small
// modeless window that shows the first failure of a refresh (a message and
// the details) and is hidden, its texts cleared, after a clean refresh. The
// window itself is a widget (orders/ui), installed behind this hook at
// start-up; without one nothing shows. A command that fails for the reason
// the window shows brings it to the front instead of a box of its own.
//
// One warning a failure: while a portal or a database server stays away,
// every refresh (at each view change) and every pass of the delivery fails
// the same way. A failure with the message already shown is not shown
// again, even once the operator closed the window, until a clean refresh
// hides it or its giver withdraws it (the server answers again); a failure
// with another message shows at once.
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
// Hides the warning when it is the one with this message (its failure has
// passed); another warning stays.
void WithdrawRefreshWarning(const QString& message);
// Whether the window shows a failure now (the operator has not closed it);
// it is brought to the front.
bool RaiseRefreshWarning();

// Puts hook in front and returns the one it replaced; an empty one brings
// the default back.
RefreshWarningHook SetRefreshWarningHook(RefreshWarningHook hook);
void SetDefaultRefreshWarningHook(RefreshWarningHook hook);

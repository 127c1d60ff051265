#pragma once
// Progress of a long operation as the code that does the work sees it, and
// the busy state that such code begins without knowing of any window: the
// program installs its busy dialog (base/ui/Busy.h) at start-up; without it
// the busy state shows nothing.
#include <QString>

#include <functional>
#include <memory>

// What progress-reporting code sees; the base does nothing, so the same
// routine runs with or without a visible dialog.
class CProgress {
public:
    virtual ~CProgress() = default;
    virtual void SetText(const QString& text) { Q_UNUSED(text); }
    virtual void SetPercent(int percent) { Q_UNUSED(percent); }
    virtual bool IsCancelled() { return false; }
};

// Begins the busy state with the text; it lasts while the answer lives.
using BusyFactory = std::function<std::unique_ptr<CProgress>(const QString& text, int delaySeconds)>;
std::unique_ptr<CProgress> BeginBusy(const QString& text, int delaySeconds = 0);
// Replaces the factory and returns the previous one; an empty one restores
// the installed default.
BusyFactory SetBusyFactory(BusyFactory factory);
void SetDefaultBusyFactory(BusyFactory factory);

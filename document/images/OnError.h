#pragma once
// What to do when a picture cannot be read: try again or give up. The
// callers choose a policy; the warning box behind Abort, Retry and Ignore is
// a replaceable prompt, so that the model shows no window itself.
#include "base/ReplaceableRunner.h"

#include <QString>

#include <functional>

class OnError {
public:
    virtual ~OnError() = default;
    // True to try again, false to give up.
    virtual bool Retry(const QString& message) = 0;
};

// Always gives up.
class OnErrorIgnore : public OnError {
public:
    bool Retry(const QString&) override { return false; }
};

enum class ErrorChoice { Abort, Retry, Ignore };
using ErrorPrompt = std::function<ErrorChoice(const QString& message)>;
// The prompt behind OnErrorAbortRetryIgnore; without one every error is
// ignored (after a line on stderr).
ReplaceableRunner<ErrorPrompt>& ErrorPromptRunner();

// Asks the operator: Retry tries again, Ignore gives up, Abort gives up and
// sets the abort flag, or throws E_ABORT when the caller keeps none.
class OnErrorAbortRetryIgnore : public OnError {
public:
    explicit OnErrorAbortRetryIgnore(bool* abortFlag = nullptr) : m_abortFlag(abortFlag) {}
    bool Retry(const QString& message) override;

private:
    bool* m_abortFlag;
};

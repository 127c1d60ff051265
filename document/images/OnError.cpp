/*
 * Turns a failed picture read into a yes or no for the caller's retry loop, through a prompt that
 * the program can replace at run time.
 */
#include "document/images/OnError.h"

#include "base/errors/Exception.h"

#include <cstdio>

ReplaceableRunner<ErrorPrompt>& ErrorPromptRunner() {
    static ReplaceableRunner<ErrorPrompt> runner;
    return runner;
}

bool OnErrorAbortRetryIgnore::Retry(const QString& message) {
    const ErrorPrompt& prompt = ErrorPromptRunner().Current();
    // Stands when no prompt is set, so a run without one never loops on Retry.
    ErrorChoice choice = ErrorChoice::Ignore;
    if (prompt)
        choice = prompt(message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    switch (choice) {
    case ErrorChoice::Retry:
        return true;
    case ErrorChoice::Ignore:
        return false;
    case ErrorChoice::Abort:
        break;
    }
    if (!m_abortFlag)
        throw CMyException(E_ABORT, "E_ABORT", __FILE__, __LINE__);
    *m_abortFlag = true;
    return false;
}

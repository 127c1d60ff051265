#pragma once
// Freezes a job back-end for the length of a scope: Freeze on construction,
// Unfreeze on destruction (also when an exception leaves the scope). An
// unarmed guard does nothing.
#include "document/TheDocumentImpl.h"

class FreezeGuard {
public:
    FreezeGuard(CTheDocumentImpl& backend, int mode, bool armed = true)
        : m_backend(backend), m_mode(mode), m_armed(armed) {
        if (m_armed)
            m_backend.Freeze(m_mode);
    }
    ~FreezeGuard() {
        if (m_armed) {
            try {
                m_backend.Unfreeze(m_mode);
            } catch (...) {
                // an unwinding scope must not throw; the sinks report their own errors
            }
        }
    }
    FreezeGuard(const FreezeGuard&) = delete;
    FreezeGuard& operator=(const FreezeGuard&) = delete;

private:
    CTheDocumentImpl& m_backend;
    int m_mode;
    bool m_armed;
};

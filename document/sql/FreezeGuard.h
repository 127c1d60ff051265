#pragma once
// Freezes a job back-end for the length of a scope: Freeze on construction,
// Unfreeze on destruction (also when an exception leaves the scope). An
// unarmed guard does nothing. Frozen is what answers the back-end's freeze
// (the back-end itself, or the core as a store sees it).
template <typename Frozen>
class FreezeGuard {
public:
    FreezeGuard(Frozen& frozen, int mode, bool armed = true) : m_frozen(frozen), m_mode(mode), m_armed(armed) {
        if (m_armed)
            m_frozen.Freeze(m_mode);
    }
    ~FreezeGuard() {
        if (m_armed) {
            try {
                m_frozen.Unfreeze(m_mode);
            } catch (...) {
                // an unwinding scope must not throw; the sinks report their own errors
            }
        }
    }
    FreezeGuard(const FreezeGuard&) = delete;
    FreezeGuard& operator=(const FreezeGuard&) = delete;

private:
    Frozen& m_frozen;
    int m_mode;
    bool m_armed;
};

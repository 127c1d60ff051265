/*
 * Runs one write at a time through a future, whose validity tells whether a write is in flight.
 */
#include "print/backends/PageWriteBehind.h"

#include <utility>

PageWriteBehind::~PageWriteBehind() {
    if (m_write.valid())
        m_write.wait();
}

void PageWriteBehind::Start(std::function<void()> write) {
    Finish();
    m_write = std::async(std::launch::async, std::move(write));
}

void PageWriteBehind::Finish() {
    if (!m_write.valid())
        return;
    // The steps are taken out before get, so a failed write drops them and they cannot run after a
    // later one.
    std::function<void()> after = std::move(m_after);
    m_after = nullptr;
    m_write.get(); // invalidates the future, also when it throws
    if (after)
        after();
}

void PageWriteBehind::AfterWrite(std::function<void()> step) {
    if (!m_write.valid()) {
        step();
        return;
    }
    if (!m_after) {
        m_after = std::move(step);
        return;
    }
    m_after = [first = std::move(m_after), second = std::move(step)] {
        first();
        second();
    };
}

#pragma once
// One page file written on a worker thread while the print thread draws the
// next page. At most one write is in flight, so at most two page bitmaps
// live at once. The writes happen in the order they were started: each one
// is finished before the next starts.
#include <functional>
#include <future>

class PageWriteBehind {
public:
    PageWriteBehind() = default;
    // Waits for the write in flight; its failure is dropped (a run that
    // ends without Finish has failed already).
    ~PageWriteBehind();
    PageWriteBehind(const PageWriteBehind&) = delete;
    PageWriteBehind& operator=(const PageWriteBehind&) = delete;

    // Starts the write on a worker after finishing the one in flight, whose
    // exception is thrown instead (the new write is then not started).
    void Start(std::function<void()> write);
    // Waits for the write in flight and throws its exception; then runs the
    // steps that wanted its file, in the order they were asked for. Nothing
    // when no write is in flight.
    void Finish();
    // Runs the step once the write in flight is finished, at once when none
    // is.
    void AfterWrite(std::function<void()> step);
    bool InFlight() const { return m_write.valid(); }

private:
    std::future<void> m_write;
    std::function<void()> m_after;
};

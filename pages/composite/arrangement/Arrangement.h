#pragma once
// One arrangement of a composite page: Start copies the request in and
// either takes a result stored under the request's key or solves on a worker
// thread of its own while the page goes on. The page asks IsDone (without
// waiting) or Wait; either hands a solved result to the cache once. The
// cache is only ever called on the thread that calls Start, IsDone and Wait,
// never on the worker. Destroying an arrangement stops its worker and waits
// for it.
#include "pages/composite/arrangement/ArrangementCache.h"
#include "pages/composite/arrangement/ArrangementRecords.h"
#include "pages/composite/arrangement/ManualResetEvent.h"

#include <QString>

#include <functional>
#include <thread>
#include <vector>

extern const char* const kIllegalHorizontalOverlapMessage;
extern const char* const kIllegalVerticalOverlapMessage;

class Arrangement {
public:
    // cache may be null: nothing is loaded or stored.
    explicit Arrangement(ArrangementCache* cache = nullptr);
    ~Arrangement();
    Arrangement(const Arrangement&) = delete;
    Arrangement& operator=(const Arrangement&) = delete;

    // Stops a worker still running, then takes the inputs: a negative count
    // counts as 0; the overlaps count only when the flags enable them and
    // must lie in [0, 1). Reuses a stored result whose holders and cells
    // match the request, or starts a worker.
    void Start(const ArrangementRequest& request, const pmvImage::MeasuredSize& cellAspect, int itemCount, int flags,
               double overlapX, double overlapY, const ArrangementNames& ownGroup,
               const pmvImage::MeasuredSize& boardSize);
    void Start(const ArrangementRequest& request, const pmvImage::MeasuredSize& cellAspect, int itemCount, int flags,
               double overlapX, double overlapY, const pmvImage::MeasuredSize& boardSize);

    // Asks the worker to stop and waits until it has ended.
    void Stop();
    // Waits until no worker runs, then stores the result.
    void Wait();
    // True when no worker runs (tested without waiting); then stores the
    // result.
    bool IsDone();
    bool IsStopRequested() const { return m_stopEvent.IsSet(); }

    // The last start's outcome, read once done (false and empty while a
    // worker runs).
    bool IsOk() const;
    QString GetErrorText() const;
    // One result per holder after a successful solve or load; read once done.
    const ArrangementResults& GetResults() const { return m_results; }

    // The key of the current start's request.
    QString GetKey();
    const ArrangementInput& GetInput() const { return m_input; }

    // Called on every worker before it solves; tests hold the solve with it
    // to see a page while its arrangement is still running. Set it while no
    // worker runs; an empty one holds nothing.
    static void SetSolveGate(std::function<void()> gate);

private:
    void ThreadProc();
    void JoinWorker();
    void StopWorker();
    bool LoadStored();
    void StoreResult();

    ArrangementCache* m_cache;
    bool m_stored = false; // this start's result has been handed to the cache
    ArrangementInput m_input;
    QString m_key;
    ArrangementResults m_results;
    bool m_ok = false;
    QString m_message;
    ManualResetEvent m_stopEvent{false};
    ManualResetEvent m_doneEvent{true}; // set while no worker runs
    std::thread m_worker;
};

struct ArrangementStatus {
    bool done = false;
    QString message; // the first failure's text
};

// The state of a composite page's arrangements: its main arrangement, its
// second one (null when the page design has no version images; the group
// arrangements then are not asked either) and its group arrangements in
// group-number order.
ArrangementStatus GetArrangementStatus(Arrangement& main, Arrangement* second, const std::vector<Arrangement*>& groups);

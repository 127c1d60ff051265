#include "pages/composite/arrangement/Arrangement.h"

#include "pages/composite/arrangement/ArrangementKey.h"
#include "pages/composite/arrangement/ArrangementSolver.h"
#include "pages/composite/arrangement/ArrangementText.h"

#include <algorithm>
#include <exception>
#include <system_error>

const char* const kIllegalHorizontalOverlapMessage = "Illegal horizontal overlap value";
const char* const kIllegalVerticalOverlapMessage = "Illegal vertical overlap value";

namespace {

bool IsOverlapFraction(double overlap) {
    return overlap >= 0 && overlap < 1; // false for NaN too
}

std::function<void()>& SolveGate() {
    static std::function<void()> gate;
    return gate;
}

std::size_t CellCount(const ArrangementResults& results) {
    std::size_t cells = 0;
    for (const ArrangementResult& result : results)
        cells += result.cells.size();
    return cells;
}

} // namespace

Arrangement::Arrangement(ArrangementCache* cache) : m_cache(cache) {}

Arrangement::~Arrangement() {
    StopWorker();
}

void Arrangement::Start(const ArrangementRequest& request, const pmvImage::MeasuredSize& cellAspect, int itemCount,
                        int flags, double overlapX, double overlapY, const pmvImage::MeasuredSize& boardSize) {
    Start(request, cellAspect, itemCount, flags, overlapX, overlapY, ArrangementNames(), boardSize);
}

void Arrangement::Start(const ArrangementRequest& request, const pmvImage::MeasuredSize& cellAspect, int itemCount,
                        int flags, double overlapX, double overlapY, const ArrangementNames& ownGroup,
                        const pmvImage::MeasuredSize& boardSize) {
    // The worker reads the inputs: a running one ends before they change.
    StopWorker();
    m_input.request = request;
    m_input.cellAspect = cellAspect;
    m_input.itemCount = std::max(itemCount, 0);
    m_input.flags = flags;
    m_input.ownGroup = ownGroup;
    m_input.boardSize = boardSize;
    const bool overlaps = (flags & ArrangementOverlapFlag) != 0;
    m_input.overlapX = overlaps ? overlapX : 0;
    m_input.overlapY = overlaps ? overlapY : 0;
    // Key and stored mark belong to this start's request: a later start
    // with another request must not store under the earlier key.
    m_key.clear();
    m_stored = false;
    m_results.clear();
    m_ok = false;
    m_message.clear();
    m_stopEvent.Reset();

    if (!IsOverlapFraction(m_input.overlapX)) {
        m_message = QString::fromLatin1(kIllegalHorizontalOverlapMessage);
        return;
    }
    if (!IsOverlapFraction(m_input.overlapY)) {
        m_message = QString::fromLatin1(kIllegalVerticalOverlapMessage);
        return;
    }
    if (LoadStored()) {
        m_ok = true;
        m_doneEvent.Set();
        return;
    }
    m_results.clear();
    m_doneEvent.Reset();
    try {
        m_worker = std::thread(&Arrangement::ThreadProc, this);
    } catch (const std::system_error& e) {
        m_message = QString::fromLocal8Bit(e.what());
        m_doneEvent.Set();
    }
}

// A stored result counts when it has one result per holder and exactly the
// portraits asked for; any failure to read it means solving instead.
bool Arrangement::LoadStored() {
    if (!m_cache)
        return false;
    try {
        const QString text = m_cache->Load(GetKey());
        if (text.isEmpty())
            return false;
        m_results = ParseArrangement(text);
        return m_results.size() == m_input.request.blocks.size() &&
               CellCount(m_results) == static_cast<std::size_t>(m_input.itemCount);
    } catch (...) {
        return false;
    }
}

void Arrangement::SetSolveGate(std::function<void()> gate) {
    SolveGate() = std::move(gate);
}

void Arrangement::ThreadProc() {
    SolveOutcome outcome;
    try {
        if (SolveGate())
            SolveGate()();
        outcome = SolveArrangement(
                m_input, [this] { return m_stopEvent.IsSet(); }, m_results);
    } catch (const std::exception& e) {
        outcome = {false, QString::fromUtf8(e.what())};
    } catch (...) {
        outcome = {false, QStringLiteral("An unexpected error occurred")};
    }
    m_ok = outcome.ok;
    m_message = outcome.message;
    // Last: everything above is final once done is seen.
    m_doneEvent.Set();
}

void Arrangement::JoinWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

void Arrangement::StopWorker() {
    m_stopEvent.Set();
    m_doneEvent.Wait();
    JoinWorker();
}

void Arrangement::Stop() {
    StopWorker();
}

void Arrangement::Wait() {
    m_doneEvent.Wait();
    JoinWorker();
    StoreResult();
}

bool Arrangement::IsDone() {
    if (!m_doneEvent.IsSet())
        return false;
    JoinWorker();
    StoreResult();
    return true;
}

bool Arrangement::IsOk() const {
    return m_doneEvent.IsSet() && m_ok;
}

QString Arrangement::GetErrorText() const {
    return m_doneEvent.IsSet() ? m_message : QString();
}

QString Arrangement::GetKey() {
    if (m_key.isEmpty())
        m_key = ArrangementKey(m_input);
    return m_key;
}

// Only a result that ended well is stored: the store keeps the first text
// under a key for good, so a stopped or failed run's partial results would
// hide every later full one.
void Arrangement::StoreResult() {
    if (m_stored)
        return;
    m_stored = true;
    if (m_cache && m_ok)
        m_cache->Store(GetKey(), FormatArrangement(m_results));
}

ArrangementStatus GetArrangementStatus(Arrangement& main, Arrangement* second,
                                       const std::vector<Arrangement*>& groups) {
    if (!main.IsDone())
        return {false, QString()};
    if (!main.IsOk())
        return {true, main.GetErrorText()};
    if (!second)
        return {true, QString()};
    if (!second->IsDone())
        return {false, QString()};
    if (!second->IsOk())
        return {true, second->GetErrorText()};
    for (Arrangement* group : groups)
        if (!group->IsDone())
            return {false, QString()};
    const bool failed = std::any_of(groups.begin(), groups.end(), [](Arrangement* a) { return !a->IsOk(); });
    if (failed)
        for (Arrangement* group : groups)
            if (!group->GetErrorText().isEmpty())
                return {true, group->GetErrorText()};
    return {true, QString()};
}

#include "orders/engine/LiveEngines_p.h"

#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarSettings.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace live_engines {

namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable delivered;
    std::vector<CQuenvar*> engines; // in the order they were made
    // The engines a broadcast is delivering to, with the delivering thread.
    std::multimap<CQuenvar*, std::thread::id> deliveries;

    bool Holds(CQuenvar* engine) const { return std::find(engines.begin(), engines.end(), engine) != engines.end(); }
    // No other thread is delivering to the engine.
    bool IdleElsewhere(CQuenvar* engine) const {
        const auto range = deliveries.equal_range(engine);
        return std::all_of(range.first, range.second,
                           [](const auto& delivery) { return delivery.second == std::this_thread::get_id(); });
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Marks one delivery to an engine for as long as it lives.
class Delivery {
public:
    Delivery(Registry& registry, std::multimap<CQuenvar*, std::thread::id>::iterator entry)
        : m_registry(registry), m_entry(entry) {}
    ~Delivery() {
        {
            std::lock_guard<std::mutex> lock(m_registry.mutex);
            m_registry.deliveries.erase(m_entry);
        }
        m_registry.delivered.notify_all();
    }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

private:
    Registry& m_registry;
    std::multimap<CQuenvar*, std::thread::id>::iterator m_entry;
};

} // namespace

void Add(CQuenvar* engine) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.engines.push_back(engine);
}

void Remove(CQuenvar* engine) {
    Registry& registry = TheRegistry();
    std::unique_lock<std::mutex> lock(registry.mutex);
    registry.engines.erase(std::remove(registry.engines.begin(), registry.engines.end(), engine),
                           registry.engines.end());
    // A delivery on this thread is the caller's own stack: the event source
    // lets its owner go from inside its handlers.
    registry.delivered.wait(lock, [&] { return registry.IdleElsewhere(engine); });
}

void Broadcast(Event& event) {
    Registry& registry = TheRegistry();
    std::vector<CQuenvar*> snapshot;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        snapshot = registry.engines;
    }
    for (CQuenvar* engine : snapshot) {
        std::multimap<CQuenvar*, std::thread::id>::iterator entry;
        {
            std::lock_guard<std::mutex> lock(registry.mutex);
            if (!registry.Holds(engine))
                continue; // destroyed since the snapshot
            entry = registry.deliveries.emplace(engine, std::this_thread::get_id());
        }
        Delivery delivery(registry, entry);
        engine->Fire(event);
    }
}

int Count() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return static_cast<int>(registry.engines.size());
}

} // namespace live_engines

void BroadcastQuenvarEvent(Event& event) {
    live_engines::Broadcast(event);
}

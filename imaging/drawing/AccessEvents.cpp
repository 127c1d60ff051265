/*
 * Tells a holder's listeners when a render pass wants its pixels and when the pass is done with
 * them. AccessEventSource keeps the listener list and delivers one event to each listener still
 * alive; AccessPass remembers which holders it asked, so that finish can answer each want with one
 * closing event. A render calls want before drawing a holder, drawn after it, and finish last.
 */
#include "imaging/drawing/AccessEvents.h"

#include "imaging/design/Holders.h"

#include <algorithm>

namespace pmvImage {

const QUuid IImageAccessEvents::InterfaceId{"{51B1F5B0-1A78-11D4-920D-0080C8D812CE}"};

void AccessEventSource::advise(const std::shared_ptr<IImageAccessEvents>& listener) {
    if (!listener)
        fail(E_POINTER, QStringLiteral("AccessEventSource::advise"), QStringLiteral("No listener"));
    // Duplicates are kept: a listener advised twice is told twice, and one unadvise removes both
    // entries.
    m_listeners.push_back(listener);
}

void AccessEventSource::unadvise(const IImageAccessEvents* listener) {
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [&](const std::weak_ptr<IImageAccessEvents>& w) {
                                         // Expired entries go in the same sweep, as nothing else
                                         // here removes them.
                                         const auto alive = w.lock();
                                         return !alive || alive.get() == listener;
                                     }),
                      m_listeners.end());
}

bool AccessEventSource::hasListeners() const {
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [](const std::weak_ptr<IImageAccessEvents>& w) { return !w.expired(); });
}

bool AccessEventSource::raise(Holder& sender, Event event) const {
    bool answered = false;
    // A copy: a listener may advise or unadvise while it is told.
    const std::vector<std::weak_ptr<IImageAccessEvents>> listeners = m_listeners;
    for (const auto& weak : listeners) {
        const std::shared_ptr<IImageAccessEvents> listener = weak.lock();
        if (!listener)
            continue;
        try {
            switch (event) {
            case Event::Wanted:
                // The call stands left of the ||, so a listener is still told after an earlier one
                // has answered.
                answered = listener->wanted(sender) || answered;
                break;
            case Event::WantedComplete:
                answered = listener->wantedComplete(sender) || answered;
                break;
            case Event::Released:
                listener->released(sender);
                break;
            case Event::Discarded:
                listener->discarded(sender);
                break;
            }
        } catch (...) {
            // A listener that failed gave nothing; the holder stays as it is.
        }
    }
    return answered;
}

void AccessPass::want(const std::shared_ptr<Holder>& holder) {
    if (!holder || m_index.count(holder.get()))
        return;
    // The index is the position the entry is about to take. Both records are made before raise, so
    // a listener that causes another want for this holder ends at the check above.
    m_index.emplace(holder.get(), m_asked.size());
    m_asked.push_back(Entry{holder, false});
    holder->accessEvents().raise(*holder,
                                 m_final ? AccessEventSource::Event::WantedComplete : AccessEventSource::Event::Wanted);
}

void AccessPass::drawn(const Holder* holder) {
    const auto found = m_index.find(holder);
    if (found != m_index.end())
        m_asked[found->second].drawn = true;
}

void AccessPass::finish() {
    // Taking the list out first makes a second finish, such as the destructor's, tell nobody
    // twice.
    std::vector<Entry> asked;
    asked.swap(m_asked);
    m_index.clear();
    for (Entry& e : asked)
        e.holder->accessEvents().raise(*e.holder, e.drawn ? AccessEventSource::Event::Released
                                                          : AccessEventSource::Event::Discarded);
}

} // namespace pmvImage

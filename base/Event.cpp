#include "base/Event.h"

#include "base/errors/Exception.h"

#include <algorithm>

Event::~Event() = default;

struct EventSource::State {
    std::vector<EventSink*> sinks; // null slots only while a fire runs
    int depth = 0;                 // running fires
    int nulled = 0;                // slots nulled since the outermost fire began
    int refs = 1;                  // the source itself plus every running fire
    bool sourceGone = false;

    void NullSlot(std::size_t i) {
        sinks[i] = nullptr;
        ++nulled;
    }

    void Release() {
        if (--refs == 0)
            delete this;
    }
};

EventSource::EventSource() : m_state(new State) {}

EventSource::EventSource(const EventSource&) : m_state(new State) {}

EventSource& EventSource::operator=(const EventSource&) {
    return *this;
}

EventSource::~EventSource() {
    State* s = m_state;
    // Re-read the size on every pass: an OnUnadvise may still touch the array.
    for (std::size_t i = 0; i < s->sinks.size(); ++i) {
        EventSink* sink = s->sinks[i];
        if (!sink)
            continue;
        auto& sources = sink->m_sources;
        auto it = std::find(sources.begin(), sources.end(), this);
        if (it != sources.end()) {
            sink->OnUnadvise(this);
            // OnUnadvise may have changed the sink's list: look again.
            it = std::find(sources.begin(), sources.end(), this);
            if (it != sources.end())
                sources.erase(it);
        }
        s->NullSlot(i);
    }
    s->sourceGone = true;
    if (s->depth == 0) {
        s->sinks.clear();
        s->nulled = 0;
    }
    s->Release(); // a running fire keeps the state until it ends
}

void EventSource::Advise(EventSink* sink) {
    if (!sink)
        THROW_HR(E_POINTER);
    m_state->sinks.push_back(sink);
    try {
        sink->m_sources.push_back(this);
    } catch (...) {
        m_state->sinks.pop_back();
        throw;
    }
    sink->OnAdvise(this);
}

bool EventSource::Unadvise(EventSink* sink) {
    if (!sink)
        return false;
    const auto& sinks = m_state->sinks;
    if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end())
        return false;
    sink->RemoveSource(this);
    DropSlotOf(sink);
    return true;
}

void EventSource::DropSlotOf(EventSink* sink) {
    State* s = m_state;
    auto it = std::find(s->sinks.begin(), s->sinks.end(), sink);
    if (it == s->sinks.end())
        return;
    if (s->depth > 0)
        s->NullSlot(static_cast<std::size_t>(it - s->sinks.begin()));
    else
        s->sinks.erase(it);
}

void EventSource::Fire(Event* event) {
    // Only the state and the local copy of this pointer are used below: a
    // handler may destroy the source object itself.
    EventSource* const self = this;
    State* const s = m_state;
    ++s->refs;
    ++s->depth;
    for (std::size_t i = 0; i < s->sinks.size();) {
        EventSink* sink = s->sinks[i++];
        if (!sink)
            continue;
        try {
            sink->OnEvent(self, event);
        } catch (...) {
            // A failing listener must not stop the others.
        }
    }
    if (--s->depth == 0 && s->nulled != 0) {
        s->sinks.erase(std::remove(s->sinks.begin(), s->sinks.end(), nullptr), s->sinks.end());
        s->nulled = 0;
    }
    s->Release();
}

int EventSource::SinkCount() const {
    const auto& sinks = m_state->sinks;
    return static_cast<int>(sinks.size()) - m_state->nulled;
}

EventSink::~EventSink() {
    while (!m_sources.empty()) {
        EventSource* source = m_sources.front();
        // Only the base's OnUnadvise could be reached here, and it does nothing.
        m_sources.erase(m_sources.begin());
        source->DropSlotOf(this);
    }
}

void EventSink::OnAdvise(EventSource*) {}

void EventSink::OnUnadvise(EventSource*) {}

long EventSink::OnEvent(EventSource*, Event*) {
    return 0;
}

bool EventSink::RemoveSource(EventSource* source) {
    auto it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it == m_sources.end())
        return false;
    OnUnadvise(source);
    // OnUnadvise may have changed the list: look again.
    it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it != m_sources.end())
        m_sources.erase(it);
    return true;
}

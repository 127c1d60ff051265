#pragma once
// The event bus: an EventSource hands each event object, synchronously and in
// order of attachment, to every attached EventSink. Sinks tell events apart
// by their exact class (see EventIs / EventAs).
//
// Sinks may be advised, unadvised or destroyed, and the source itself may be
// destroyed, from inside a handler: while a fire runs, removals only null a
// slot, and the slots are compacted (or the source's storage released) when
// the outermost fire ends. An exception thrown by a handler is swallowed and
// the remaining sinks are still called. One thread at a time; no locking.
#include <typeinfo>
#include <vector>

class Event {
public:
    virtual ~Event();
};

// True when the event's run-time class is exactly T (a base never matches).
template <class T>
bool EventIs(const Event* event) {
    return event && typeid(*event) == typeid(T);
}

// The event as T when its run-time class is exactly T, else null.
template <class T>
T* EventAs(Event* event) {
    return EventIs<T>(event) ? static_cast<T*>(event) : nullptr;
}

class EventSink;

class EventSource {
public:
    EventSource();
    // A copy starts with no sinks; assignment keeps the target's own links.
    EventSource(const EventSource&);
    EventSource& operator=(const EventSource&);
    virtual ~EventSource();

    // Attaches the sink (again, if already attached) and calls its OnAdvise.
    // A null sink throws CMyException E_POINTER.
    void Advise(EventSink* sink);
    // Removes one link; false for a null sink or one that is not attached.
    bool Unadvise(EventSink* sink);
    // Calls OnEvent of every attached sink in order.
    void Fire(Event* event);
    void Fire(Event& event) { Fire(&event); }

    // The number of live links (slots nulled by a running fire not counted).
    int SinkCount() const;

private:
    friend class EventSink;
    struct State;
    // Drops the link to the sink in the first slot that holds it.
    void DropSlotOf(EventSink* sink);

    // Kept apart from the object so that a fire running while the source is
    // destroyed can finish over it.
    State* m_state;
};

class EventSink {
public:
    EventSink() = default;
    // A copy starts attached to nothing; assignment keeps the target's links.
    EventSink(const EventSink&) {}
    EventSink& operator=(const EventSink&) { return *this; }
    virtual ~EventSink();

    // Called after the sink was attached to the source; must not throw.
    virtual void OnAdvise(EventSource* source);
    // Called when a link to the source is being removed; must not throw.
    virtual void OnUnadvise(EventSource* source);
    // The handler; the result is ignored by the bus.
    virtual long OnEvent(EventSource* source, Event* event);

    // The sink's half of unlinking: false when the source is not in the
    // sink's list; else calls OnUnadvise and forgets one occurrence.
    bool RemoveSource(EventSource* source);

    const std::vector<EventSource*>& Sources() const { return m_sources; }

private:
    friend class EventSource;
    std::vector<EventSource*> m_sources;
};

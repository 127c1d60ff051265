#pragma once
// The engines in existence, program-wide. Engines are made and destroyed on
// the user-interface thread and on worker threads, while broadcasts walk the
// set on the user-interface thread; a mutex guards the set and a broadcast
// walks a snapshot of it. An engine being destroyed on one thread waits
// until a broadcast on another has finished delivering to it.
class CQuenvar;
class Event;

namespace live_engines {

void Add(CQuenvar* engine);
void Remove(CQuenvar* engine);
// Fires the event from every engine in existence, in the order they were
// made; an engine destroyed during the walk is skipped.
void Broadcast(Event& event);
int Count();

} // namespace live_engines

#pragma once
// The operator's audible "nothing there" signal (end of a list, a refused
// key). Every beep goes through Beep(), so a test can count them instead of
// listening for the bell.

// Sounds the bell (QApplication::beep), or counts it while a ScopedBeepCount
// lives. UI thread only.
void Beep();

// Counts the beeps made while it lives instead of sounding them; the previous
// counter (or the bell) comes back when it ends. Meant for tests.
class ScopedBeepCount {
public:
    ScopedBeepCount();
    ~ScopedBeepCount();
    ScopedBeepCount(const ScopedBeepCount&) = delete;
    ScopedBeepCount& operator=(const ScopedBeepCount&) = delete;

    int Count() const { return m_count; }

private:
    friend void Beep();
    int m_count = 0;
    ScopedBeepCount* m_previous;
};

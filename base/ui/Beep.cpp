#include "base/ui/Beep.h"

#include <QApplication>

namespace {
ScopedBeepCount* g_counter = nullptr;
} // namespace

void Beep() {
    if (g_counter)
        ++g_counter->m_count;
    else
        QApplication::beep();
}

ScopedBeepCount::ScopedBeepCount() : m_previous(g_counter) {
    g_counter = this;
}

ScopedBeepCount::~ScopedBeepCount() {
    g_counter = m_previous;
}

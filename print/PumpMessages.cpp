/*
 * Keeps the idle pass in a plain global, so installing and pumping belong on one thread; without
 * an application object only the pass runs.
 */
#include "print/PumpMessages.h"

#include <QCoreApplication>

namespace {
IdlePass g_idlePass;
} // namespace

void PumpMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (g_idlePass)
        g_idlePass();
}

IdlePass SetIdlePass(IdlePass pass) {
    IdlePass previous = std::move(g_idlePass);
    g_idlePass = std::move(pass);
    return previous;
}

#pragma once
// The program-wide event source (the application's): barcode input, the
// options' change and the other application-wide happenings. Main thread
// only.
#include "base/Event.h"

EventSource& ProgramEventSource();

#include <QString>

// Fired on every idle pass of the event loop; a sink that wants another pass
// soon sets moreIdleWanted.
class IdleTimeEvent : public Event {
public:
    bool moreIdleWanted = false;
};

// Fired when the operator asks the program to end; a sink that refuses sets
// veto.
class ExitingEvent : public Event {
public:
    bool veto = false;
};

// Fired for each flag of the command line ("/abc" and "-abc" give "abc").
class CmdLineParamEvent : public Event {
public:
    explicit CmdLineParamEvent(QString flag) : flag(std::move(flag)) {}
    QString flag;
};

// Fired when the digital-delivery queue is to be read again at once: the
// operator's View > Refresh (on the Orders or the Digital Delivery screen,
// which both run the Orders screen's command), or an order's delivery
// forgotten so that it is sent again. The delivery controller reloads on its
// next idle pass that runs no task, however recent its last reload.
class DeliveryQueueRefreshEvent : public Event {};

#pragma once
// Barcode input as events on the program-wide event source: the scanner's
// keys arrive on the main thread. The application's barcode filter raises
// one event per scanned code, of the class that the code's type character
// names; every SQL back-end that belongs to a document listens for key
// barcodes.
#include "base/Event.h"
#include "base/ProgramEvents.h"

#include <QChar>
#include <QString>

// The type codes of the scanned codes, by their type character.
enum BarcodeType : int {
    BarcodeNone = 0,
    BarcodeSubject = 1,  // S
    BarcodeImage = 2,    // I
    BarcodeOrder = 3,    // O
    BarcodeRetouch = 4,  // R
    BarcodeDetails = 5,  // D
    BarcodePose = 6,     // P
    BarcodeCommand = 7,  // C
    BarcodeTicket = 8,   // T
    BarcodeKey = 9,      // K
    BarcodeHeight = 10,  // H
    BarcodeCustomer = 11 // .
};

// The type of a type character; BarcodeNone for any other (case-sensitive:
// only the upper-case letters and the full stop name a type).
BarcodeType BarcodeTypeOf(QChar character);

// Every barcode event carries the characters scanned after the type
// character and before Enter.
class BCEvent : public Event {
public:
    BCEvent() = default;
    explicit BCEvent(const QString& payload) : payload(payload) {}
    QString payload;
};

class BCSubjectEvent : public BCEvent {
    using BCEvent::BCEvent;
};
class BCImageEvent : public BCEvent {
    using BCEvent::BCEvent;
};
class BCOrderEvent : public BCEvent {
    using BCEvent::BCEvent;
};
class BCRetouchEvent : public BCEvent {
    using BCEvent::BCEvent;
};
class BCDetailsEvent : public BCEvent {
    using BCEvent::BCEvent;
};
class BCPoseEvent : public BCEvent {
    using BCEvent::BCEvent;
};
class BCCommandEvent : public BCEvent {
    using BCEvent::BCEvent;
};
class BCTicketEvent : public BCEvent {
    using BCEvent::BCEvent;
};
class BCHeightEvent : public BCEvent {
    using BCEvent::BCEvent;
};
class BCCustomerEvent : public BCEvent {
    using BCEvent::BCEvent;
};

// A scanned key that may name a subject, an image or an order of any job.
class BCKeyEvent : public BCEvent {
public:
    explicit BCKeyEvent(const QString& payload, bool handled = false) : BCEvent(payload), handled(handled) {}
    bool handled; // false when fired
};

// Fires the event of the type with the payload on the source; BarcodeNone
// fires nothing and answers false.
bool FireBarcodeEvent(EventSource& source, BarcodeType type, const QString& payload);

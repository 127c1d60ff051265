/*
 * Maps a scanned code's type character to a BarcodeType, and a BarcodeType with its payload to the
 * event class that is fired on a source. BarcodeTypeOf's result is what FireBarcodeEvent takes, so
 * a new kind of code needs a case in both switches. No state is kept between calls.
 */
#include "document/job/shell/BarcodeEvents.h"

BarcodeType BarcodeTypeOf(QChar character) {
    switch (character.unicode()) {
    case 'S':
        return BarcodeSubject;
    case 'I':
        return BarcodeImage;
    case 'O':
        return BarcodeOrder;
    case 'R':
        return BarcodeRetouch;
    case 'D':
        return BarcodeDetails;
    case 'P':
        return BarcodePose;
    case 'C':
        return BarcodeCommand;
    case 'T':
        return BarcodeTicket;
    case 'K':
        return BarcodeKey;
    case 'H':
        return BarcodeHeight;
    case '.':
        return BarcodeCustomer;
    default:
        return BarcodeNone;
    }
}

namespace {

// The event lives on the stack for the length of the Fire call, so a listener that needs the
// payload later has to copy it.
template <class T>
void FireAs(EventSource& source, const QString& payload) {
    T event(payload);
    source.Fire(event);
}

} // namespace

bool FireBarcodeEvent(EventSource& source, BarcodeType type, const QString& payload) {
    switch (type) {
    case BarcodeSubject:
        FireAs<BCSubjectEvent>(source, payload);
        return true;
    case BarcodeImage:
        FireAs<BCImageEvent>(source, payload);
        return true;
    case BarcodeOrder:
        FireAs<BCOrderEvent>(source, payload);
        return true;
    case BarcodeRetouch:
        FireAs<BCRetouchEvent>(source, payload);
        return true;
    case BarcodeDetails:
        FireAs<BCDetailsEvent>(source, payload);
        return true;
    case BarcodePose:
        FireAs<BCPoseEvent>(source, payload);
        return true;
    case BarcodeCommand:
        FireAs<BCCommandEvent>(source, payload);
        return true;
    case BarcodeTicket:
        FireAs<BCTicketEvent>(source, payload);
        return true;
    case BarcodeKey:
        FireAs<BCKeyEvent>(source, payload);
        return true;
    case BarcodeHeight:
        FireAs<BCHeightEvent>(source, payload);
        return true;
    case BarcodeCustomer:
        FireAs<BCCustomerEvent>(source, payload);
        return true;
    // Listed rather than left to a default label, so a compiler that checks enum switches can
    // point out an enumerator without a case. A value outside the enum also ends at the false
    // below.
    case BarcodeNone:
        break;
    }
    return false;
}

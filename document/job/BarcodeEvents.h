#pragma once
// Barcode input as events on the program-wide event source: the scanner's
// keys arrive on the main thread. The application object raises them; every
// SQL back-end that belongs to a document listens for key barcodes.
#include "base/Event.h"
#include "base/ProgramEvents.h"

#include <QString>

class BCEvent : public Event {};

// A scanned key that may name a subject, an image or an order of any job.
class BCKeyEvent : public BCEvent {
public:
    explicit BCKeyEvent(const QString& key) : key(key) {}
    QString key;
};

#pragma once
// Barcode input from a scanner that types like a keyboard. A scanned code is
// "/", "%", a type character, the payload and Enter, each key within 150 ms
// of the one before. The filter watches every key press of the application:
// keys that may start a code are held back; a code that reaches Enter is
// fired as one barcode event on the owner event source and its keys go
// nowhere; keys that turn out not to be a code (a pause, a key that breaks
// the pattern, an unknown type) reach the focus widget in their order, never
// lost. A type letter typed in lower case counts as its upper-case letter.
#include "document/job/shell/BarcodeEvents.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class QKeyEvent;

class BarcodeEventFilter : public QObject {
    Q_OBJECT

public:
    static constexpr int kKeyGapMs = 150;

    // Watches the application's key presses once installed on it
    // (QCoreApplication::installEventFilter); codes go to owner.
    explicit BarcodeEventFilter(EventSource& owner = ProgramEventSource());
    ~BarcodeEventFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // The pause after the last held key: the held keys go to the focus widget.
    void timeout();

private:
    enum State { Idle = 0, SlashSeen = 1, PercentSeen = 2, TypeSeen = 3 };
    using HeldKey = std::shared_ptr<QKeyEvent>;

    bool Feed(const HeldKey& key);
    // The text of the held keys, joined in order.
    QString HeldText() const;
    // Fires the code the held keys type, up to limit characters of their
    // text (all with -1), and drops those keys; keys of a code with an
    // unknown type are given back instead.
    void Fire(int limit);
    // Hands the keys to the focus widget (else the active window), past the
    // application's filters, in order.
    void Replay(std::vector<HeldKey> keys);
    void ReplayHeld();

    EventSource& m_owner;
    std::vector<HeldKey> m_held;
    bool m_enabled = true;
    State m_state = Idle;
    QTimer m_timer;
};

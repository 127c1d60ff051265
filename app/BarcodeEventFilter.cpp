#include "app/BarcodeEventFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool IsTypeKey(int key) {
    switch (key) {
    case Qt::Key_S:
    case Qt::Key_I:
    case Qt::Key_O:
    case Qt::Key_R:
    case Qt::Key_D:
    case Qt::Key_P:
    case Qt::Key_C:
    case Qt::Key_T:
    case Qt::Key_K:
    case Qt::Key_H:
    case Qt::Key_Period:
        return true;
    default:
        return false;
    }
}

std::shared_ptr<QKeyEvent> CopyOf(const QKeyEvent& key) {
    return std::make_shared<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                                       key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                                       key.count());
}

// The type of a code's text ("/%" + type + payload); lower-case letters
// count as their upper-case letter.
BarcodeType TypeOfCode(const QString& code) {
    return code.size() < 3 ? BarcodeNone : BarcodeTypeOf(code.at(2).toUpper());
}

} // namespace

BarcodeEventFilter::BarcodeEventFilter(EventSource& owner) : m_owner(owner) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BarcodeEventFilter::timeout);
}

BarcodeEventFilter::~BarcodeEventFilter() = default;

bool BarcodeEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!m_enabled || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const HeldKey key = CopyOf(*static_cast<QKeyEvent*>(event));
    m_timer.stop();
    if (Feed(key)) {
        m_timer.start(kKeyGapMs);
        return true;
    }
    if (!m_held.empty()) {
        ReplayHeld();
        m_state = Idle;
    }
    // The key itself goes on its way, after the ones given back.
    return QObject::eventFilter(watched, event);
}

bool BarcodeEventFilter::Feed(const HeldKey& key) {
    // Enter ends a code whether or not its event carries a text (X11 may
    // give it none).
    if (key->key() == Qt::Key_Enter || key->key() == Qt::Key_Return) {
        // A code of an unknown type is no code: its keys and the Enter go on.
        if (m_state != TypeSeen || TypeOfCode(HeldText()) == BarcodeNone)
            return false;
        Fire(-1);
        m_state = Idle;
        return true;
    }
    if (key->text().isEmpty()) {
        // Shift and other keys that type nothing ride along with a code.
        if (m_state == Idle)
            return false;
        m_held.push_back(key);
        return true;
    }
    switch (m_state) {
    case Idle:
        if (key->key() != Qt::Key_Slash)
            return false;
        m_state = SlashSeen;
        break;
    case SlashSeen:
        if (key->key() != Qt::Key_Percent)
            return false;
        m_state = PercentSeen;
        break;
    case PercentSeen:
        if (!IsTypeKey(key->key()))
            return false;
        m_state = TypeSeen;
        break;
    case TypeSeen:
        m_held.push_back(key);
        if (HeldText().size() > 2 && HeldText().endsWith(QLatin1String("/%"))) {
            // A new code began before Enter: the code so far is complete.
            Fire(HeldText().size() - 2);
            m_state = PercentSeen;
        }
        return true;
    }
    m_held.push_back(key);
    return true;
}

QString BarcodeEventFilter::HeldText() const {
    QString text;
    for (const HeldKey& key : m_held)
        text += key->text();
    return text;
}

void BarcodeEventFilter::Fire(int limit) {
    // The keys up to the one that typed the last character of the code.
    QString code;
    std::size_t taken = 0;
    while (taken < m_held.size() && (limit < 0 || code.size() < limit)) {
        code += m_held[taken]->text();
        ++taken;
    }
    if (limit < 0)
        taken = m_held.size();
    std::vector<HeldKey> keys(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(taken));
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(taken));
    if (limit >= 0)
        code = code.left(limit);
    const BarcodeType type = TypeOfCode(code);
    if (type == BarcodeNone) {
        Replay(std::move(keys));
        return;
    }
    FireBarcodeEvent(m_owner, type, code.mid(3));
}

void BarcodeEventFilter::Replay(std::vector<HeldKey> keys) {
    const bool wasEnabled = m_enabled;
    m_enabled = false;
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (target) {
        for (const HeldKey& key : keys) {
            key->setAccepted(true);
            static_cast<QObject*>(target)->event(key.get());
        }
    }
    m_enabled = wasEnabled;
}

void BarcodeEventFilter::ReplayHeld() {
    std::vector<HeldKey> keys;
    keys.swap(m_held);
    Replay(std::move(keys));
}

void BarcodeEventFilter::timeout() {
    m_timer.stop();
    ReplayHeld();
    m_state = Idle;
}

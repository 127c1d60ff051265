#pragma once
// The step events the identification dialog posts to itself, registered
// with Qt once: refresh the buttons, one suggestion step, one search step.
#include <QEvent>

namespace identifyevents {

inline int Refresh() {
    static const int type = QEvent::registerEventType();
    return type;
}
inline int SuggestStep() {
    static const int type = QEvent::registerEventType();
    return type;
}
inline int SearchStep() {
    static const int type = QEvent::registerEventType();
    return type;
}

} // namespace identifyevents

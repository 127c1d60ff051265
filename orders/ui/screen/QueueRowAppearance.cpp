/*
 * Works out colours and message texts for the queue's rows from values passed in, without touching
 * the grid. Group and item colours follow from a kind or two flags, while an order's state is read
 * from its tree entry, so the caller has to apply the result again after the entry changes.
 */
#include "orders/ui/screen/QueueRowAppearance.h"

#include "orders/engine/QuenvarOrderTree.h"
#include "orders/ui/screen/QuenvarQueueView.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

constexpr COLORREF kWhite = QueueRgb(255, 255, 255);
constexpr COLORREF kBlack = QueueRgb(0, 0, 0);
constexpr COLORREF kInactive = QueueRgb(32, 32, 128);

QString QueueViewTr(const char* text) {
    return QCoreApplication::translate("CQuenvarQueueView", text);
}

} // namespace

QueueRowColours GroupRowColours(int kind) {
    switch (kind) {
    case kQueueJobRow:
        return {QueueRgb(64, 64, 64), kWhite};
    case kQueueFolderRow:
        return {QueueRgb(128, 128, 128), kWhite};
    default:
        return {};
    }
}

QueueRowColours ItemRowColours(bool identifyItem, bool orderActive) {
    return {identifyItem ? QueueRgb(228, 255, 255) : kWhite, orderActive ? kBlack : kInactive};
}

QueueOrderState OrderState(const QuenvarOrderEntry* order) {
    QueueOrderState state;
    // Each flag tests the pointer first, so a null order ends with no reasons, not held, and the
    // inactive background.
    const bool retouching = order && order->NeedsRetouching;
    const bool notes = order && order->HasNotes();
    const bool unread = notes && order->NotesUnread();
    state.held = retouching || unread;
    QStringList reasons;
    if (retouching)
        reasons << QueueViewTr("Requires Retouching");
    // Unread notes replace the plain text: an order needing retouching with unread notes reads
    // "Held:  Requires Retouching, Read Notes".
    if (unread)
        reasons << QueueViewTr("Read Notes");
    else if (notes)
        reasons << QueueViewTr("Notes");
    state.messages = reasons.join(QStringLiteral(", "));
    // The extra space makes two after the colon; the queue view test compares the exact text.
    if (state.held)
        state.messages.prepend(QueueViewTr("Held: ") + QLatin1Char(' '));
    state.colours.text = state.held ? QueueRgb(255, 220, 0) : QueueRgb(220, 220, 220);
    state.colours.background = order && order->IsActive() ? kBlack : kInactive;
    return state;
}

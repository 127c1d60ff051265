/*
 * Gives the queue's root its children by position and finds a child's position by its address.
 */
#include "delivery/QueueRootRow.h"

namespace delivery {

QueueRow* QueueRootRow::child(int index) const {
    return orders[std::size_t(index)].get();
}

int QueueRootRow::indexOf(const QueueRow* child) const {
    return RowPosition(orders, child);
}

} // namespace delivery

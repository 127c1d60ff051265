#pragma once
// delivery::QueueRootRow: the invisible root of the delivery queue model,
// holding one QueuedOrderRow per queued order.
#include "delivery/QueuedOrderRow.h"

#include <memory>
#include <vector>

namespace delivery {

class QueueRootRow : public QueueRow {
public:
    // No bounds check: the model checks first.
    QueueRow* child(int index) const override;
    int childCount() const override { return int(orders.size()); }
    int indexOf(const QueueRow* child) const override;

    std::vector<std::unique_ptr<QueuedOrderRow>> orders;
};

} // namespace delivery

#pragma once
// The field source of an order's header, for the pages the print driver
// puts before an order.
#include "document/fields/InfoSource.h"
#include "orders/engine/Quenvar.h"

// The header fields of an order for the object "order" (or none): the
// order's own recipient, address, codes and job.
class CQuenvar::COrderDetailsInfoSource : public CInfoSource {
public:
    explicit COrderDetailsInfoSource(const QuenvarOrder& order) : m_order(order) {}
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    QuenvarOrder m_order;
};

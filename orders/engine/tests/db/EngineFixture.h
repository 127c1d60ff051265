#pragma once
// The order store's fixture with what the production engine reads beside
// it: name fields of subjects and families (one with a backtick in its
// name, one of the job only), two online orders of the job (one holding
// only a closed retouch, one paid with items for the job, for a subject and
// to identify, and a component with three image rows), and note reads.
#include "document/orders/tests/db/OrderFixture.h"
#include "orders/engine/QuenvarOrderTree.h"

#include <QString>

class EngineFixture : public OrderFixture {
protected:
    EngineFixture() : OrderFixture(QStringLiteral("engine")) {}

    void SetUp() override;

    // The WHERE text of the fixture job's orders.
    QByteArray JobOrders() const { return "Orders.JobID=" + QByteArray::number(jobId); }
};

// Every field of every entry of the tree, one per line, in key order.
QString DumpTree(const QuenvarOrderTree& tree);

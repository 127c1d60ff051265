#pragma once
// A small job with orders for the order store's tests: a folder, two
// subjects and a family (subject 500 and family 500 share their row id), a
// ticket with its customer, an offer with a package and two products, three
// orders with items, components, images, texts and identify data, two
// pre-orders, two queue pages and a retouch row.
#include "document/tests/db/JobFixture.h"

class OrderFixture : public JobFixture {
protected:
    explicit OrderFixture(const QString& prefix = QStringLiteral("orders")) : JobFixture(prefix) {}

    void SetUp() override;

    // Runs the statement with "{J}" replaced by the fixture job's id.
    void Exec(const char* statement);
    // A query's first column as text (empty for NULL or no row).
    QString Text(const QByteArray& query);
    // Prepared-statement executions of the fixture's connection so far.
    int Executions() { return SessionCounter("Com_stmt_execute"); }
};

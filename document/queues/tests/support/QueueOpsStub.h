#pragma once
// A test double for the operations on production queues: each answers a
// default value. Stack the family stubs over CTheDocumentImpl (see
// document/tests/TestBackend.h) and override what a test reads.
#include "document/TheDocumentImpl.h"

template <typename Base>
class QueueOpsStub : public Base {
public:
    using Base::Base;

    void RemoveQueuePage(const QString&) override {}
    IdList GetCustomerQueuePages(const QString&) override { return {}; }
};

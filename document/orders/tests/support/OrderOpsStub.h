#pragma once
// A test double for the operations on orders, customers and queues: each answers a default value.
// Stack the family stubs over CTheDocumentImpl (see document/tests/TestBackend.h)
// and override what a test reads.
#include "document/TheDocumentImpl.h"

template <typename Base>
class OrderOpsStub : public Base {
public:
    using Base::Base;

    CustomerRecord GetCustomer(const QString&) override { return {}; }
    IdList FindObjectQueuePages(const ObjectRef&, const QString&) override { return {}; }
    void AssignDigitalPageCustomer(const QString&) override {}
};

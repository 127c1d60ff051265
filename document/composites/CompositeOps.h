#pragma once
// Job back-end operations of composite pages. The composite store adds its
// operations here.
class CompositeOps {
public:
    virtual ~CompositeOps() = default;
};

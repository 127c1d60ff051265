#pragma once
// Job back-end operations of group pages. The group page store adds its
// operations here.
class GroupPageOps {
public:
    virtual ~GroupPageOps() = default;
};

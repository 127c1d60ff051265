#pragma once
// The kind and id of one entity of the job.
#include "base/archive/ObjectId.h"

#include <QString>

// Entity kinds of an ObjectRef, of an identified order item's object and of a
// match. Never compared with the order-target or engine item kinds.
enum ObjectKind {
    ObjectKindNone = 0,
    ObjectKindFolder = 1,
    ObjectKindSubject = 2,
    ObjectKindMiscellaneous = 3, // matched to a free text; empty key
    ObjectKindFamily = 4,
    ObjectKindTicket = 5,
    ObjectKindImage = 6,
    ObjectKindCustomer = 7,
    ObjectKindOrder = 9,
};

struct ObjectRef {
    int kind = ObjectKindNone;
    QString key; // the entity's id as decimal text (an order: its OrderKey)

    ObjectRef() = default;
    ObjectRef(int k, const QString& id) : kind(k), key(id) {}

    // The key when the reference is of that kind, else the empty text (one
    // reference bound to the id columns of several kinds).
    QString KeyIf(int k) const { return kind == k ? key : QString(); }

    bool operator==(const ObjectRef& o) const { return kind == o.kind && key == o.key; }
    bool operator!=(const ObjectRef& o) const { return !(*this == o); }
    // By kind, then by object id.
    bool operator<(const ObjectRef& o) const {
        if (kind != o.kind)
            return kind < o.kind;
        return ObjectIdLess(key, o.key);
    }
};

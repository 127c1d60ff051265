#pragma once
// Sort specifications: up to four sort keys, first key most significant,
// stored in the job database as Sort1Type, Sort1By, Sort1Field,
// Sort1Ascending .. Sort4Ascending. Subclasses describe the choices a sort
// offers (types and their fields) to the screens that edit it.
#include <QString>

#include <array>

// What a sort key's type names.
enum ObjectsSortType : int {
    ObjectsSortNone = 0,
    ObjectsSortSubjectField = 1, // field: a subject detail field or a special sort field
    ObjectsSortImageField = 2,   // field: an image detail field
    ObjectsSortExtended = 256,   // extended type i is stored as 256 + i
};

struct ObjectsSortKey {
    int type = ObjectsSortNone;
    int by = 0;
    QString field;
    bool ascending = true;

    bool operator==(const ObjectsSortKey& other) const;
    bool operator!=(const ObjectsSortKey& other) const { return !(*this == other); }
};

class CObjectsSort {
public:
    static constexpr int KeyCount = 4;

    CObjectsSort() = default;
    CObjectsSort(const CObjectsSort&) = default;
    // Copies the flag, the value and the four keys.
    CObjectsSort& operator=(const CObjectsSort&) = default;
    virtual ~CObjectsSort() = default;

    // Back to the defaults: flag true, value 0, every key {0, 0, "", ascending}.
    virtual void Reset();
    // The sort types offered and their display names; the base offers none.
    virtual int GetTypeCount() const;
    virtual QString GetTypeName(int type) const;
    // The fields offered for a type: display names and field tokens.
    virtual int GetFieldCount(int type) const;
    virtual QString GetFieldName(int type, int field) const;
    virtual QString GetFieldToken(int type, int field) const;
    // Whether a stored key type names a sort this object offers: none, a
    // subject or an image field, or one of its extended types.
    bool IsOfferedType(int type) const;

    // Flag, value and keys equal; fields compared case-sensitively.
    bool operator==(const CObjectsSort& other) const;
    bool operator!=(const CObjectsSort& other) const { return !(*this == other); }

    bool flag = true;
    int value = 0;
    std::array<ObjectsSortKey, KeyCount> keys;
};

// The sort of subject lists.
class CItemsSort : public CObjectsSort {};

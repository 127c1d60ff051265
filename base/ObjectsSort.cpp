/*
 * Resets and compares sort specifications and checks their stored types. The base class offers no
 * extended types or fields; a subclass overrides the count and name methods, and IsOfferedType
 * picks up its count through the virtual call.
 */
#include "base/ObjectsSort.h"

bool ObjectsSortKey::operator==(const ObjectsSortKey& other) const {
    return type == other.type && by == other.by && ascending == other.ascending &&
           QString::compare(field, other.field, Qt::CaseSensitive) == 0;
}

void CObjectsSort::Reset() {
    flag = true;
    value = 0;
    keys.fill(ObjectsSortKey());
}

bool CObjectsSort::IsOfferedType(int type) const {
    if (type >= ObjectsSortNone && type <= ObjectsSortImageField)
        return true;
    // With three types offered, 256 to 258 pass and 259 fails.
    return type >= ObjectsSortExtended && type - ObjectsSortExtended < GetTypeCount();
}

int CObjectsSort::GetTypeCount() const {
    return 0;
}

QString CObjectsSort::GetTypeName(int) const {
    return QString();
}

int CObjectsSort::GetFieldCount(int) const {
    return 0;
}

QString CObjectsSort::GetFieldName(int, int) const {
    return QString();
}

QString CObjectsSort::GetFieldToken(int, int) const {
    return QString();
}

bool CObjectsSort::operator==(const CObjectsSort& other) const {
    return flag == other.flag && value == other.value && keys == other.keys;
}

/*
 * Reads the sort texts of each family member from the document, sorts the collected records in
 * memory and writes only the ids back to the caller's list. All document calls happen before the
 * sort, so the comparison works on finished keys alone. LeadingInteger turns the free text of a
 * sort order into the number that is compared first.
 */
#include "pages/pack/FamilyMemberOrder.h"

#include "document/TheDocument.h"

#include <QCollator>

#include <vector>

namespace {

// Caption forms of FormatSubjectCaption.
constexpr int kCaptionShort = 1;
constexpr int kCaptionLong = 0x100;

struct MemberKeys {
    QString id;
    int sortOrder = 0;
    QString caption;
    QString sortKey;
    QString longCaption;
};

} // namespace

int LeadingInteger(const QString& text) {
    int position = 0;
    while (position < text.size() && text.at(position).isSpace())
        ++position;
    bool negative = false;
    if (position < text.size() && (text.at(position) == QLatin1Char('-') || text.at(position) == QLatin1Char('+'))) {
        negative = text.at(position) == QLatin1Char('-');
        ++position;
    }
    // The cap is applied after each digit, so the next multiplication by ten cannot overflow the
    // long long. "99999999999" gives 2147483647, and with a minus sign -2147483647.
    long long value = 0;
    while (position < text.size() && text.at(position) >= QLatin1Char('0') && text.at(position) <= QLatin1Char('9')) {
        value = value * 10 + (text.at(position).unicode() - '0');
        if (value > 0x7fffffffLL)
            value = 0x7fffffffLL;
        ++position;
    }
    return static_cast<int>(negative ? -value : value);
}

void SortFamilyMembers(CTheDocument& document, const QString& familyId, QStringList& subjectIds) {
    std::vector<MemberKeys> members;
    members.reserve(static_cast<std::size_t>(subjectIds.size()));
    for (const QString& id : subjectIds) {
        MemberKeys keys;
        keys.id = id;
        keys.sortOrder = LeadingInteger(document.GetFamilyMember(familyId, id).SortOrder);
        keys.caption = document.FormatSubjectCaption(id, kCaptionShort);
        keys.sortKey = document.GetSubjectSortKey(id);
        keys.longCaption = document.FormatSubjectCaption(id, kCaptionLong);
        members.push_back(keys);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Later keys count only when the earlier ones tie. Full ties give false, so equal members are
    // not swapped.
    const auto greater = [&](const MemberKeys& a, const MemberKeys& b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder > b.sortOrder;
        if (const int c = collator.compare(a.caption, b.caption))
            return c > 0;
        if (const int c = a.sortKey.compare(b.sortKey, Qt::CaseInsensitive))
            return c > 0;
        return collator.compare(a.longCaption, b.longCaption) > 0;
    };
    const int count = static_cast<int>(members.size());
    // Five members are sorted with gaps 2 and 1. With none or one the first gap is 0 and nothing
    // runs.
    for (int gap = count / 2; gap > 0; gap /= 2)
        for (int i = gap; i < count; ++i)
            for (int j = i - gap; j >= 0 && greater(members[j], members[j + gap]); j -= gap)
                std::swap(members[j], members[j + gap]);
    for (int i = 0; i < count; ++i)
        subjectIds[i] = members[static_cast<std::size_t>(i)].id;
}

#pragma once
// The order in which a family's members appear on its pages: by the number
// at the start of each member's sort order in the family (the smaller
// first), then by caption, sort key and long caption, each without regard
// to case. The sort is a Shell sort (gaps n/2, n/4 ... 1), so members that
// compare equal may come in any order.
#include <QString>
#include <QStringList>

class CTheDocument;

// The leading decimal integer of a text (leading blanks and a sign
// allowed); 0 when it has no digits.
int LeadingInteger(const QString& text);

// Sorts the subject ids in the family's member order. Each member's
// texts are read once.
void SortFamilyMembers(CTheDocument& document, const QString& familyId, QStringList& subjectIds);

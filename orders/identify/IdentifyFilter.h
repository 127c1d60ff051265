#pragma once
// Which rows of the identification list show: the state and kind filters,
// the text search that replaces them, and the walk to the next shown row.
#include <QString>
#include <QStringList>

#include <functional>

struct IdentifyRow;

struct IdentifyFilter {
    bool unidentified = true; // also shows deferred rows
    bool deferred = true;
    bool voided = true;
    bool identified = true;
    int onlyKind = 0; // an ObjectKind the supplied data must have; 0 for any
};

bool PassesFilter(const IdentifyRow& row, const IdentifyFilter& filter);

// True when one of the texts contains the search text, without regard to
// case.
bool MatchesSearch(const QStringList& cellTexts, const QString& search);

enum class WalkDirection { Forward, Backward };

// The first row after (Forward) or before (Backward) current that the
// predicate accepts; from the first (last) row when current is -1; -1 when
// there is none.
int FindRow(int rowCount, int current, WalkDirection direction, const std::function<bool(int)>& accept);

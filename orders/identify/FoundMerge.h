#pragma once
// The found list's merge: a new search's candidates are walked into the
// rows of the previous one, so that a row still found keeps its place and
// its selection while the operator types.
#include "document/ObjectRef.h"

#include <QString>

struct FoundCandidate {
    ObjectRef object;
    QString text;
    int sequence = 0; // the order in which the search returned it
};

// By text without regard to case, then by sequence.
bool FoundLess(const FoundCandidate& a, const FoundCandidate& b);

// The rows the merge works on (the found list's table, or a plain vector).
class FoundRows {
public:
    virtual ~FoundRows() = default;
    virtual int Count() const = 0;
    virtual FoundCandidate At(int row) const = 0;
    virtual void RemoveAt(int row) = 0;
    virtual void InsertAt(int row, const FoundCandidate& candidate) = 0;
};

// One search's walk over the rows; started afresh by each search.
class FoundMerge {
public:
    void Reset() { m_sequence = m_position = 0; }
    // Drops the rows before the position that order before the candidate,
    // keeps the row there when it names the same entity, else inserts the
    // candidate; then moves on by one.
    void Add(FoundRows& rows, const ObjectRef& object, const QString& text);
    // The search ended: the rows not reached are no longer found.
    void Finish(FoundRows& rows);

private:
    int m_sequence = 0;
    int m_position = 0;
};

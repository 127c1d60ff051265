#pragma once
// The object selection of a composite page: the folders and subjects it
// shows and leaves out, those given no copies, the subjects' labels and the
// copy settings. The composite page store keeps one per page.
#include "base/archive/ObjectId.h"

#include <QStringList>

#include <cstdint>

struct CompositeObjects {
    // Every list empty, both id sets new and empty, no labels; with
    // withEmptyEntry, the folder list holds one empty entry (all folders).
    CompositeObjects() = default;
    explicit CompositeObjects(bool withEmptyEntry);

    // An empty entry in a list stands for all folders or all subjects.
    QStringList Folders;
    QStringList ExcludedFolders;
    QStringList Subjects;
    QStringList ExcludedSubjects;
    SharedObjectIdSet NoCopiesFolders;
    SharedObjectIdSet NoCopiesSubjects;
    ObjectLabels Labels; // subject id -> label
    bool CopiesFromOrder = false;
    std::int16_t ExtraCopies = 0;

    bool operator==(const CompositeObjects& other) const;
    bool operator!=(const CompositeObjects& other) const { return !(*this == other); }
};

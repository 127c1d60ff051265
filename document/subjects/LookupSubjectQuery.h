#pragma once
// The rows of a subject look-up (CTheDocumentImpl::LookupSubjects): one row
// per matching subject and way of matching, fetched forward only.
#include <QString>

// One row. Priority says how the subject matched: 1 key, 2 ID value,
// 3 last name, 4 first name, 5 last then first name, 6 first then last name,
// 7 home folder name; 0 marks the end.
struct LookupSubjectResult {
    int Priority = 0;
    QString SubjectID;
    QString JobID;
    QString FolderID; // home folder, empty for none
    QString SubjectKey;
    QString IdValue;
    QString LastName;
    QString FirstName;
    QString FolderName;
};

class LookupSubjectQuery {
public:
    virtual ~LookupSubjectQuery() = default;
    // Whether the job has an ID, a last-name and a first-name column to search.
    virtual bool HasColumn1() const = 0;
    virtual bool HasColumn2() const = 0;
    virtual bool HasColumn3() const = 0;
    // The next row, or the end marker (priority 0) from then on.
    virtual LookupSubjectResult FetchNext() = 0;
};

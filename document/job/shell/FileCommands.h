#pragma once
// The document's File commands: their ids and prompt strings. The handlers
// are CTheDocument's (document/FileCommandHandlers.cpp).
#include <QString>

enum FileCommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_CLOSE_COMPACT = 32821,
    ID_FILE_DELETE = 32845,
    ID_NEW_SQL_JOB = 32839,
    ID_OPEN_SQL_JOB = 32840,
    ID_LOOKUP_SUBJECT = 35400,
    ID_SQL_PROPERTIES = 32825,
    // The recent-file list's entries, the latest first.
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_LAST = ID_FILE_MRU_FILE1 + 3,
};

// The option bits with which the document opens a job: reload the template
// folders (0x8) and 0x1.
constexpr int kDocumentOpenJobBits = 9;

// Merge commands: enabled with an open job, handled elsewhere.
constexpr int kMergeCommandIds[] = {32828, 32842, 32843};

// Titles and messages of the file commands.
QString NewJobTitle();     // "New job"
QString OpenJobTitle();    // "Open job"
QString ReadOnlyJobText(); // shown when an opened job is read-only
// The question before a job is deleted, naming it.
QString DeleteJobQuestion(const QString& jobName);
// What is said when the deletion failed: the job, that it stays, the reason.
QString DeleteJobFailedText(const QString& jobName, const QString& reason);

#pragma once
// The folders of a job's files, gathered from the Paths rows that apply to
// it: path texts with "@+" / "@<field>" tokens expanded, plus the
// conventional "#images", "#graphics", "#backgrounds" and "#templates"
// folders beside them and in their sub-folder named after the job, where
// those exist.
#include "document/sql/TheDocumentSQLHelpers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Path types (column Type of Paths).
enum JobPathType {
    JobPathAuxiliary = 0,
    JobPathImages = 1,
    JobPathGraphics = 2,
    JobPathTemplates = 3,
    JobPathBackgrounds = 4,
};

struct JobPathRow {
    int Type = 0;
    QString Path;
};

struct JobFolderLists {
    QStringList Images;
    QStringList Graphics;
    QStringList Backgrounds;
    QStringList Templates;

    void Clear() { *this = JobFolderLists(); }
};

// The folder lists of the rows, in row order. A path that begins with "@" is
// taken literally without that character; otherwise its tokens are expanded
// with expand, and a row whose token has no value is left out, as is a row
// whose folder does not exist. Template rows count only with withTemplates
// (their "#templates" folder only when the text used the job name). Stored
// Windows paths are found through the path rules of base/PathUtils.h; the
// lists hold the local paths found.
JobFolderLists GatherJobFolders(const QList<JobPathRow>& rows, const QString& jobFileName,
                                const std::function<ExpandedPath(const QString&)>& expand, bool withTemplates);

/*
 * Turns path rows into lists of existing local folders, one list per kind of file. Each row passes
 * through the same steps: resolve its "@" forms, strip the trailing separator, find the folder on
 * disk, then add it with its conventional neighbours. A row that fails a step is dropped without
 * an error and the next one is tried. Duplicates are kept, and the order of the rows decides the
 * order within each list.
 */
#include "document/job/JobPaths.h"

#include "base/PathUtils.h"

namespace {

// Appends the local path of a candidate folder when it exists.
void AddIfExists(QStringList& list, const QString& candidate) {
    const QString found = ResolveExistingPath(candidate);
    if (!found.isEmpty())
        list.append(found);
}

// The candidate with the sub-folder name appended directly (no separator):
// beside the folder, then in its sub-folder named after the job.
void AddConventional(QStringList& list, const QString& folder, const QString& jobFileName, const char* suffix) {
    const QString name = QLatin1String(suffix);
    // With folder "/data/pics", job file name "Spring" and suffix "#images", the candidates are
    // "/data/pics#images" and "/data/pics/Spring#images".
    AddIfExists(list, folder + name);
    if (!jobFileName.isEmpty())
        AddIfExists(list, CombinePath(folder, jobFileName) + name);
}

} // namespace

JobFolderLists GatherJobFolders(const QList<JobPathRow>& rows, const QString& jobFileName,
                                const std::function<ExpandedPath(const QString&)>& expand, bool withTemplates) {
    JobFolderLists lists;
    for (const JobPathRow& row : rows) {
        QString path = row.Path;
        if (path.isEmpty())
            continue;
        const bool usesJobName = path.contains(QLatin1String("@+")) || path.contains(QLatin1String("@<jobname>"));
        const bool usesField = path.contains(QLatin1String("@<"));
        if (path.startsWith(QLatin1Char('@'))) {
            // Only the first character goes and nothing is expanded: "@pics/@+" becomes "pics/@+".
            path.remove(0, 1);
        } else if (usesJobName || usesField) {
            const ExpandedPath expanded = expand(path);
            if (!expanded.Complete)
                continue;
            path = expanded.Text;
        }
        path = RemoveTrailingSeparator(path);
        if (path.isEmpty())
            continue;
        const QString folder = ResolveExistingPath(path);
        if (folder.isEmpty())
            continue;

        switch (row.Type) {
        case JobPathImages:
            lists.Images.append(folder);
            AddConventional(lists.Images, folder, jobFileName, "#images");
            break;
        case JobPathGraphics:
            lists.Graphics.append(folder);
            AddConventional(lists.Graphics, folder, jobFileName, "#graphics");
            // Graphics and background rows also take in the "#images" folders, after their own
            // kind, so their own folders come first in the list.
            AddConventional(lists.Graphics, folder, jobFileName, "#images");
            break;
        case JobPathBackgrounds:
            lists.Backgrounds.append(folder);
            AddConventional(lists.Backgrounds, folder, jobFileName, "#backgrounds");
            AddConventional(lists.Backgrounds, folder, jobFileName, "#images");
            break;
        case JobPathTemplates:
            if (!withTemplates)
                break;
            lists.Templates.append(folder);
            if (usesJobName)
                AddIfExists(lists.Templates, folder + QLatin1String("#templates"));
            break;
        default:
            break;
        }
    }
    return lists;
}

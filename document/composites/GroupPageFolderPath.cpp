// The document's folder path of a group page, from its own forwarders: the
// names of the page's folder and its ancestors, root first.
#include "document/TheDocument.h"

QString CTheDocument::GetGroupPageFolderPath(const QString& pageId) {
    QString path;
    ObjectIdSet seen; // a folder loop ends the path
    for (QString folder = GetGroupPageFolder(pageId); !folder.isEmpty() && seen.insert(folder).second;
         folder = GetFolderParent(folder))
        path = path.isEmpty() ? GetFolderName(folder) : GetFolderName(folder) + QStringLiteral(", ") + path;
    return path;
}

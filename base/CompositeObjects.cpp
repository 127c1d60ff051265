#include "base/CompositeObjects.h"

CompositeObjects::CompositeObjects(bool withEmptyEntry) {
    if (withEmptyEntry)
        Folders.append(QString());
}

bool CompositeObjects::operator==(const CompositeObjects& o) const {
    return Folders == o.Folders && ExcludedFolders == o.ExcludedFolders && Subjects == o.Subjects &&
           ExcludedSubjects == o.ExcludedSubjects && NoCopiesFolders == o.NoCopiesFolders &&
           NoCopiesSubjects == o.NoCopiesSubjects && Labels.forward == o.Labels.forward &&
           CopiesFromOrder == o.CopiesFromOrder && ExtraCopies == o.ExtraCopies;
}

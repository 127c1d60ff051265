#pragma once
// The names of the module's creatable classes, by class id: what the
// registry's "CLSID\{id}" and ProgID keys told about an imaging class.
#include <QString>
#include <QUuid>

#include <vector>

namespace pmvImage {

struct ClassName {
    QUuid classId;
    QString name;   // "Composite"
    QString progId; // "pmvImage.Composite"
};

const std::vector<ClassName>& classNames();

} // namespace pmvImage

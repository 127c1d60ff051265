#pragma once
// The class of the composite benchmarks: subjects in one folder with first
// and last names and one picture each (pose "1"), and the composite designs
// they print through, saved where the template catalogue scans.
#include "imaging/Geometry.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace pmvImage {
class IImage;
}
namespace sql {
class Server;
}

struct BenchClass {
    int folder = 0;
    std::vector<int> subjects; // their SubjectIDs, ascending
};

// The fields FirstName and LastName, the folder "Class 1" and count subjects
// in it, each with the picture "IMG_<SubjectID>.JPG" in the folder path
// (the file is the caller's) matched with pose "1".
BenchClass SeedBenchClass(sql::Server& connection, int jobId, int count, const QString& picturesPath);

// A design of the kind and size in inches with the objects at their
// frames, saved into the folder as name.tpl.
void SaveBenchDesign(std::int32_t kind, const QString& folder, const QString& name, double width, double height,
                     const std::vector<std::pair<pmvImage::TPmvFrame, std::shared_ptr<pmvImage::IImage>>>& objects);

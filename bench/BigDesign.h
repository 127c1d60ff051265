#pragma once
// The large design the design benchmarks move around: 1,000 objects
// (a page, one shared placeholder, 40 groups of holders showing that
// placeholder and texts), and a way to count the objects a tree holds.
#include "imaging/design/Composite.h"

#include <memory>

namespace bench {

constexpr int kBigDesignObjects = 1000;

std::shared_ptr<pmvImage::Composite> bigDesign();
// Distinct objects reachable from root, shared ones counted once.
int countObjects(const std::shared_ptr<pmvImage::IImage>& root);

} // namespace bench

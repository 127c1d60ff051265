#pragma once
// Runs independent pieces of one job on the process's thread pool, the
// calling thread taking its share, and returns once every piece has run.
// The pool's helpers go ahead of work queued but not started, so a job ends
// before later ones take the threads.
// The first exception a piece throws is rethrown to the caller (pieces not
// yet started are then skipped).
#include <functional>

namespace pmvImage {

void runInParallel(int count, const std::function<void(int)>& piece);

} // namespace pmvImage

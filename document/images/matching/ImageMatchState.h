#pragma once
// The matching part of the image store's caches: the match cache and the
// image links (folders, poses) read with it. Reset empties it at the
// job-state reset.
#include "document/images/matching/MatchCache.h"

struct ImageMatchState {
    MatchCache match;
    ImageLinkCache links;

    void Reset() {
        match.Reset();
        links.Reset();
    }
};

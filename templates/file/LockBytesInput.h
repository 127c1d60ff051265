#pragma once
// A libgsf input that reads a lock-bytes object (ILockBytes::ReadAt): how a
// compound file held in memory is opened.
#include <gsf/gsf.h>

class ILockBytes;

namespace cfile {

// A new input over the bytes, holding a reference to them; its size is the
// size the bytes state. Null when they state none.
GsfInput* newLockBytesInput(ILockBytes* bytes);

} // namespace cfile

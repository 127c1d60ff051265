#pragma once
// Process-wide settings of the C heap, made once by a program at start-up
// (never by a library on load: they change every allocation in the process).

// Keeps freed heap memory for reuse instead of handing it straight back to
// the system. A picture-drawing program makes and drops layers, decoded
// thumbnails and resampled copies for every picture; by default glibc
// returns such memory as soon as it is free (and maps the larger blocks anew
// each time), and faulting it in again page by page costs more than the
// drawing. Does nothing where the C library is not glibc.
void KeepFreedHeapMemory();

#include "console/base/FreedHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReleaseFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void BoundTheFreedHeap() {
#if defined(__GLIBC__)
    // Work that frees a few megabytes keeps its pages for the next round; more goes back to the system and
    // is mapped in again when needed, a few milliseconds a megabyte.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
}

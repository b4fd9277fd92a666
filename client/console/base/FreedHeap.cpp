#include "console/base/FreedHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReleaseFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

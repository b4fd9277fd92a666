// The timing benchmark program counts no heap: its allocations cost what they cost in the client.
#include "SideBySide.h"

bool HeapCounted() {
    return false;
}

std::size_t HeapInUse() {
    return 0;
}

std::size_t HeapPeak() {
    return 0;
}

void ResetHeapPeak() {}

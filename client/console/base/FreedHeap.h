#pragma once

// Gives the heap that has been freed back to the system. The allocator keeps what a program frees for its
// next allocations, and after start-up and sign-in several megabytes of it (the windows' and the first
// page's set-up) stay unused for good.
void ReleaseFreedHeap();

#pragma once

// Gives the heap that has been freed back to the system. The allocator keeps what a program frees for its
// next allocations, and after start-up and sign-in several megabytes of it (the windows' and the first
// page's set-up) stay unused for good.
void ReleaseFreedHeap();

// Bounds what the allocator keeps of the heap it has freed: at most 4 MiB at the heap's top, and blocks of
// 4 MiB and more in mappings of their own, handed back when freed. Left to itself it raises both bounds
// whenever it frees a large block (up to 64 MiB kept at the top), and the desk, signed in, kept about 5 MiB
// there for good. Setting them stops that. Called first thing in main.
void BoundTheFreedHeap();

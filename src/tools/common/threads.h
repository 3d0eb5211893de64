#pragma once
// What a tool that reads a long log on several threads at once asks of the
// machine: how many processors it may use, and an allocator that does not
// hold every thread up while one of them grows its memory.

namespace lunker {

// The processors this process may run on (as taskset or a container
// allows), at most most: past eight, the parts cost more to put together
// than the threads save.
int UsableProcessors(int most = 8);

// For the whole run: large blocks kept in each thread's heap, and no heap
// ever trimmed. Growing or trimming a heap changes the address space, which
// stops every other thread of the process while it is done.
void KeepHeapsWhole();

// A helper thread's first allocation makes it a heap of its own, which then
// grows a page at a time as it is used: grown once at the thread's start
// instead (and kept, after KeepHeapsWhole).
void GrowOwnHeap();

}  // namespace lunker

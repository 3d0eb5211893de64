/*
 * Finds how many processors the process may use and tunes glibc's malloc for threads; without
 * glibc the tuning does nothing.
 */
#include "tools/common/threads.h"

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lunker {

int UsableProcessors(int most) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return std::clamp(CPU_COUNT(&allowed), 1, std::max(most, 1));
}

void KeepHeapsWhole() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the most a thread's heap takes
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

void GrowOwnHeap() {
  constexpr std::size_t kStart = 8 << 20;
  // The volatile pointer keeps the compiler from removing a malloc and free whose block is never
  // used.
  void* volatile block = std::malloc(kStart);
  std::free(block);
}

}  // namespace lunker

// The heap of a program that builds a page or a file in memory, lets it go
// and builds the next.
#ifndef PARABEFF_BASE_KEEP_HEAP_H_
#define PARABEFF_BASE_KEEP_HEAP_H_

#include <cstdlib>  // defines __GLIBC__ under the GNU C library

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#endif

/// Lets the heap keep what it has grown to (up to 8 MB free at its top)
/// instead of handing it back after each page and faulting it in again for
/// the next; it grows a megabyte at a time. Under a limit of the address
/// space (ulimit -v), all threads share one heap: each further one a
/// thread would make reserves 64 MB of it. Does nothing outside glibc.
inline void keep_heap() {
#ifdef __GLIBC__
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
  mallopt(M_TOP_PAD, 1 << 20);
  rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    mallopt(M_ARENA_MAX, 1);
  }
#endif
}

#endif  // PARABEFF_BASE_KEEP_HEAP_H_

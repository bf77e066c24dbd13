// Independent pieces of work done at once, a thread a core.
#ifndef PARABEFF_BASE_AT_ONCE_H_
#define PARABEFF_BASE_AT_ONCE_H_

#include <algorithm>
#include <cstddef>
#include <functional>

#if !defined(__EMSCRIPTEN__)
#include <atomic>
#include <thread>
#include <vector>
#endif

/// How many threads for_each_at_once uses at most: one a core, 16 at most
/// (1 where there are no threads, as in the web page's build).
inline unsigned threads_at_once() {
#if defined(__EMSCRIPTEN__)
  return 1;
#else
  const unsigned cores = std::thread::hardware_concurrency();
  return std::max(1u, std::min(16u, cores));
#endif
}

/// True on a thread doing a for_each_at_once piece: a for_each_at_once
/// there makes its calls in turn (the cores are busy already).
inline bool& inside_at_once() {
  thread_local bool inside = false;
  return inside;
}

/// Calls work(i) once for every i below `count`, on up to `most` threads
/// (0: threads_at_once()), the caller's among them, each taking the next i
/// in turn; returns when every call has returned. The calls must be
/// independent of each other (each writes only what is its own), so that
/// what they make does not depend on which thread makes it or when; `work`
/// must not throw. Without threads, or for one piece, the calls are made in
/// turn on the caller's thread (and the same where no thread can be made).
inline void for_each_at_once(size_t count, const std::function<void(size_t)>& work,
                             unsigned most = 0) {
  const unsigned limit = most == 0 ? threads_at_once() : std::min(most, threads_at_once());
  const size_t threads = inside_at_once() ? 1 : std::min<size_t>(count, limit);
#if !defined(__EMSCRIPTEN__)
  if (threads > 1) {
    std::atomic<size_t> next{0};
    auto take = [&] {
      inside_at_once() = true;
      for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) work(i);
      inside_at_once() = false;
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (size_t k = 1; k < threads; ++k) {
      try {
        helpers.emplace_back(take);
      } catch (...) {  // no more threads to be had: the caller's does the rest
        break;
      }
    }
    take();
    for (std::thread& t : helpers) t.join();
    return;
  }
#endif
  for (size_t i = 0; i < count; ++i) work(i);
}

#endif  // PARABEFF_BASE_AT_ONCE_H_

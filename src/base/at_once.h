// Independent pieces of work done at once, a thread a core.
#ifndef PARABEFF_BASE_AT_ONCE_H_
#define PARABEFF_BASE_AT_ONCE_H_

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>

#include "base/cpu_quota.h"

#if !defined(__EMSCRIPTEN__)
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#endif
#endif

/// The cores the calling thread may run on (fewer than the machine has
/// under taskset or a container's cpuset), and no more than its control
/// groups' CPU quota gives (a container's --cpus): 16 at most, 1 at least
/// (1 where there are no threads, as in the web page's build).
inline unsigned cores_to_use() {
#if defined(__EMSCRIPTEN__)
  return 1;
#else
  unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
  cpu_set_t mine;
  if (sched_getaffinity(0, sizeof mine, &mine) == 0 && CPU_COUNT(&mine) > 0) {
    cores = fewer_cores(cores, static_cast<unsigned>(CPU_COUNT(&mine)));
  }
  cores = fewer_cores(cores, process_quota_cores());
#endif
  return std::max(1u, std::min(16u, cores));
#endif
}

/// How many threads for_each_at_once uses at most: cores_to_use() when it
/// is first asked (a thread beyond the cores would only keep the others
/// waiting).
inline unsigned threads_at_once() {
  // Asked of the system once (it reads a file of the kernel's each time).
  static const unsigned threads = cores_to_use();
  return threads;
}

/// True on a thread doing a for_each_at_once piece (or one that shares the
/// cores with others, which sets it): a for_each_at_once there makes its
/// calls in turn.
inline bool& inside_at_once() {
  thread_local bool inside = false;
  return inside;
}

#if !defined(__EMSCRIPTEN__)
/// The process's helper threads, made as they are first needed (or ahead,
/// by start_helpers) and kept to its end: a thread costs tens of
/// microseconds to make (25 to 60 on a virtual machine, the first of a
/// process some hundreds), about what a piece of work may take, so each
/// helper makes up to two more as it starts, beside the thread that asked
/// for them (which, ahead of the work, makes only the first and goes on).
/// Between runs a helper waits by spinning a while (0.2 ms: a search's
/// steps come sooner), then sleeps.
class helper_pool {
 public:
  static helper_pool& get() {
    static helper_pool pool;
    return pool;
  }
  helper_pool(const helper_pool&) = delete;
  helper_pool& operator=(const helper_pool&) = delete;
  ~helper_pool() {
    {
      std::lock_guard<std::mutex> held(lock_);
      quit_.store(true);
    }
    wake_.notify_all();
    // None is made once quit_ is set (each making looks at it under
    // made_lock_): the ones being made are waited for, then all joined.
    std::vector<std::thread> all;
    {
      std::unique_lock<std::mutex> held(made_lock_);
      made_.wait(held, [&] { return in_making_ == 0; });
      all.swap(threads_);
    }
    for (std::thread& t : all) t.join();
  }

  /// At least `n` helpers, as far as threads can be had, made here and by
  /// the helpers as they start, until all are made or being made; with
  /// `ahead` (work to come, not yet a run) only the first is made here,
  /// if none is being made, and the helpers make the others while the
  /// caller goes on. Returns how many there are now (those still being
  /// made join the runs that begin once they are). Only from the thread
  /// that holds the pool (try_hold).
  size_t reserve(size_t n, bool ahead = false) {
    if (planned_.load() < n) {
      bool make = false;
      {
        std::lock_guard<std::mutex> held(made_lock_);
        if (planned_.load() < n) {
          planned_.store(n);
          make = !ahead || in_making_ == 0;  // else the one being made makes more
        }
      }
      if (make && ahead) {
        make_one(true);
      } else if (make) {
        while (make_one(false)) {
        }
      }
    }
    return made_count_.load();
  }

  /// The pool for one run at a time: false while another thread runs one.
  bool try_hold() { return run_lock_.try_lock(); }
  void release() { run_lock_.unlock(); }

  /// Calls work(i) for every i below `count` on the caller's thread and
  /// the pool's, each taking the next i; returns when all are done and no
  /// helper is left in the run, or throws there what the piece of the
  /// lowest i that threw threw (the pieces not begun by then are left).
  /// Only while holding the pool. It waits only for the helpers that joined
  /// the run before the caller had done its share: a helper that wakes
  /// later (its core busy with another program) stays out of it, instead
  /// of holding up every run until the system gives it its turn.
  void run(size_t count, const std::function<void(size_t)>& work) {
    work_ = &work;
    count_ = count;
    next_.store(0);
    thrown_ = nullptr;
    thrown_at_ = count;
    open_.store(true);
    {
      std::lock_guard<std::mutex> held(lock_);
      generation_.fetch_add(1);
    }
    wake_.notify_all();
    take();
    // Closed, then the helpers in it waited for: each counts itself in
    // before it looks whether the run is open (all three in one order), so
    // one that counts itself in after the wait saw none finds it closed.
    open_.store(false);
    // They end within a piece's time, unless the system has put one aside
    // for another program: only past 0.1 ms is the core given up, which
    // on a busy core lets that program run a whole turn first.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    for (unsigned k = 0; in_run_.load() != 0; ++k) {
      if (k % 64 == 63 && std::chrono::steady_clock::now() > until) std::this_thread::yield();
    }
    if (thrown_) std::rethrow_exception(thrown_);
  }

 private:
#if defined(__linux__)
  helper_pool() { have_cores_ = sched_getaffinity(0, sizeof cores_, &cores_) == 0; }

  /// A new thread waits on its maker's core until the maker's turn there
  /// ends (milliseconds, where the maker works on), unless it may not run
  /// there: so it is started on another of the process's cores (where it
  /// has one), and let run on any of them from its first run on (set
  /// before that run begins, so never undone by this).
  void start_elsewhere(std::thread& helper) {
    const int here = sched_getcpu();
    if (!have_cores_ || here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &cores_)) return;
    cpu_set_t others = cores_;
    CPU_CLR(here, &others);
    if (CPU_COUNT(&others) > 0) {
      pthread_setaffinity_np(helper.native_handle(), sizeof others, &others);
    }
  }
  void let_run_anywhere() {
    if (have_cores_) sched_setaffinity(0, sizeof cores_, &cores_);
  }

  /// Whether one more helper leaves the run room: always, but under a
  /// limit of the address space (ulimit -v), where each helper's stack
  /// counts whole (8 MB as a rule). There a helper is made only while the
  /// process, the helper's stack with it, takes at most half the limit: a
  /// run that needs a few megabytes is not left short of them by its
  /// helpers.
  static bool room_for_helper() {
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    char text[96];
    if (small_file_read("/proc/self/statm", text, sizeof text) == 0) return false;
    const double used = std::strtod(text, nullptr) * static_cast<double>(::sysconf(_SC_PAGESIZE));
    size_t stack = size_t(8) << 20;
    pthread_attr_t made;
    if (pthread_getattr_default_np(&made) == 0) {
      pthread_attr_getstacksize(&made, &stack);
      pthread_attr_destroy(&made);
    }
    return used + static_cast<double>(stack) <= static_cast<double>(limit.rlim_cur) / 2;
  }

  cpu_set_t cores_;  ///< the cores the process may run on, as it started
  bool have_cores_ = false;
#else
  helper_pool() = default;
  void start_elsewhere(std::thread&) {}
  void let_run_anywhere() {}
  static bool room_for_helper() { return true; }
#endif

  /// Does the run's pieces, one after another as they are taken. A piece
  /// that throws (memory used up) is kept for run() to throw on the
  /// caller's thread: on a helper's, it would end the process.
  void take() {
    const bool was_inside = inside_at_once();
    inside_at_once() = true;
    for (size_t i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
      try {
        (*work_)(i);
      } catch (...) {
        const std::lock_guard<std::mutex> held(thrown_lock_);
        if (i < thrown_at_) {
          thrown_at_ = i;
          thrown_ = std::current_exception();
        }
        next_.store(count_);  // the rest is not begun
      }
    }
    inside_at_once() = was_inside;
  }

  /// Makes one more helper if the pool wants more, which makes up to two
  /// more itself as it starts when `makes_more`: false when the pool wants
  /// no more or none can be made (then it wants no more).
  bool make_one(bool makes_more) {
    {
      std::lock_guard<std::mutex> held(made_lock_);
      if (quit_.load() || claimed_ >= planned_.load()) return false;
      ++claimed_;
      ++in_making_;
    }
    std::thread helper;
    bool made = room_for_helper();
    if (made) {
      try {
        // It waits for the next run (one already running goes on without
        // it), and first until it is started elsewhere: its first run lets
        // it run anywhere, which the start must not undo.
        const auto placed = std::make_shared<std::atomic<bool>>(false);
        helper = std::thread([this, seen = generation_.load(), placed, makes_more] {
          while (!placed->load()) std::this_thread::yield();
          for (int k = 0; makes_more && k < 2 && make_one(true); ++k) {
          }
          serve(seen);
        });
        start_elsewhere(helper);
        placed->store(true);
      } catch (...) {  // no more threads to be had
        made = false;
      }
    }
    {
      std::lock_guard<std::mutex> held(made_lock_);
      --in_making_;
      if (made) {
        threads_.push_back(std::move(helper));
        made_count_.store(threads_.size());
      } else {
        --claimed_;
        planned_.store(claimed_);
      }
    }
    made_.notify_all();
    return made;
  }

  void serve(unsigned long seen) {
    bool anywhere = false;
    for (;;) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
      for (unsigned k = 0; generation_.load() == seen && !quit_.load(); ++k) {
        if (k % 64 == 63 && std::chrono::steady_clock::now() > until) break;
      }
      if (generation_.load() == seen && !quit_.load()) {
        std::unique_lock<std::mutex> held(lock_);
        wake_.wait(held, [&] { return quit_.load() || generation_.load() != seen; });
      }
      if (quit_.load()) return;
      seen = generation_.load();
      if (!anywhere) {
        let_run_anywhere();
        anywhere = true;
      }
      in_run_.fetch_add(1);
      if (open_.load() && generation_.load() == seen) take();
      in_run_.fetch_sub(1);
    }
  }

  std::mutex made_lock_;  ///< over the five below
  std::condition_variable made_;  ///< notified as each making ends
  std::vector<std::thread> threads_;
  size_t claimed_ = 0;    ///< helpers made or being made
  size_t in_making_ = 0;  ///< helpers being made
  std::atomic<size_t> planned_{0};     ///< how many helpers the pool wants
  std::atomic<size_t> made_count_{0};  ///< threads_.size(), read without the lock
  std::mutex run_lock_;  ///< held by the thread whose run the pool does
  std::mutex lock_;      ///< over the waits for a run
  std::condition_variable wake_;
  const std::function<void(size_t)>* work_ = nullptr;
  size_t count_ = 0;
  std::atomic<size_t> next_{0};
  std::atomic<bool> open_{false};   ///< the run takes helpers still
  std::atomic<size_t> in_run_{0};   ///< the helpers in the run
  std::mutex thrown_lock_;      ///< over the two below
  std::exception_ptr thrown_;   ///< what the piece thrown_at_ threw, if any did
  size_t thrown_at_ = 0;
  std::atomic<unsigned long> generation_{0};
  std::atomic<bool> quit_{false};
};
#endif

/// Has `n` helper threads made ahead of the work that will use them: the
/// caller makes the first, the helpers the others, while the program does
/// what it does first (reading its input).
inline void start_helpers(size_t n) {
#if !defined(__EMSCRIPTEN__)
  helper_pool& pool = helper_pool::get();
  if (!pool.try_hold()) return;
  pool.reserve(std::min<size_t>(n, threads_at_once() - 1), true);
  pool.release();
#else
  (void)n;
#endif
}

/// Calls work(i) once for every i below `count`, on the caller's thread
/// and the process's helpers (made as needed: one a core beyond the
/// caller's, at most threads_at_once() in all, kept for later calls), each
/// taking the next i in turn; returns when every call has returned. The
/// calls must be independent of each other (each writes only what is its
/// own), so that what they make does not depend on which thread makes it or
/// when. Where calls throw, it throws on the caller's thread, once none is
/// running, what the call of the lowest i that threw threw (calls not begun
/// by then are not made), as calls in turn would. Without threads, for one
/// piece, inside another for_each_at_once or while another thread's is
/// running, the calls are made in turn on the caller's thread.
/// With `only_made`, no helper is made for it: those made before (as by
/// start_helpers) do it with the caller, or the caller alone (for work that
/// takes less than making a thread does).
inline void for_each_at_once(size_t count, const std::function<void(size_t)>& work,
                             bool only_made = false) {
#if !defined(__EMSCRIPTEN__)
  const size_t threads = inside_at_once() ? 1 : std::min<size_t>(count, threads_at_once());
  if (threads > 1) {
    helper_pool& pool = helper_pool::get();
    if (pool.try_hold()) {
      struct holding {  // the pool released however the run ends
        helper_pool& pool;
        ~holding() { pool.release(); }
      } held{pool};
      if (pool.reserve(only_made ? 0 : threads - 1) > 0) {
        pool.run(count, work);
        return;
      }
    }
  }
#endif
  (void)only_made;
  for (size_t i = 0; i < count; ++i) work(i);
}

#endif  // PARABEFF_BASE_AT_ONCE_H_

// Threads of their own for pieces of work that each wait on something
// (a search, a child process), joined however the scope that made them
// ends: a thread still running when its std::thread is destroyed would end
// the process.
#ifndef PARABEFF_BASE_OWN_THREADS_H_
#define PARABEFF_BASE_OWN_THREADS_H_

#include <exception>
#include <functional>
#include <thread>
#include <vector>

class own_threads {
 public:
  own_threads() = default;
  own_threads(const own_threads&) = delete;
  own_threads& operator=(const own_threads&) = delete;
  ~own_threads() { join(); }

  /// Starts `work` on a thread of its own; false, and nothing started,
  /// where none can be had (the system's limit of threads or of memory):
  /// the caller then does it itself.
  bool start(const std::function<void()>& work) {
    try {
      threads_.emplace_back(work);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  /// Waits for every thread started.
  void join() {
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
    threads_.clear();
  }

 private:
  std::vector<std::thread> threads_;
};

#endif  // PARABEFF_BASE_OWN_THREADS_H_

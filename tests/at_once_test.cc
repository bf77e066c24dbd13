// Work done at once by the helper threads: each piece once, whatever the
// count; a call inside a piece, or beside another thread's call, in turn;
// the helpers kept from one call to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>
#endif

#include "base/at_once.h"

namespace {

TEST(AtOnce, CallsEachPieceOnceForAnyCount) {
  for (const size_t count : {0, 1, 2, 3, 17, 1000}) {
    std::vector<std::atomic<int>> calls(count);
    for_each_at_once(count, [&](size_t i) { calls[i].fetch_add(1); });
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i].load(), 1) << count << " " << i;
  }
}

TEST(AtOnce, ManyRunsOneAfterAnotherEachSeeTheirOwnWork) {
  // Helpers that wake late to a run must not do a piece of the next one
  // twice, nor a piece of a run that is over.
  for (int run = 0; run < 300; ++run) {
    const size_t count = 1 + static_cast<size_t>(run % 7);
    std::vector<std::atomic<int>> calls(count);
    for_each_at_once(count, [&](size_t i) { calls[i].fetch_add(1); });
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(calls[i].load(), 1) << run << " " << i;
  }
}

TEST(AtOnce, ACallInsideAPieceGoesInTurn) {
  std::vector<std::atomic<int>> inner(8 * 8);
  std::atomic<int> outer_threads_inside{0};
  for_each_at_once(8, [&](size_t i) {
    if (inside_at_once()) outer_threads_inside.fetch_add(1);
    const std::thread::id me = std::this_thread::get_id();
    for_each_at_once(8, [&](size_t j) {
      EXPECT_EQ(std::this_thread::get_id(), me);  // the inner calls on the piece's thread
      inner[i * 8 + j].fetch_add(1);
    });
  });
  EXPECT_EQ(outer_threads_inside.load(), 8);
  for (const std::atomic<int>& c : inner) EXPECT_EQ(c.load(), 1);
}

TEST(AtOnce, CallsFromSeveralThreadsEachFinishTheirOwn) {
  // One holds the helpers, the others do theirs in turn: all complete.
  constexpr int CALLERS = 4;
  constexpr size_t COUNT = 200;
  std::vector<std::vector<std::atomic<int>>> calls(CALLERS);
  for (auto& c : calls) c = std::vector<std::atomic<int>>(COUNT);
  std::vector<std::thread> callers;
  for (int k = 0; k < CALLERS; ++k) {
    callers.emplace_back([&, k] {
      for (int again = 0; again < 20; ++again) {
        for_each_at_once(COUNT, [&](size_t i) { calls[k][i].fetch_add(1); });
      }
    });
  }
  for (std::thread& t : callers) t.join();
  for (const auto& c : calls) {
    for (const std::atomic<int>& n : c) EXPECT_EQ(n.load(), 20);
  }
}

TEST(AtOnce, OnlyTheHelpersMadeAheadWhenAsked) {
  // Asked not to make any, a call is made in turn until helpers are made.
  std::vector<std::atomic<int>> calls(16);
  for_each_at_once(16, [&](size_t i) { calls[i].fetch_add(1); }, true);
  for (const std::atomic<int>& c : calls) EXPECT_EQ(c.load(), 1);
  start_helpers(2);
  for_each_at_once(16, [&](size_t i) { calls[i].fetch_add(1); }, true);
  for (const std::atomic<int>& c : calls) EXPECT_EQ(c.load(), 2);
}

/// Calls for_each_at_once(count, work) with the caller's own pieces made
/// to wait (10 s at most) until a helper has begun one: so that some run
/// on a helper, whatever the load. `work` gets the index and whether it is
/// on a helper.
template <typename Work>
void with_a_helper(size_t count, Work work) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> helped{false};
  for_each_at_once(count, [&](size_t i) {
    if (std::this_thread::get_id() == caller) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!helped.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      work(i, false);
      return;
    }
    helped.store(true);
    work(i, true);
  });
}

// What a piece throws on a helper (memory used up, above all) is thrown by
// the call on the caller's thread once no piece is running: that of the
// lowest piece that threw, every piece below it made and none twice, as
// calls in turn would. On the helper's own thread it would end the process.
// The pool serves the next call with its helpers.
TEST(AtOnce, WhatAPieceThrowsOnAHelperIsThrownToTheCaller) {
  if (threads_at_once() < 2) GTEST_SKIP() << "one core";
  start_helpers(threads_at_once() - 1);
  constexpr size_t COUNT = 64;
  for (const bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "std::bad_alloc" : "std::runtime_error");
    std::vector<std::atomic<int>> calls(COUNT);
    std::atomic<size_t> lowest{COUNT};  // the lowest piece that threw
    size_t thrown = COUNT;
    bool caught = false;
    try {
      with_a_helper(COUNT, [&](size_t i, bool on_helper) {
        calls[i].fetch_add(1);
        if (!on_helper) return;
        for (size_t seen = lowest.load(); i < seen && !lowest.compare_exchange_weak(seen, i);) {
        }
        if (memory) throw std::bad_alloc();
        throw std::runtime_error(std::to_string(i));
      });
    } catch (const std::bad_alloc&) {
      caught = memory;
      thrown = lowest.load();
    } catch (const std::runtime_error& e) {
      caught = !memory;
      thrown = std::stoul(e.what());
    }
    ASSERT_TRUE(caught) << "the call did not throw what its piece threw";
    EXPECT_EQ(thrown, lowest.load());
    for (size_t i = 0; i < COUNT; ++i) {
      EXPECT_LE(calls[i].load(), 1) << i;
      if (i < thrown) {
        EXPECT_EQ(calls[i].load(), 1) << i;
      }
    }
    std::vector<std::atomic<int>> after(COUNT);
    std::atomic<bool> helped{false};
    with_a_helper(COUNT, [&](size_t i, bool on_helper) {
      after[i].fetch_add(1);
      if (on_helper) helped.store(true);
    });
    for (const std::atomic<int>& n : after) EXPECT_EQ(n.load(), 1);
    EXPECT_TRUE(helped.load()) << "the pool was left held";
  }
}

// The caller makes only the first helper and the helpers make the rest:
// the pool comes to every helper asked for, and a run then has the caller
// and each of them at work at once.
TEST(AtOnce, TheHelpersMakeTheRestOfThem) {
  const size_t threads = threads_at_once();
  if (threads < 2) GTEST_SKIP() << "one core";
  start_helpers(threads - 1);
  helper_pool& pool = helper_pool::get();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  size_t made = 0;
  while (made < threads - 1 && std::chrono::steady_clock::now() < until) {
    if (pool.try_hold()) {
      made = pool.reserve(0);
      pool.release();
    }
    std::this_thread::yield();
  }
  ASSERT_EQ(made, threads - 1);
  // Each piece waits (10 s at most) until every thread has one.
  std::mutex lock;
  std::vector<std::thread::id> seen;
  for_each_at_once(4 * threads, [&](size_t) {
    {
      const std::lock_guard<std::mutex> held(lock);
      if (std::find(seen.begin(), seen.end(), std::this_thread::get_id()) == seen.end()) {
        seen.push_back(std::this_thread::get_id());
      }
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      {
        const std::lock_guard<std::mutex> held(lock);
        if (seen.size() == threads) return;
      }
      if (std::chrono::steady_clock::now() > end) return;
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(seen.size(), threads);
}

// A control group's CPU quota, as the kernel shows it in either version of
// its hierarchies: the processors it gives, rounded up, the smallest on the
// way up to the root; none where the quota is "max", -1 or unreadable.
TEST(AtOnce, TheProcessorsOfACpuQuota) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("quota_" + std::to_string(::getpid()));
  fs::remove_all(root);
  auto put = [&](const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  };
  // Version 2: the group and the one above it.
  put("cpu.max", "max 100000\n");
  put("ci/cpu.max", "400000 100000\n");
  put("ci/job/cpu.max", "150000 100000\n");
  put("free/cpu.max", "max 100000\n");
  // Version 1, mounted as cpu,cpuacct.
  put("cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
  put("cpu,cpuacct/cpu.cfs_period_us", "100000\n");
  put("cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "250000\n");
  put("cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n");
  // And mounted as cpu alone.
  put("cpu/job/cpu.cfs_quota_us", "50000\n");
  put("cpu/job/cpu.cfs_period_us", "100000\n");
  const std::string r = root.string();
  struct quota_case {
    const char* groups;
    unsigned cores;
  };
  for (const quota_case& c : {
           quota_case{"0::/ci/job\n", 2},           // 1.5 rounded up, below the 4 above
           quota_case{"0::/ci\n", 4},
           quota_case{"0::/free\n", 0},             // "max" all the way up
           quota_case{"0::/\n", 0},
           quota_case{"0::/gone\n", 0},             // no such group: nothing read
           quota_case{"4:cpu,cpuacct:/docker/abc\n0::/\n", 3},
           quota_case{"4:cpu,cpuacct:/\n", 0},      // -1: none
           quota_case{"3:cpu:/job\n", 1},             // half a processor: one
           quota_case{"4:memory:/docker/abc\n", 0}, // not the cpu controller
           quota_case{"4:cpu,cpuacct:/docker/abc\n0::/ci/job\n", 2},  // the smaller
           quota_case{"garbage\n0::relative\n0::/../ci\n", 0},
           quota_case{"", 0}}) {
    EXPECT_EQ(cgroup_quota_cores(c.groups, r), c.cores) << c.groups;
  }
  fs::remove_all(root);
}

#if defined(__linux__)
// Under taskset (or a container's cpuset) the threads are as many as the
// cores the process may use, not as the machine has: on two cores of
// fifteen, fifteen threads would only keep each other waiting.
TEST(AtOnce, TheThreadsAreAsManyAsTheCoresAllowed) {
  cpu_set_t process;
  ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
  std::vector<int> cores;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &process)) cores.push_back(c);
  }
  if (cores.size() < 3) GTEST_SKIP() << "fewer than three cores";
  // A CPU quota, where the tests run under one, lowers each count too.
  auto expected = [](size_t allowed) {
    const unsigned n = fewer_cores(static_cast<unsigned>(allowed), process_quota_cores());
    return std::max(1u, std::min(16u, n));
  };
  for (const size_t allowed : {size_t{1}, size_t{2}}) {
    cpu_set_t some;
    CPU_ZERO(&some);
    for (size_t k = 0; k < allowed; ++k) CPU_SET(cores[k], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(cores_to_use(), expected(allowed));
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof process, &process), 0);
  EXPECT_EQ(cores_to_use(), expected(cores.size()));
}

// A helper is started away from the core of the thread that makes it, then
// may run on every core the process may: none is kept off one for good.
TEST(AtOnce, HelpersMayRunOnEveryCoreOfTheProcess) {
  cpu_set_t process;
  ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
  if (threads_at_once() < 2 || CPU_COUNT(&process) < 2) GTEST_SKIP() << "one core";
  start_helpers(threads_at_once() - 1);
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex lock;
  std::vector<cpu_set_t> seen;  // the cores each helper piece might run on
  for (int run = 0; run < 500 && seen.empty(); ++run) {
    for_each_at_once(16, [&](size_t) {
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      if (std::this_thread::get_id() == caller) return;
      cpu_set_t mine;
      ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
      const std::lock_guard<std::mutex> held(lock);
      seen.push_back(mine);
    });
  }
  ASSERT_FALSE(seen.empty()) << "no piece ran on a helper";
  for (const cpu_set_t& cores : seen) EXPECT_TRUE(CPU_EQUAL(&cores, &process));
}
#endif

}  // namespace

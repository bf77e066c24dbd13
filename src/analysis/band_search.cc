#include "analysis/band_search.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "analysis/golden_search.h"
#include "base/stop_signal.h"
#include "pattern/core_math.h"
#include "pattern/grid.h"

#include <functional>
#if !defined(__EMSCRIPTEN__)
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace {

#if !defined(__EMSCRIPTEN__)
/// Threads that share a band's members: run(count, work) calls work(i) for
/// every i below count, in chunks that the threads and the caller take in
/// turn, and returns when all are done; one thread a core beyond the first,
/// at most 15. Each i is one member's own work, so the members' figures
/// are the same bits whichever thread makes them.
class member_pool {
 public:
  member_pool() {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned extra = std::min(15u, cores > 1 ? cores - 1 : 0u);
    for (unsigned k = 0; k < extra; ++k) threads_.emplace_back([this] { serve(); });
  }
  ~member_pool() {
    {
      std::lock_guard<std::mutex> held(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  member_pool(const member_pool&) = delete;
  member_pool& operator=(const member_pool&) = delete;

  size_t size() const { return threads_.size(); }

  void run(size_t count, const std::function<void(size_t)>& work) {
    {
      std::lock_guard<std::mutex> held(lock_);
      work_ = &work;
      count_ = count;
      next_.store(0);
      done_ = 0;
      ++generation_;
    }
    wake_.notify_all();
    take(work, count);
    std::unique_lock<std::mutex> held(lock_);
    finished_.wait(held, [&] { return done_ == threads_.size(); });
  }

 private:
  static constexpr size_t CHUNK = 8;

  void take(const std::function<void(size_t)>& work, size_t count) {
    for (;;) {
      const size_t start = next_.fetch_add(CHUNK);
      if (start >= count) return;
      const size_t end = std::min(count, start + CHUNK);
      for (size_t i = start; i < end; ++i) work(i);
    }
  }

  void serve() {
    unsigned long seen = 0;
    for (;;) {
      const std::function<void(size_t)>* work;
      size_t count;
      {
        std::unique_lock<std::mutex> held(lock_);
        wake_.wait(held, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
        work = work_;
        count = count_;
      }
      take(*work, count);
      {
        std::lock_guard<std::mutex> held(lock_);
        ++done_;
      }
      finished_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable wake_, finished_;
  const std::function<void(size_t)>* work_ = nullptr;
  size_t count_ = 0;
  std::atomic<size_t> next_{0};
  size_t done_ = 0;
  unsigned long generation_ = 0;
  bool quit_ = false;
};
#endif


class band {
 public:
  band(const std::vector<band_member>& members, band_goal goal, const noise_request* gt,
       size_t threads_from)
      : members_(members), goal_(goal), gt_(gt) {
    evaluators_.reserve(members.size());
    for (const band_member& m : members) {
      if (stop_requested()) break;  // and every step after gives up at once
      evaluators_.emplace_back(*m.feed, m.request);
    }
    for (const band_member& m : members) longest_ = std::max(longest_, m.wavelength_m);
#if !defined(__EMSCRIPTEN__)
    if (members.size() >= threads_from) {
      pool_ = std::make_unique<member_pool>();
      if (pool_->size() == 0) pool_.reset();
    }
#else
    (void)threads_from;  // no threads here
#endif
  }

  /// The longest wavelength of the band: the position's scan steps by a
  /// tenth of it and reaches SEARCHED_SHIFT of it either way, so that every
  /// member's own reach is covered.
  double longest() const { return longest_; }

  /// The goal at a dish and a position, each member's shift turned by
  /// `turn(i)` (its turn_of, or close).
  template <typename Turn>
  double goal(double half_angle, Turn turn) {
    // A stopped run ends its scans and sections at once.
    if (stop_requested()) return -2;
    double lowest = gt_ ? 1e300 : 2, sum = 0;
    if (gt_) systems(half_angle);
    auto value_of = [&](size_t i) {
      const double a = evaluators_[i].aperture(half_angle, turn(i), weights(half_angle, i));
      return !gt_ ? (std::isfinite(a) ? a : -1.0) : (std::isfinite(a) && a > 0 ? g_over_t(i, a) : -1e9);
    };
#if !defined(__EMSCRIPTEN__)
    if (pool_) {
      // Each member's figure by the threads, the weights found first (they
      // are shared); then the lowest and the sum in the members' order.
      for (size_t i = 0; i < members_.size(); ++i) weights(half_angle, i);
      values_.resize(members_.size());
      pool_->run(members_.size(), [&](size_t i) { values_[i] = value_of(i); });
      for (const double v : values_) {
        lowest = std::min(lowest, v);
        sum += v;
      }
      return goal_ == band_goal::lowest ? lowest : sum / static_cast<double>(members_.size());
    }
#endif
    for (size_t i = 0; i < members_.size(); ++i) {
      const double v = value_of(i);
      lowest = std::min(lowest, v);
      sum += v;
    }
    return goal_ == band_goal::lowest ? lowest : sum / static_cast<double>(members_.size());
  }

  /// Calls `work(i)` for every member, by the threads when there are
  /// many, else in turn.
  void for_each_member(const std::function<void(size_t)>& work) {
#if !defined(__EMSCRIPTEN__)
    if (pool_) {
      pool_->run(members_.size(), work);
      return;
    }
#endif
    for (size_t i = 0; i < members_.size(); ++i) work(i);
  }

  /// The goal at a dish and a position.
  double goal(double half_angle, double position) {
    const int last = static_cast<int>(half_angle) + 1;
    return goal(half_angle, [&](size_t i) {
      return dish_evaluator::turn_for(position / members_[i].wavelength_m, last);
    });
  }

  /// The best position (metres) at a dish, and the goal there: a scan of
  /// +-40 steps of a tenth of the longest wavelength (each member's turns by
  /// turning those of the step before by one step's), then a golden section
  /// between the neighbours of the best step.
  std::pair<double, double> best_position(double half_angle) {
    if (stop_requested()) return {0, -2};
    constexpr int STEPS = static_cast<int>(SEARCHED_SHIFT * 10 + 0.5);
    const double step = 0.1 * longest_;
    const int last = static_cast<int>(half_angle) + 1;
    std::vector<shift_walk> walks;
    for (size_t i = 0; i < members_.size(); ++i) {
      walks.emplace_back(dish_evaluator::turn_for(step / members_[i].wavelength_m, last), last);
    }
    double scanned[2 * STEPS + 1];
    scanned[STEPS] = goal(half_angle, [&](size_t i) -> const auto& { return walks[i].up(); });
    for (int j = 1; j <= STEPS; ++j) {
      for (shift_walk& walk : walks) walk.next();
      scanned[STEPS + j] =
          goal(half_angle, [&](size_t i) -> const auto& { return walks[i].up(); });
      scanned[STEPS - j] =
          goal(half_angle, [&](size_t i) -> const auto& { return walks[i].down(); });
    }
    const int j = best_step(scanned, STEPS);
    const double best = j * step, best_value = scanned[STEPS + j];
    const double found = golden_max([&](double p) { return goal(half_angle, p); }, best - step,
                                    best + step, 1e-6 * longest_);
    const double found_value = goal(half_angle, found);
    return found_value >= best_value ? std::make_pair(found, found_value)
                                     : std::make_pair(best, best_value);
  }

  /// Member `i`'s G/T (dB/K) with the aperture efficiency `a` at the dish
  /// of the last systems().
  double g_over_t(size_t i, double a) const {
    return dish_gain_dbi(a, members_[i].request.dish_diameter) - system_db_[i];
  }

  /// Each member's system temperature (and its dB) at `half_angle`,
  /// worked out once a dish.
  const std::vector<double>& systems(double half_angle) {
    if (half_angle == systems_half_angle_) return system_k_;
    systems_half_angle_ = half_angle;
    system_k_.clear();
    system_db_.clear();
    for (const band_member& m : members_) {
      noise_request n = *gt_;
      n.half_angle = half_angle;
      n.sky = m.sky;
      n.gain_dbi = 0;
      const double k = compute_noise(m.feed->e_power, m.feed->h_power, n).system_k;
      system_k_.push_back(k);
      system_db_.push_back(10 * core_math::log10(k));
    }
    return system_k_;
  }

  /// The dish's weights for member `i` at `half_angle`: worked out once a
  /// dish for each shadow the members' feeds cast (one, when their feed and
  /// dish diameters keep their ratio over the band), and found once a dish
  /// for each member.
  const bor1_weights& weights(double half_angle, size_t i) {
    if (half_angle != weights_half_angle_) {
      weights_.clear();
      member_weights_.assign(members_.size(), nullptr);
      weights_half_angle_ = half_angle;
    }
    if (member_weights_[i]) return *member_weights_[i];
    const double blocked = evaluators_[i].blocked(half_angle);
    std::unique_ptr<bor1_weights>& w = weights_[blocked];
    if (!w) w = std::make_unique<bor1_weights>(bor1_weights_for(half_angle, blocked));
    member_weights_[i] = w.get();
    return *w;
  }

 private:
  const std::vector<band_member>& members_;
  band_goal goal_;
  const noise_request* gt_;
  double systems_half_angle_ = -1;
  std::vector<double> system_k_, system_db_;
  std::vector<bor1_evaluator> evaluators_;
  double weights_half_angle_ = -1;
  std::map<double, std::unique_ptr<bor1_weights>> weights_;
#if !defined(__EMSCRIPTEN__)
  std::unique_ptr<member_pool> pool_;
#endif
  std::vector<double> values_;
  std::vector<const bor1_weights*> member_weights_;
  double longest_ = 0;
};

}  // namespace

result<band_answer> search_band(const std::vector<band_member>& members,
                                const band_request& request) {
  band b(members, request.goal, request.gt, request.threads_from);
  band_answer answer;
  if (request.half_angle > 0) {
    answer.half_angle = request.half_angle;
  } else {
    const range_max dish =
        scanned_max([&](double t) { return b.best_position(t).second; }, BAND_LOWEST_HALF_ANGLE,
                    BAND_HIGHEST_HALF_ANGLE, 5, 1e-3);
    answer.half_angle = dish.at;
    answer.half_angle_at_bound = dish.at_bound;
  }
  if (stop_requested()) return stop_failure();
  const std::pair<double, double> found = b.best_position(answer.half_angle);
  answer.position_m = found.first;
  answer.goal_value = found.second;
  answer.position_reach_m = SEARCHED_SHIFT * b.longest();
  answer.position_at_bound = std::fabs(found.first) > answer.position_reach_m - 0.1 * b.longest();
  // Each member's whole figures there and at its own best position, one
  // evaluator at a time a thread; then taken in the members' order (the
  // first fault is the answer's).
  std::vector<result<dish_figures>> at_band(members.size(), result<dish_figures>(dish_figures()));
  std::vector<result<dish_figures>> own_best = at_band;
  b.for_each_member([&](size_t i) {
    if (stop_requested()) return;
    const band_member& m = members[i];
    dish_evaluator evaluator(*m.feed, m.request);
    at_band[i] = evaluator.figures(answer.half_angle, answer.position_m / m.wavelength_m, true);
    if (!at_band[i].ok()) return;
    const double own = best_shift(evaluator, answer.half_angle, true);
    own_best[i] = evaluator.figures(answer.half_angle, own, true);
  });
  for (size_t i = 0; i < members.size(); ++i) {
    if (stop_requested()) return stop_failure();
    const result<dish_figures>& at = at_band[i];
    if (!at.ok()) return at.why();
    const result<dish_figures>& best = own_best[i];
    if (!best.ok()) return best.why();
    answer.at_band.push_back(*at);
    answer.own_best.push_back(*best);
    if (request.gt) {
      const double k = b.systems(answer.half_angle)[i];
      answer.system_k.push_back(k);
      answer.g_over_t_db.push_back(b.g_over_t(i, at->bor1.aperture));
    }
  }
  return answer;
}

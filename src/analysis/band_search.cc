#include "analysis/band_search.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "analysis/golden_search.h"
#include "base/at_once.h"
#include "base/stop_signal.h"
#include "pattern/core_math.h"
#include "pattern/grid.h"

namespace {

/// One dish of the band: what each member's figure at it needs besides
/// the shift, worked out once a dish.
struct band_dish {
  double half_angle = 0;
  int last = 0;  ///< the whole degree above the half-angle: the turns' reach
  /// The dish's weights for each shadow the members' feeds cast (one, when
  /// their feed and dish diameters keep their ratio over the band), and
  /// each member's.
  std::map<double, std::unique_ptr<bor1_weights>> shadows;
  std::vector<const bor1_weights*> weights;
  std::vector<double> spillover;
  /// For a goal of G/T: each member's system temperature and its dB.
  std::vector<double> system_k, system_db;
};

class band {
 public:
  band(const std::vector<band_member>& members, const band_request& request)
      : members_(members), goal_(request.goal), gt_(request.gt) {
    evaluators_.reserve(members.size());
    for (const band_member& m : members) {
      if (stop_requested()) break;  // and every step after gives up at once
      evaluators_.emplace_back(*m.feed, m.request);
    }
    for (const band_member& m : members) longest_ = std::max(longest_, m.wavelength_m);
    threads_ = members.size() >= request.threads_from && members.size() > 1;
    each_evaluation_ = threads_ && members.size() >= request.evaluation_threads_from;
  }

  /// Frees the members' evaluators, once the search is done: what is worked
  /// out after it needs none.
  void drop_evaluators() { std::vector<bor1_evaluator>().swap(evaluators_); }

  /// The longest wavelength of the band: the position's scan steps by a
  /// tenth of it and reaches SEARCHED_SHIFT of it either way, so that every
  /// member's own reach is covered.
  double longest() const { return longest_; }

  /// Calls `work(i)` for every member, by the threads when there are
  /// some, else in turn.
  void for_each_member(const std::function<void(size_t)>& work) {
    if (threads_) {
      for_each_at_once(members_.size(), work);
      return;
    }
    for (size_t i = 0; i < members_.size(); ++i) work(i);
  }

  /// What the members' figures at a dish of `half_angle` need.
  band_dish dish_at(double half_angle) {
    band_dish d;
    d.half_angle = half_angle;
    d.last = static_cast<int>(half_angle) + 1;
    const size_t n = evaluators_.size();
    d.weights.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const double blocked = evaluators_[i].blocked(half_angle);
      std::unique_ptr<bor1_weights>& w = d.shadows[blocked];
      if (!w) w = std::make_unique<bor1_weights>(bor1_weights_for(half_angle, blocked));
      d.weights[i] = w.get();
    }
    d.spillover.resize(n);
    if (gt_) {
      d.system_k.resize(n);
      d.system_db.resize(n);
    }
    for_each_member([&](size_t i) {
      // A stopped run's dish is not used: its search gives up at once.
      if (i >= n || stop_requested()) return;
      d.spillover[i] = evaluators_[i].spillover(half_angle);
      if (!gt_) return;
      noise_request r = *gt_;
      r.half_angle = half_angle;
      r.sky = members_[i].sky;
      r.gain_dbi = 0;
      const band_member& m = members_[i];
      d.system_k[i] = compute_noise(m.feed->e_power, m.feed->h_power, r).system_k;
      d.system_db[i] = 10 * core_math::log10(d.system_k[i]);
    });
    return d;
  }

  /// Member `i`'s figure at dish `d` with its amplitudes there
  /// (amplitudes_at) and its shift's turn `turn`: its BOR1 aperture
  /// efficiency (a fault -1), or its G/T (a fault -1e9).
  double value_of(const band_dish& d, size_t i, const bor1_evaluator::amplitudes& amplitudes,
                  const dish_evaluator::shift_turn& turn) const {
    const double a = evaluators_[i].aperture(d.half_angle, amplitudes, turn, *d.weights[i],
                                             d.spillover[i]);
    if (!gt_) return std::isfinite(a) ? a : -1.0;
    return std::isfinite(a) && a > 0 ? g_over_t(d, i, a) : -1e9;
  }

  /// Member `i`'s G/T (dB/K) with the aperture efficiency `a` at dish `d`.
  double g_over_t(const band_dish& d, size_t i, double a) const {
    return dish_gain_dbi(a, members_[i].request.dish_diameter) - d.system_db[i];
  }

  /// The goal of the members' figures `value(i)`: their lowest or their
  /// mean, in the members' order.
  template <typename Value>
  double goal_of(Value value) const {
    double lowest = gt_ ? 1e300 : 2, sum = 0;
    for (size_t i = 0; i < members_.size(); ++i) {
      const double v = value(i);
      lowest = std::min(lowest, v);
      sum += v;
    }
    return goal_ == band_goal::lowest ? lowest : sum / static_cast<double>(members_.size());
  }

  /// The goal at dish `d` and a position (metres).
  double goal(const band_dish& d, double position) {
    // A stopped run ends its scans and sections at once.
    if (stop_requested() || evaluators_.size() < members_.size()) return -2;
    auto value = [&](size_t i) {
      return value_of(d, i, evaluators_[i].amplitudes_at(d.half_angle),
                      dish_evaluator::turn_for(position / members_[i].wavelength_m, d.last));
    };
    if (each_evaluation_) {
      // Each member's figure by the threads, then the goal in the members'
      // order.
      values_.resize(members_.size());
      for_each_at_once(members_.size(), [&](size_t i) { values_[i] = value(i); });
      return goal_of([&](size_t i) { return values_[i]; });
    }
    return goal_of(value);
  }

  /// The best position (metres) at a dish, and the goal there: a scan of
  /// +-40 steps of a tenth of the longest wavelength, then a golden section
  /// between the neighbours of the best step. The scan goes a member at a
  /// time (each member's turns those of the step before turned by one
  /// step's), its figures at every step kept, then the goal at each step in
  /// the members' order.
  std::pair<double, double> best_position(double half_angle) {
    if (stop_requested() || evaluators_.size() < members_.size()) return {0, -2};
    const band_dish d = dish_at(half_angle);
    constexpr int STEPS = static_cast<int>(SEARCHED_SHIFT * 10 + 0.5);
    constexpr size_t WIDTH = 2 * STEPS + 1;
    const double step = 0.1 * longest_;
    scan_.resize(members_.size() * WIDTH);
    for_each_member([&](size_t i) {
      double* v = &scan_[i * WIDTH];
      if (stop_requested()) {
        std::fill(v, v + WIDTH, -2.0);
        return;
      }
      shift_walk walk(dish_evaluator::turn_for(step / members_[i].wavelength_m, d.last), d.last);
      const bor1_evaluator::amplitudes a = evaluators_[i].amplitudes_at(d.half_angle);
      v[STEPS] = value_of(d, i, a, walk.up());
      for (int j = 1; j <= STEPS; ++j) {
        walk.next();
        v[STEPS + j] = value_of(d, i, a, walk.up());
        v[STEPS - j] = value_of(d, i, a, walk.down());
      }
    });
    if (stop_requested()) return {0, -2};
    double scanned[WIDTH];
    for (size_t k = 0; k < WIDTH; ++k) {
      scanned[k] = goal_of([&](size_t i) { return scan_[i * WIDTH + k]; });
    }
    const int j = best_step(scanned, STEPS);
    const double best = j * step, best_value = scanned[STEPS + j];
    const double found = golden_max([&](double p) { return goal(d, p); }, best - step,
                                    best + step, 1e-6 * longest_);
    const double found_value = goal(d, found);
    return found_value >= best_value ? std::make_pair(found, found_value)
                                     : std::make_pair(best, best_value);
  }

 private:
  const std::vector<band_member>& members_;
  band_goal goal_;
  const noise_request* gt_;
  std::vector<bor1_evaluator> evaluators_;
  bool threads_ = false;          ///< the members' work by the helper threads
  bool each_evaluation_ = false;  ///< each evaluation's members too
  std::vector<double> values_, scan_;
  double longest_ = 0;
};

}  // namespace

result<band_answer> search_band(const std::vector<band_member>& members,
                                const band_request& request) {
  band b(members, request);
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
  const band_dish chosen = request.gt ? b.dish_at(answer.half_angle) : band_dish();
  b.drop_evaluators();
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
  if (stop_requested()) return stop_failure();
  for (size_t i = 0; i < members.size(); ++i) {
    if (stop_requested()) return stop_failure();
    const result<dish_figures>& at = at_band[i];
    if (!at.ok()) return at.why();
    const result<dish_figures>& best = own_best[i];
    if (!best.ok()) return best.why();
    answer.at_band.push_back(*at);
    answer.own_best.push_back(*best);
    if (request.gt) {
      answer.system_k.push_back(chosen.system_k[i]);
      answer.g_over_t_db.push_back(b.g_over_t(chosen, i, at->bor1.aperture));
    }
  }
  return answer;
}

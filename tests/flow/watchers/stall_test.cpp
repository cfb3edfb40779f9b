// The stall watch over the largest residual: a fall by a tenth restarts the
// window, a run that crawls down is no stall, a frozen or bouncing one is
// (bouncing by any amount), the small residuals of the first iterations
// and a rise by a decade before the first fall start the watch again.
#include "flow/watchers/stall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace quelm {
namespace {

struct Trace {
  int stalledAt = 0, fallingAt = 0, markIter = 0;
};

Trace watch(int iterations, const std::function<double(int)>& residual, int window = 100) {
  ResidualStall w;
  Trace t;
  for (int it = 1; it <= iterations; ++it) {
    const StallChange c = noteResidual(w, it, residual(it), window);
    if (c == StallChange::Stalled && t.stalledAt == 0) t.stalledAt = it;
    if (c == StallChange::Falling && t.fallingAt == 0) t.fallingAt = it;
  }
  t.markIter = w.markIter;
  return t;
}

TEST(ResidualStall, CasesOfResidualHistories) {
  struct Case {
    const char* name;
    std::function<double(int)> residual;
    int stalledAt, fallingAt;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"falls steadily", [](int it) { return std::pow(0.99, it); }, 0, 0},
      {"crawls a tenth in 90 iterations", [](int it) { return std::pow(0.9988, it); }, 0, 0},
      {"frozen", [](int) { return 518.0; }, 101, 0},
      {"bounces within a decade", [](int it) { return it % 2 ? 100.0 : 700.0; }, 101, 0},
      {"bounces over two decades", [](int it) { return it % 3 ? 1e5 : 2.48e7; }, 104, 0},
      {"bounces with its highs creeping up", [](int it) { return it % 3 ? 1e5 : 2.48e7 * (1 + 1e-3 * it); }, 104, 0},
      {"rises at the start for longer than the window, then falls",
       [](int it) { return it < 150 ? std::pow(1.05, it) : std::pow(1.05, 150) * std::pow(0.99, it - 150); }, 0, 0},
      {"small at the start, then falls from a rise", [](int it) { return it < 5 ? 1.0 : 300.0 * std::pow(0.98, it); },
       0, 0},
      {"frozen, then falls again", [](int it) { return it < 300 ? 5.0 : 4.0; }, 101, 300},
      {"no number now and then", [&nan](int it) { return it % 7 ? std::pow(0.99, it) : nan; }, 0, 0},
  };
  for (const Case& c : cases) {
    const Trace t = watch(400, c.residual);
    EXPECT_EQ(t.stalledAt, c.stalledAt) << c.name;
    EXPECT_EQ(t.fallingAt, c.fallingAt) << c.name;
  }
}

// A surface update every 10 iterations raises the residual about 13-fold,
// and the flow brings it back down before the next: the watch compares the
// lows between the updates. Lows that stay put are a stall; lows that fall
// are not. Without the updates counted the watch sees the same: once the
// residuals have fallen, a rise no longer restarts it.
TEST(ResidualStall, SeesThroughSurfaceUpdates) {
  struct Case {
    const char* name;
    double lowFactor;  // each cycle's low against the one before
    bool countUpdates;
    bool stalls;
  };
  const Case cases[] = {
      {"lows stay put", 1.0, true, true},
      {"lows fall by 3 % a cycle", 0.97, true, false},
      {"updates not counted", 1.0, false, true},
  };
  for (const Case& c : cases) {
    ResidualStall w;
    int stalledAt = 0;
    for (int it = 1; it <= 400; ++it) {
      const int cycle = (it - 1) / 10, step = (it - 1) % 10;
      const double low = 9.7e-4 * std::pow(c.lowFactor, cycle);
      const double residual = low * std::pow(13.0, (9 - step) / 9.0);
      const int updates = it > 10 && c.countUpdates ? cycle : 0;
      if (noteResidual(w, it, residual, 100, updates) == StallChange::Stalled && stalledAt == 0) stalledAt = it;
    }
    EXPECT_EQ(stalledAt != 0, c.stalls) << c.name;
  }
}

}  // namespace
}  // namespace quelm

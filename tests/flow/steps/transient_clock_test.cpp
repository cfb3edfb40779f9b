#include <gtest/gtest.h>

#include "common/scoped.h"
#include "flow/steps/outer_iteration.h"
#include "io/io.h"
#include "model/run_values.h"
#include "model/state.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

// A run continued from results written at 10 s divides the storage of its
// surface solution by the time between its surface updates: the first
// update of the continued run must span one update interval, not the 10 s
// since 0 that a clock starting from no update would give.
TEST(TransientClockTest, ContinuedRunKeepsTheSurfaceUpdateInterval) {
  const ScopedValue<double> step(TimeStep, 1.0);
  const ScopedValue<int> interval(FSets.SurfaceMethodInterval, 1);
  const ScopedValue<double> updated(SurfaceUpdateTime, 0.0), before(SurfaceUpdateTimeOld, 0.0);
  struct Case {
    double resultTime;
    int interval;
    double time, updateTime, updateTimeOld;
  };
  for (const Case c : {Case{10, 1, 10, 10, 9}, Case{10, 2, 10, 10, 8}, Case{-1, 1, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "results at " << c.resultTime << " s, F 105 " << c.interval);
    FSets.SurfaceMethodInterval = c.interval;
    SurfaceUpdateTime = SurfaceUpdateTimeOld = 0;
    ResultFileTime = c.resultTime;
    startTransientClock();
    EXPECT_EQ(Time, c.time);
    EXPECT_EQ(SurfaceUpdateTime, c.updateTime);
    EXPECT_EQ(SurfaceUpdateTimeOld, c.updateTimeOld);
    EXPECT_EQ(ResultFileTime, -1) << "the results' time is taken once";
  }
  Time = 0;
}

}  // namespace
}  // namespace quelm::test

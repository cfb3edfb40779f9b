#include <gtest/gtest.h>

#include "common/scoped.h"
#include "flow/steps/outer_iteration.h"
#include "io/io.h"
#include "model/run_values.h"
#include "model/state.h"
#include "support/control_values.h"
#include "support/method_choice.h"

namespace quelm::test {
namespace {

// A run continued from results written at 10 s divides the storage of its
// surface solution by the time between its surface updates: the first
// update of the continued run must span one update interval, not the 10 s
// since 0 that a clock starting from no update would give. The kinematic
// levels (F 36 50) keep no update times, in the continued run as in the
// whole one.
TEST(TransientClockTest, ContinuedRunKeepsTheSurfaceUpdateInterval) {
  const ScopedValue<double> step(TimeStep, 1.0);
  const ScopedValue<int> interval(FSets.SurfaceMethodInterval, 1);
  const ScopedValue<double> updated(SurfaceUpdateTime, 0.0), before(SurfaceUpdateTimeOld, 0.0);
  const ScopedValue<int> code(FSets.FreeSurfaceOption, FSets.FreeSurfaceOption);
  const ScopedValue<SurfaceMethodTraits> method(SurfaceMethodChoice, SurfaceMethodChoice);
  struct Case {
    int method;
    double resultTime;
    int interval;
    double time, updateTime, updateTimeOld;
  };
  for (const Case c : {Case{5, 10, 1, 10, 10, 9}, Case{5, 10, 2, 10, 10, 8}, Case{6, 10, 1, 10, 10, 9},
                       Case{5, -1, 1, 0, 0, 0}, Case{50, 10, 1, 10, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "F 36 " << c.method << ", results at " << c.resultTime << " s, F 105 "
                                    << c.interval);
    useSurfaceMethod(c.method);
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

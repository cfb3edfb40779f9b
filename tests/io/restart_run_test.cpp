// A converged run restarted from its own result file is still converged:
// its first residuals stand where the run ended and it ends within a few
// iterations. With the weight of the water in the vertical momentum (F 181,
// also set by the surface methods F 36 = 1 and 11-17) the pressure holds the
// hydrostatic part, so the text file must give it back to the last digit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_case.h"
#include "support/text_lines.h"

namespace quelm {
namespace {

// The iteration and the residuals U V W pressure-correction k epsilon of the
// log line that ends the flow computation.
struct RunEnd {
  int iterations = -1;
  double residual[6] = {};
};

RunEnd runEnd(const std::string& log) {
  RunEnd end;
  const std::string tag = "Flow computation ended at iteration ";
  const auto at = log.rfind(tag);
  if (at == std::string::npos) return end;
  std::sscanf(log.c_str() + at + tag.size(), "%d. Residuals U V W pressure-correction k epsilon: %lf %lf %lf %lf %lf %lf",
              &end.iterations, &end.residual[0], &end.residual[1], &end.residual[2], &end.residual[3],
              &end.residual[4], &end.residual[5]);
  return end;
}

// The residuals of the first iteration in the residual file.
std::vector<double> firstResiduals(const std::string& vexlin) {
  const std::vector<std::string> lines = test::textLines(vexlin);
  std::vector<double> r;
  if (lines.size() < 2) return r;
  std::istringstream in(lines[1]);
  int iter = 0;
  in >> iter;
  for (double x; in >> x;) r.push_back(x);
  return r;
}

struct RestartCase {
  const char* name;
  const char* options;  // control lines for make-channel.py
};

class ConvergedRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(ConvergedRestart, StartsAtTheConvergedResidualsAndEndsInAFewIterations) {
  // 100 m x 8 m, 10 x 4 columns of 5 layers, 3 m deep, 2 m3/s, fixed surface.
  test::CaseDir dir;
  const std::string make = std::string("python3 ") + QUELM_SOURCE_DIR + "/scripts/make-channel.py --slope=0.0005 " +
                           dir.path().string() +
                           " 100 8 3 10 4 5 2 'W 1 40 1 1' 'F 24 0' 'F 293 1' 'K 1 3000 50000' 'F 168 3'"
                           " 'K 5 0 0 0 10 0 0' 'K 4 1 1 1 2 1 1' 'K 3 0.9 0.9 0.9 1 0.9 0.9' 'F 171 1' " +
                           GetParam().options + " 'F 2 UWM' >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const test::RunResult first = test::runEngine(dir);
  ASSERT_EQ(first.exitCode, 1) << dir.read("rezizo.mpi1");
  const RunEnd converged = runEnd(dir.read("rezizo.mpi1"));
  ASSERT_GT(converged.iterations, 20);
  ASSERT_NE(dir.read("rezizo.mpi1").find("Solution converged"), std::string::npos);

  std::string control = dir.read("control");
  control.replace(control.find("F 2 UWM"), 7, "F 2 URWM");
  dir.write("control", control);
  std::remove((dir.path() / "vexlin").c_str());
  std::remove((dir.path() / "rezizo.mpi1").c_str());
  const test::RunResult restart = test::runEngine(dir);
  ASSERT_EQ(restart.exitCode, 1) << dir.read("rezizo.mpi1");
  const std::string log = dir.read("rezizo.mpi1");
  EXPECT_NE(log.find("Solution converged"), std::string::npos);
  const RunEnd again = runEnd(log);
  EXPECT_GE(again.iterations, 1);
  EXPECT_LE(again.iterations, 3) << log;
  const std::vector<double> r = firstResiduals(dir.read("vexlin"));
  ASSERT_EQ(r.size(), 6u) << dir.read("vexlin");
  // The momentum and pressure-correction residuals continue where the run
  // ended; k and epsilon wander by more from one iteration to the next (a
  // restart from the binary file shows the same), so only the largest
  // residual of all bounds them.
  const char* names[4] = {"U", "V", "W", "pressure correction"};
  double largest = 0, largestAtEnd = 0;
  for (int e = 0; e < 6; ++e) {
    if (e < 4) {
      EXPECT_LE(r[e], 1.5 * converged.residual[e] + 1e-6) << names[e] << " residual of the first iteration";
    }
    largest = std::max(largest, r[e]);
    largestAtEnd = std::max(largestAtEnd, converged.residual[e]);
  }
  EXPECT_LE(largest, 1.5 * largestAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Channel, ConvergedRestart,
                         ::testing::Values(RestartCase{"text", "'F 36 0'"},
                                           RestartCase{"text_with_weight", "'F 181 1'"},
                                           RestartCase{"text_surface_method_12_held", "'F 36 12' 'K 2 1 0'"},
                                           RestartCase{"binary_with_weight", "'F 181 1' 'F 48 15'"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelm

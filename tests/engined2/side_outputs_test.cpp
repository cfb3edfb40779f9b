// The side outputs hold what the run computed: a line of the time series
// stamped t holds the flow at t, the last moment included, with a number for
// every item its record asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::runEngine;

std::vector<std::vector<double>> numberLines(const std::string& text) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> numbers;
    for (double x; words >> x;) numbers.push_back(x);
    lines.push_back(numbers);
  }
  return lines;
}

// U of a cell in a result file: its "C n u v w k e p" record.
double resultU(const std::string& result, int cell) {
  const std::string key = "\nC " + std::to_string(cell) + " ";
  const auto at = result.find(key);
  if (at == std::string::npos) return 1e300;
  return std::strtod(result.c_str() + at + key.size(), nullptr);
}

// Three steps of 1 s from rest: lines at 1, 2 and 3 s, the last one the
// flow the result holds at 3 s (the line of a step was written before the
// step was solved, and the end never reached the file).
TEST(TimeSeriesRun, LineOfTimeTHoldsTheFlowAtT) {
  CaseDir dir;
  test::writeFixtureChannel(dir, "UWM", "F 33 1 5\nK 1 3 50000\n");
  dir.write("timei", "O 0 3 u 5 p 5 u 35\n");
  const auto run = runEngine(dir);
  ASSERT_EQ(run.exitCode, 1) << run.output;
  const auto lines = numberLines(dir.read("timeo"));
  ASSERT_EQ(lines.size(), 3u) << dir.read("timeo");
  for (std::size_t n = 0; n < lines.size(); ++n) {
    ASSERT_EQ(lines[n].size(), 4u);
    EXPECT_DOUBLE_EQ(lines[n][0], n + 1.0);
  }
  EXPECT_GT(lines[0][1], 0) << "the first line holds the flow after the first step, not the start";
  const std::string result = dir.read("result");
  EXPECT_NEAR(lines[2][1], resultU(result, 5), 1e-6 * std::abs(resultU(result, 5)));
  EXPECT_NEAR(lines[2][3], resultU(result, 35), 1e-6 * std::abs(resultU(result, 35)));
}

}  // namespace
}  // namespace quelm

// What a run shows its user: the usage text, the end of the log, the
// progress lines on a terminal and the OpenMP wait policy.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;

// Runs `command` in `dir` with the engine's path in $ENGINE; standard output
// and error together.
test::RunResult runShell(const CaseDir& dir, const std::string& command) {
  const std::string line =
      "cd '" + dir.path().string() + "' && export ENGINE='" + QUELM_ENGINE_PATH + "' && " + command + " 2>&1";
  test::RunResult result;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) result.exitCode = static_cast<signed char>(WEXITSTATUS(status));
  return result;
}

bool isEmpty(const CaseDir& dir) { return std::filesystem::is_empty(dir.path()); }

bool reportHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Usage, AnyArgumentExplainsAndTouchesNothing) {
  struct Case {
    const char* args;
    int code;
  };
  for (const Case& c : {Case{"--help", 0}, Case{"-h", 0}, Case{"control", -1}, Case{"--help extra", 0}}) {
    CaseDir dir;
    const test::RunResult run = runShell(dir, std::string("\"$ENGINE\" ") + c.args);
    EXPECT_EQ(run.exitCode, c.code) << c.args;
    EXPECT_TRUE(reportHas(run.output, "Usage: engined2")) << run.output;
    EXPECT_TRUE(reportHas(run.output, "Exit status: 1 normal end")) << run.output;
    EXPECT_TRUE(isEmpty(dir)) << c.args;
  }
}

// The small channel fixture stopped by K 1 after three iterations, far from
// converged.
void writeShortChannel(const CaseDir& dir) {
  std::string control = test::readSourceFile("tests/fixtures/channel/control");
  control.replace(control.find("F 2 U"), 5, "F 2 UW\nK 1 3 50000");
  dir.write("control", control);
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
}

TEST(RunReport, IterationLimitUnconvergedIsLoggedAndShown) {
  CaseDir dir;
  writeShortChannel(dir);
  const test::RunResult run = runShell(dir, "OMP_NUM_THREADS=1 \"$ENGINE\"");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string log = dir.read("rezizo.mpi1");
  EXPECT_TRUE(reportHas(log, "Residual columns (largest normalised residual of each equation; converged below 0.001): "
                       "U V W pressure-correction k epsilon\nIter: 1, Resid: "))
      << log;
  EXPECT_TRUE(reportHas(log, "Flow computation ended at iteration 3. Residuals U V W pressure-correction k epsilon: "));
  EXPECT_TRUE(reportHas(log, "Warning: not converged. The iteration limit (K 1: 3) was reached"));
  EXPECT_TRUE(reportHas(log, "Elapsed wall time: "));
  EXPECT_TRUE(reportHas(run.output, ": process 1 of 1: the flow did not converge within its iteration limit (K 1)"))
      << run.output;
  // The closing line says how it finished, not "finished ok".
  EXPECT_TRUE(reportHas(run.output, ": process 1 of 1 finished with status 1, its flow not converged\n")) << run.output;
  EXPECT_FALSE(reportHas(run.output, "finished ok")) << run.output;
  // Standard output is not a terminal here: no progress lines.
  EXPECT_FALSE(reportHas(run.output, "largest residual"));
}

TEST(RunReport, ProgressLinesOnATerminal) {
  if (std::system("script --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no 'script' to give a terminal";
  CaseDir dir;
  writeShortChannel(dir);
  const test::RunResult run = runShell(dir, "OMP_NUM_THREADS=1 script -qec '\"$ENGINE\"' /dev/null");
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(reportHas(run.output, "iteration " + std::to_string(i) + ": largest residual ")) << run.output;
}

// Without OMP_WAIT_POLICY in its environment the program waits passively
// after a short spin, or the user's spin count; a policy that is set is kept
// as it is.
TEST(RunReport, OpenMpWaitPolicyPassiveAfterShortSpinUnlessSet) {
  struct Case {
    const char* environment;
    const char* logged;
  };
  for (const Case& c : {Case{"env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT", "passive, spin count 20000"},
                        Case{"env -u OMP_WAIT_POLICY GOMP_SPINCOUNT=0", "passive, spin count 0"},
                        Case{"env -u GOMP_SPINCOUNT OMP_WAIT_POLICY=active", "active"}}) {
    CaseDir dir;
    dir.write("control", "F 2 H\n");
    const test::RunResult run = runShell(dir, std::string(c.environment) + " \"$ENGINE\"");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(reportHas(dir.read("rezizo.mpi1"), std::string("(OpenMP wait policy: ") + c.logged + ")\n"))
        << c.environment << "\n"
        << dir.read("rezizo.mpi1");
  }
}

// MPICH's waiting processes give their core up after every poll unless the
// user chose otherwise; the log names the setting.
TEST(RunReport, MpiYieldsWhileWaitingUnlessSet) {
  for (const auto& [environment, logged] : {std::pair{"env -u MPIR_CVAR_POLLS_BEFORE_YIELD", "1"},
                                            std::pair{"env MPIR_CVAR_POLLS_BEFORE_YIELD=1000", "1000"}}) {
    CaseDir dir;
    dir.write("control", "F 2 H\n");
    const test::RunResult run = runShell(dir, std::string(environment) + " \"$ENGINE\"");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string line = std::string("MPI waiting: MPIR_CVAR_POLLS_BEFORE_YIELD=") + logged + " ";
    EXPECT_TRUE(reportHas(dir.read("rezizo.mpi1"), line))
        << environment << "\n"
        << dir.read("rezizo.mpi1");
  }
}

}  // namespace
}  // namespace quelm

// Inputs the run cannot use are refused, never read in part or skipped:
// a file that is no regular file, a side-file record cut short or taken
// from a title line, a control value that computes nothing. Each refusal
// ends with a negative status and its whole reason on the standard error
// and in the log, and leaves every file of the directory as it was. A run
// stopped by a signal removes the temporary file it was writing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "support/refusal_case.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::runEngine;
using test::EngineRunOptions;
using test::RefusalCase;
namespace fs = std::filesystem;

bool refusalHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string channelGrid() { return test::readSourceFile("tests/fixtures/channel/unstruc"); }

// A result file from an earlier run of the channel: the earlier output that
// a refused run must keep.
const std::string& earlierResult() { return test::fixtureChannelResult(); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

const RefusalCase Cases[] = {
    {"control_is_a_fifo", [](const CaseDir& d) { mkfifo((d.path() / "control").c_str(), 0644); }, -4,
     {"Error: the input file 'control' is a FIFO (named pipe), not a regular file"}},
    {"unstruc_is_a_fifo",
     [](const CaseDir& d) {
       d.write("control", test::fixtureChannelControl("UM"));
       mkfifo((d.path() / "unstruc").c_str(), 0644);
     },
     -3, {"Error: the input file 'unstruc' is a FIFO (named pipe), not a regular file"}},
    {"control_is_a_directory", [](const CaseDir& d) { fs::create_directory(d.path() / "control"); }, -4,
     {"Error: the input file 'control' is a directory, not a regular file"}},
    {"control_links_to_dev_zero", [](const CaseDir& d) { fs::create_symlink("/dev/zero", d.path() / "control"); },
     -4, {"Error: the input file 'control' is a character device, not a regular file"}},
    {"interpol_record_cut",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UM");
       d.write("result", earlierResult());
       d.write("interpol", "M 10.0 3.0\nM 7.0\n");
     },
     -1,
     {"Error in interpol file: M data set 2, line 2: \"M 7.0\",\ndoes not hold two numbers: every capital M starts "
      "a point and must be followed by its x and y\n"}},
    {"interpol_header_word",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UM");
       d.write("result", earlierResult());
       d.write("interpol", "Measured profiles\nM 10.0 3.0\n");
     },
     -1, {"Error in interpol file: M data set 1, line 1: \"Measured profiles\",\ndoes not hold two numbers"}},
    {"inflow_first_record_cut",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UM");
       d.write("inflow", "D 2\n");
     },
     -3, {"Error in reading inflow file: record 1, line 1: \"D 2\", is cut short: it must be \"D i k\" and five numbers"}},
    {"inflow_header_line",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UM");
       d.write("inflow", "Inflow profile at the upstream end\nD 2 1 0.5 0 0 0.001 0.0001\n");
     },
     -8,
     {"Error in reading inflow file, the D data set has to be used\nRecord 1, line 1: \"Inflow profile at the "
      "upstream end\"\n"}},
    {"timei_negative_item_count",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UW", "F 33 10.0 5\n");
       d.write("timei", "O 0 -5\n");
     },
     -1,
     {"Error in timei file: code 1\n", "The error is in the O data set no. 1, line 1: \"O 0 -5\"\n",
      "The O data set must give a start time and a number of items from 0 to 25, not \"-5\"\n"}},
    {"timei_item_count_2e9",
     [](const CaseDir& d) {
       test::writeFixtureChannel(d, "UW", "F 33 10.0 5\n");
       d.write("timei", "H 0 1 1\nO 0 2e9\n");
     },
     -1, {"Error in timei file: code 1\n", "O data set no. 2, line 2: \"O 0 2e9\"\n", "not \"2e9\"\n"}},
    {"unstruc_counts_beyond_the_arrays",
     [](const CaseDir& d) {
       d.write("control", test::fixtureChannelControl("UM"));
       d.write("unstruc", replaced(channelGrid(), "4 120 442", "4 2000000000 442"));
     },
     -5,
     {"Error reading the 'unstruc' file: the allocated arrays are smaller than the \n"
      "data in the file. Increase the values on the F 65 data set in the control\nfile and try again\n"}},
    {"no_outer_iteration",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "K 1 0\n"); }, -1,
     {"Error for K 1 in control: 0 outer iterations, the water flow (letter W) is not computed at all\n"
      "Line 9 of control; allowed for K 1: at least 1 iteration when F 2 holds the letter W\n"}},
    {"wall_law_turbulence_on_layers",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "F 24 3\n"); }, -1,
     {"Error in control file: F 24 3 sets k and epsilon in every cell from the wall law at half the cell's "
      "horizontal size, the same at every height, so over the 4 cells of this grid's columns the eddy viscosity "
      "is uniform and the velocity profile nearly flat, without the log law of the bed.\n"
      "Allowed for F 24 3: a grid of one cell per column; on layered grids use F 24 0 (k-epsilon)\n"}},
    {"negative_outer_iterations",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "K 1 -5\n"); }, -1,
     {"Input error for K 1 in control\nLine 9 of control: \"K 1 -5\"; allowed for K 1: at least 0"}},
    {"lower_case_task_letters", [](const CaseDir& d) { test::writeFixtureChannel(d, "uwm"); }, -1,
     {"Error for F 2 in control: task letters are capitals, 'u' is not one\n"
      "Line 8 of control: \"F 2 uwm\"; allowed for F 2: the task letters ACDEFGHIKLMNORSUVWXY, in capitals"}},
    {"groups_without_faces",
     [](const CaseDir& d) {
       d.write("control", replaced(test::fixtureChannelControl("UWM"), "F 314 1 1\n", ""));
       d.write("unstruc", channelGrid());
       d.write("result", earlierResult());
     },
     -1,
     {"Error for F 237 in control: discharge group 1 is given 0.5 m3/s but has no faces in the grid,\n",
      "allowed for F 237: the groups with faces (none)\n"}},
    // A blocked box over the inflow section takes its faces: the refusal names the box.
    {"group_section_under_a_blocked_box",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "G 13 0 2 4 2 6 2 4\n"); }, -1,
     {"Error for F 237 in control: discharge group 1 is given 0.5 m3/s but has no faces in the grid,\n",
      "G 13 blocks 1 box of columns (box 1: i = 2 to 4, j = 2 to 6), where no cells are built: a box over a "
      "group's section leaves the group no faces\n"}},
    // Block mode reads the block's own grid file: the plain one is named.
    {"block_mode_over_a_plain_grid",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "F 308 1\n"); }, -3,
     {"Error: can not open 'unstruc.mpi1' file (No such file or directory)\n",
      "F 308 (block mode) makes process 1 read the grid of its block 1 from 'unstruc.mpi1'; this folder holds "
      "'unstruc', a grid of one block: leave out F 308 to read it\n"}},
    {"grid_algorithm_without_cells", [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "F 64 77\n"); }, -1,
     {"Error for F 64 in control: F 64 77 names no grid algorithm, so the grid generator (letter U) would build no "
      "cells. Use one of 0 to 15, 30 to 33, 35 to 38 or 100 to 500"}},
    {"bed_change_in_continuity_under_a_fixed_surface",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "F 37 2\nF 271 1\n"); }, -1,
     {"Error for F 271 in control: F 271 1 adds the rate of the bed change to the continuity of the flow, and "
      "under the fixed surface of F 36 0 no water level takes it up"}},
    {"column_levels_under_the_kinematic_storage_of_a_transient_run",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "F 36 50\nF 33 1 5\nF 271 2\n"); }, -1,
     {"Error for F 271 in control: F 271 2 adds a level change of its own to each column's change, and in a "
      "transient run the kinematic levels of F 36 50 already move each column by the water it gains"}},
    {"w_from_continuity_closed_at_a_fixed_boundary",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "F 69 0 0 0 4 0 0 0\n"); }, -1,
     {"Error for F 69 in control: its fourth value 4 takes the vertical fluxes of each column from continuity "
      "closed at the bed, which the fixed surface of F 36 0 does not let move"}},
    {"w_from_continuity_under_a_fixed_surface",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "F 69 0 0 0 2 0 0 0\n"); }, -1,
     {"Error for F 69 in control: its fourth value 2 takes W from continuity in place of its momentum equation, "
      "and under the fixed surface of F 36 0 the three-dimensional flow does not converge with it"}},
    {"still_surface_in_a_transient_flow",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "F 33 1 20\nF 36 5\nK 2 0 0\n"); }, -1,
     {"Error for K 2 in control: its second value 0 keeps the water surface still, and in this transient run "
      "(time step 1 s, F 33) the surface method F 36 5 would then store none of the water"}},
    {"surface_flux_pass_under_levels_from_the_pressures",
     [](const CaseDir& d) { test::writeFixtureChannel(d, "UWM", "F 33 1 20\nF 36 2\nF 226 1\n"); }, -1,
     {"Error: F 226 = 1 under the free-surface method F 36 = 2 lets water through the water surface, while this "
      "method moves the levels by the top cells' pressures"}},
    {"b_range_starts_below_2", [](const CaseDir& d) { test::writeFixtureChannel(d, "UM", "B 1 1 5 2 4\n"); }, -1,
     {"Input error for B in control\nLine 9 of control: \"B 1 1 5 2 4\"; allowed for B: kind 0 to 19, 2 <= i "
      "first <= i last <= 13, 2 <= j first <= j last <= 6"}},
    {"b_range_negative", [](const CaseDir& d) { test::writeFixtureChannel(d, "UM", "B 1 -3 5 2 4\n"); }, -1,
     {"Input error for B in control\nLine 9 of control: \"B 1 -3 5 2 4\""}},
    {"b_range_beyond_the_grid", [](const CaseDir& d) { test::writeFixtureChannel(d, "UM", "B 1 2 14 2 4\n"); }, -1,
     {"Input error for B in control\nLine 9 of control: \"B 1 2 14 2 4\""}},
};

class InputRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(InputRefusals, EndWithTheirReasonAndKeepEveryFile) { test::expectRefusal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, InputRefusals, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A control file the process may not read: the log says so all the same.
// Root reads any file, so the engine runs as another user there.
TEST(InputRefusalsUnreadable, ControlThatCannotBeReadIsLogged) {
  CaseDir dir;
  test::writeFixtureChannel(dir, "UM");
  fs::permissions(dir.path() / "control", fs::perms::none);
  EngineRunOptions options = test::separateErrorsWithTimeout();
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as another user";
    fs::permissions(dir.path(), fs::perms::all);
    options.prefix = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  const auto run = runEngine(dir, 1, options);
  EXPECT_EQ(run.exitCode, -4) << run.output << run.errors;
  const std::string line = "Error, cannot open file 'control'\n(Permission denied)\n";
  EXPECT_TRUE(refusalHas(dir.read("rezizo.mpi1"), line)) << dir.read("rezizo.mpi1");
  EXPECT_TRUE(refusalHas(run.errors, line)) << run.errors;
  fs::permissions(dir.path() / "control", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(dir.read("control"), test::fixtureChannelControl("UM"));
}

// A side file that may be left out but is there and cannot be opened is
// refused, not passed over as not given: the inflow profile, the bed of a
// restart and the time series (a loop of links, which root cannot open
// either).
TEST(InputRefusalsUnreadable, OptionalSideFileThatCannotBeOpenedIsRefused) {
  const struct {
    const char* file;
    const char* letters;
    const char* extra;
  } cases[] = {{"inflow", "UM", ""}, {"bedres", "URM", ""}, {"timei", "UW", "F 33 10.0 5\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CaseDir dir;
    test::writeFixtureChannel(dir, c.letters, c.extra);
    dir.write("result", earlierResult());
    fs::create_symlink(c.file, dir.path() / c.file);
    const auto run = runEngine(dir, 1, test::separateErrorsWithTimeout());
    EXPECT_EQ(run.exitCode, -3) << run.output << run.errors;
    const std::string line = std::string("Error: the input file '") + c.file +
                             "' is there but cannot be opened (Too many levels of symbolic links): it is not read "
                             "and the run ends\n";
    EXPECT_TRUE(refusalHas(dir.read("rezizo.mpi1"), line)) << dir.read("rezizo.mpi1");
    EXPECT_TRUE(refusalHas(run.errors, line)) << run.errors;
    EXPECT_EQ(dir.read("result"), earlierResult());
  }
}

// The engine started in `dir` without waiting for it; its standard output
// and error go to files of the test.
pid_t startEngine(const CaseDir& dir, const std::string& out, const std::string& err, bool ignoreHangUp = false) {
  // SIGHUP as nohup starts a program, or as a shell does. This test
  // program's own SIGHUP handler, which an MPI library installs, must not
  // take a signal that comes before the exec: the signal is held over the
  // fork until the child has set it.
  sigset_t hangUp, before;
  sigemptyset(&hangUp);
  sigaddset(&hangUp, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &hangUp, &before);
  const pid_t pid = fork();
  if (pid != 0) pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (pid == 0) {
    signal(SIGHUP, ignoreHangUp ? SIG_IGN : SIG_DFL);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
    execl(QUELM_ENGINE_PATH, QUELM_ENGINE_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool temporaryOfProcess(const CaseDir& dir, pid_t pid) {
  const std::string suffix = ".tmp" + std::to_string(pid);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  }
  return false;
}

// SIGTERM, SIGINT and SIGHUP in the middle of a run that writes its grid and
// result files over and over (F 20): the run ends at once with -30, says
// why in the log, on the standard error and output, removes the temporary
// file it was writing and keeps the file it was to replace whole. A
// temporary file that a process stopped before left is removed by the next
// run, which names it in its log.
TEST(StopSignals, EndTheRunCleanly) {
  CaseDir dir;
  const std::string result = earlierResult();
  const fs::path out = dir.path() / "engine.out", err = dir.path() / "engine.err";
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"},
                                     std::pair{SIGHUP, "SIGHUP"}}) {
    test::writeFixtureChannel(dir, "UHM", "F 20 1000000\n");
    dir.write("result", result);
    const pid_t pid = startEngine(dir, out.string(), err.string());
    ASSERT_GT(pid, 0);
    // The signal comes while a temporary file is open, when the test sees
    // one in time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!temporaryOfProcess(dir, pid) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(static_cast<signed char>(WEXITSTATUS(status)), -30) << name;
    const std::string line = std::string("The run was stopped by the signal ") + name +
                             ": the temporary files being written were removed and the files they were to replace "
                             "are kept\n";
    EXPECT_TRUE(refusalHas(dir.read("rezizo.mpi1"), line)) << name;
    EXPECT_TRUE(refusalHas(readFile(err), line)) << name;
    EXPECT_TRUE(refusalHas(readFile(out), std::string("ended with status -30: stopped by a signal (") + name + ")\n"))
        << readFile(out);
    EXPECT_FALSE(!test::noTemporaryFiles(dir)) << name;
    // Each write of the run gives the same result as the earlier run.
    EXPECT_EQ(dir.read("result"), result) << name;
    fs::remove(out);
    fs::remove(err);
  }

  // A numbered result (P 10) that a signal stops while it is written is
  // absent, never cut: each one there is a whole result, of as many lines
  // as the first. (Each iteration of the flow is a moment of its own.)
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
    CaseDir numbered;
    test::writeFixtureChannel(numbered, "UWM", "F 20 1000000\nK 1 1000000\nP 10 1\n");
    const pid_t pid = startEngine(numbered, out.string(), err.string());
    ASSERT_GT(pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(numbered.exists("result.0003") && temporaryOfProcess(numbered, pid)) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(static_cast<signed char>(WEXITSTATUS(status)), -30) << name;
    EXPECT_TRUE(test::noTemporaryFiles(numbered)) << name;
    int files = 0;
    const auto lines = [&numbered](const std::string& file) {
      const std::string text = numbered.read(file);
      return std::count(text.begin(), text.end(), '\n');
    };
    const auto whole = lines("result.0000");
    EXPECT_GT(whole, 100) << name;
    for (const auto& entry : fs::directory_iterator(numbered.path())) {
      const std::string file = entry.path().filename().string();
      if (file.rfind("result.", 0) != 0) continue;
      ++files;
      EXPECT_EQ(lines(file), whole) << name << ": " << file;
    }
    EXPECT_GE(files, 4) << name;
  }
  fs::remove(out);
  fs::remove(err);

  // A temporary file of a process that no longer runs.
  pid_t gone = 0;
  for (pid_t p = 4000000; p > 300000 && gone == 0; p -= 7919)
    if (kill(p, 0) != 0 && errno == ESRCH) gone = p;
  ASSERT_NE(gone, 0);
  const std::string stray = "result.tmp" + std::to_string(gone);
  dir.write(stray, "half a result");
  test::writeFixtureChannel(dir, "U");
  ASSERT_EQ(runEngine(dir).exitCode, 1);
  EXPECT_FALSE(dir.exists(stray));
  EXPECT_TRUE(refusalHas(dir.read("rezizo.mpi1"), "Removed the temporary file '" + stray + "' left by process " +
                                               std::to_string(gone) + ", which no longer runs"));
}

// Whether the engine `pid` has started itself again with its wait policy
// (the first thing it does, with the stop signals held).
bool restartedWithWaitPolicy(pid_t pid) {
  const std::string environ = readFile("/proc/" + std::to_string(pid) + "/environ");
  return environ.find(std::string("OMP_WAIT_POLICY=passive") + '\0') != std::string::npos;
}

// A stop signal in the first instant of a run, while MPI starts, ends it as
// one later does: -30, its line on the standard output and error. (The
// handlers used to come after MPI's start, and such a signal killed the
// process without a word.) The signal comes at moments spread over the
// start, from the moment the process has started itself again.
TEST(StopSignals, InTheFirstInstantEndTheRunWithItsLine) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr) GTEST_SKIP() << "the test's own OMP_WAIT_POLICY is set";
  const fs::path log = fs::temp_directory_path() / ("quelm-first-instant-" + std::to_string(getpid()));
  const std::string out = log.string() + ".out", err = log.string() + ".err";
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"},
                                     std::pair{SIGHUP, "SIGHUP"}})
    for (const int delayMs : {0, 2, 10, 40, 120}) {
      SCOPED_TRACE(std::string(name) + " after " + std::to_string(delayMs) + " ms");
      CaseDir dir;
      test::writeFixtureChannel(dir, "UHM", "F 20 1000000\n");
      const pid_t pid = startEngine(dir, out, err);
      ASSERT_GT(pid, 0);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!restartedWithWaitPolicy(pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      kill(pid, signal);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      EXPECT_EQ(static_cast<signed char>(WEXITSTATUS(status)), -30);
      EXPECT_TRUE(refusalHas(readFile(out), std::string("ended with status -30: stopped by a signal (") + name + ")\n"))
          << readFile(out);
      EXPECT_TRUE(refusalHas(readFile(err), std::string("The run was stopped by the signal ") + name)) << readFile(err);
    }
  fs::remove(out);
  fs::remove(err);
}

// A run started with SIGHUP ignored (nohup) keeps running through a SIGHUP
// at any moment of its start and later, and a SIGTERM still ends it with
// -30 (a library's constructor gave SIGHUP a handler before main, and the
// run's own handler then ended it -30). Without nohup, a SIGHUP from the
// moment the process exists is never swallowed: the run ends by it, never
// with "finished ok" (one at about 8 ms went to that library's handler).
TEST(StopSignals, IgnoredAtStartStayIgnoredAndNoneIsSwallowed) {
  const fs::path log = fs::temp_directory_path() / ("quelm-nohup-" + std::to_string(getpid()));
  const std::string out = log.string() + ".out", err = log.string() + ".err";
  for (const int delayMs : {0, 5, 15, 60}) {
    SCOPED_TRACE("SIGHUP after " + std::to_string(delayMs) + " ms");
    CaseDir dir;
    test::writeFixtureChannel(dir, "UHM", "F 20 1000000\n");
    const pid_t pid = startEngine(dir, out, err, true);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the run ended on SIGHUP: " << readFile(out);
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(static_cast<signed char>(WEXITSTATUS(status)), -30);
    EXPECT_TRUE(refusalHas(readFile(out), "ended with status -30: stopped by a signal (SIGTERM)\n")) << readFile(out);
  }
  for (int delayUs = 0; delayUs <= 20000; delayUs += 2500) {
    SCOPED_TRACE("SIGHUP after " + std::to_string(delayUs) + " us");
    CaseDir dir;
    test::writeFixtureChannel(dir, "UHM", "F 20 1000000\n");
    const pid_t pid = startEngine(dir, out, err);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    kill(pid, SIGHUP);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (kill(pid, 0) == 0) {
      ADD_FAILURE() << "the SIGHUP was swallowed: the run goes on";
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      continue;
    }
    const bool byHandler = WIFEXITED(status) && static_cast<signed char>(WEXITSTATUS(status)) == -30;
    const bool bySystem = WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP;
    EXPECT_TRUE(byHandler || bySystem) << "status " << status << ": " << readFile(out);
  }
  fs::remove(out);
  fs::remove(err);
}

}  // namespace
}  // namespace quelm

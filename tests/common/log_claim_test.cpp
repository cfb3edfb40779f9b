// One run per folder: a second run started where a run goes on ends at once
// with -1, its reason on the standard error alone, and writes nothing, even
// when the first run's log was renamed or linked meanwhile; a process that
// the lock's holder started itself belongs to the holder's run and goes on.
#include "common/log_claim.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::runEngine;

bool claimHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// engined2 started in `dir` as a child of the test, its output discarded.
pid_t startEngineChild(const CaseDir& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(QUELM_ENGINE_PATH, QUELM_ENGINE_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int waitForExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1000;
  return static_cast<signed char>(WEXITSTATUS(status));
}

// A run that holds `dir` (its task letters again and again, until it is
// stopped), once it has read its control file.
pid_t startHoldingRun(const CaseDir& dir) {
  test::writeFixtureChannel(dir, "UHM", "F 20 1000000\n");
  const pid_t pid = startEngineChild(dir);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pid > 0 && !claimHas(dir.read("rezizo.mpi1"), "In kread") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return pid;
}

const std::string Refusal = "Error: another run in this folder is writing the log 'rezizo.mpi1'";

struct LogChange {
  const char* name;
  const char* command;  // run in the folder while the first run goes on
};

class OneRunPerFolder : public ::testing::TestWithParam<LogChange> {};

TEST_P(OneRunPerFolder, ASecondRunEndsBeforeItWritesAFile) {
  CaseDir dir;
  const pid_t first = startHoldingRun(dir);
  ASSERT_GT(first, 0);
  const std::string change = std::string("cd '") + dir.path().string() + "' && " + GetParam().command;
  ASSERT_EQ(std::system(change.c_str()), 0) << change;

  const auto second = runEngine(dir, 1, test::separateErrorsWithTimeout());
  const std::string firstLog = dir.read("rezizo.mpi1");
  kill(first, SIGTERM);
  waitForExit(first);

  EXPECT_EQ(second.exitCode, -1) << second.output << second.errors;
  EXPECT_TRUE(claimHas(second.errors, Refusal)) << second.errors;
  EXPECT_FALSE(claimHas(firstLog, Refusal)) << firstLog;
  EXPECT_EQ(firstLog.find("In kread"), firstLog.rfind("In kread")) << "the second run wrote into the first run's log";

  test::writeFixtureChannel(dir, "UM");
  EXPECT_EQ(runEngine(dir).exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(Logs, OneRunPerFolder,
                         ::testing::Values(LogChange{"log_kept", "true"},
                                           LogChange{"log_renamed", "mv rezizo.mpi1 old.log"},
                                           LogChange{"log_linked", "ln rezizo.mpi1 backup.log"},
                                           LogChange{"log_removed", "rm rezizo.mpi1"}),
                         [](const ::testing::TestParamInfo<LogChange>& info) { return std::string(info.param.name); });

// The test process holds the lock of a folder as a run would: the engine it
// starts itself there runs; one started by another process (a shell that
// the test started) is another run's and is refused.
TEST(FolderLock, AProcessStartedByTheHolderBelongsToItsRun) {
  CaseDir dir;
  test::writeFixtureChannel(dir, "UM");
  {
    test::InDir in(dir);
    ASSERT_EQ(claimFolderForThisRun(0), 0);
  }
  const pid_t child = startEngineChild(dir);
  ASSERT_GT(child, 0);
  EXPECT_EQ(waitForExit(child), 1);
  EXPECT_TRUE(claimHas(dir.read("rezizo.mpi1"), "In kread"));

  test::EngineRunOptions options = test::separateErrorsWithTimeout();
  options.prefix = "bash -c '\"$0\"; exit $?'";
  const auto grandchild = runEngine(dir, 1, options);
  EXPECT_EQ(grandchild.exitCode, -1) << grandchild.errors;
  EXPECT_TRUE(claimHas(grandchild.errors, Refusal)) << grandchild.errors;
}

// A lock file that is not a file (a directory at its name) lets no run in:
// the run ends -3 naming it and why.
TEST(FolderLock, ALockThatCannotBeMadeEndsTheRun) {
  CaseDir dir;
  test::writeFixtureChannel(dir, "UM");
  std::filesystem::create_directory(dir.path() / FolderLockName);
  const auto run = runEngine(dir, 1, test::separateErrorsWithTimeout());
  EXPECT_EQ(run.exitCode, -3);
  EXPECT_TRUE(claimHas(run.errors, "Error: cannot make the lock file 'rezizo.lock' of this folder (Is a directory)"))
      << run.errors;
  // Without the lock the run cannot tell whether the folder is another
  // run's: it writes no file there, its log included.
  EXPECT_FALSE(dir.exists("rezizo.mpi1"));
}

std::set<std::string> folderNames(const CaseDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.insert(entry.path().filename());
  return names;
}

// Ends `pid` with SIGTERM `delay` after it was started, and gives how it
// ended: its status, or -1000 - the signal that killed it.
int stopAfter(pid_t pid, std::chrono::steady_clock::time_point started, std::chrono::microseconds delay) {
  std::this_thread::sleep_until(started + delay);
  kill(pid, SIGTERM);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -2000;
  return WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000 - WTERMSIG(status);
}

// A stop signal at any moment of a run's start: a second run writes nothing
// into the folder that another run holds (the stop line used to reach the
// holder's log), and a run alone leaves no log without the lock beside it.
// The moments are spread over the time a refused second run takes.
TEST(FolderLock, AStopDuringTheStartWritesNoFileOfAnotherRun) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "dozens of starts: the optimised build runs this case";
#endif
  CaseDir dir;
  const pid_t first = startHoldingRun(dir);
  ASSERT_GT(first, 0);
  kill(first, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string firstLog = dir.read("rezizo.mpi1");
  const std::set<std::string> names = folderNames(dir);

  auto started = std::chrono::steady_clock::now();
  const pid_t timed = startEngineChild(dir);
  ASSERT_EQ(waitForExit(timed), -1);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  constexpr int Starts = 40;
  int stoppedByHandler = 0;
  for (int n = 0; n < Starts; ++n) {
    started = std::chrono::steady_clock::now();
    const pid_t second = startEngineChild(dir);
    ASSERT_GT(second, 0);
    const int ended = stopAfter(second, started, span * n / Starts);
    EXPECT_TRUE(ended == -1 || ended == -30 || ended == -1000 - SIGTERM) << ended;
    stoppedByHandler += ended == -30;
    EXPECT_EQ(dir.read("rezizo.mpi1"), firstLog) << "start " << n;
    EXPECT_EQ(folderNames(dir), names) << "start " << n;
  }
  kill(first, SIGCONT);
  kill(first, SIGTERM);
  waitForExit(first);
  RecordProperty("stopped_by_the_handler", stoppedByHandler);

  for (int n = 0; n < Starts / 2; ++n) {
    CaseDir alone;
    test::writeFixtureChannel(alone, "UHM", "F 20 1000000\n");
    started = std::chrono::steady_clock::now();
    const int ended = stopAfter(startEngineChild(alone), started, span * n / (Starts / 2));
    EXPECT_TRUE(ended == -30 || ended == -1000 - SIGTERM) << ended;
    EXPECT_TRUE(!alone.exists("rezizo.mpi1") || alone.exists(FolderLockName)) << "start " << n;
  }
}

// A chain started in a folder that a single run holds: its first process
// finds its byte held, and no process of the chain writes a file, though the
// others find their own bytes free; the logs of an earlier chain stay whole.
TEST(FolderLock, AChainInAHeldFolderWritesNoFile) {
  CaseDir dir;
  const pid_t first = startHoldingRun(dir);
  ASSERT_GT(first, 0);
  dir.write("rezizo.mpi2", "the log of process 2 of an earlier chain\n");

  const auto chain = runEngine(dir, 3, test::separateErrorsWithTimeout());
  const std::string firstLog = dir.read("rezizo.mpi1");
  kill(first, SIGTERM);
  waitForExit(first);

  EXPECT_EQ(chain.exitCode, -1) << chain.output << chain.errors;
  EXPECT_TRUE(claimHas(chain.errors, Refusal)) << chain.errors;
  EXPECT_TRUE(claimHas(chain.errors, "Error: process 1 of this chain found the folder held by another run: this "
                                     "process ends without writing a file in the folder"))
      << chain.errors;
  EXPECT_EQ(dir.read("rezizo.mpi2"), "the log of process 2 of an earlier chain\n");
  EXPECT_FALSE(dir.exists("rezizo.mpi3"));
  EXPECT_FALSE(claimHas(firstLog, Refusal)) << firstLog;
}

}  // namespace
}  // namespace quelm

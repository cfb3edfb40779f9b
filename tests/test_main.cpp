#include <gtest/gtest.h>
#include <mpi.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "coupling/coupling.h"
#include "support/run_case.h"

namespace {

// A whole test suite runs in one process (tests/suite_tests.cmake). A case
// that ended the process with exit() would leave the suite's later cases
// unrun and could still end with status 0: the process then fails, naming
// the case. Death-test children and forked children end their own way.
std::string currentCase;
bool allCasesDone = false;
pid_t mainProcess = 0;

class CaseTracker : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    currentCase = std::string(info.test_suite_name()) + "." + info.name();
  }
};

void failIfEndedInsideACase() {
  if (allCasesDone || getpid() != mainProcess) return;
  std::fprintf(stderr, "The test process ended inside %s, before the cases after it ran\n",
               currentCase.empty() ? "the start" : currentCase.c_str());
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests re-run the test binary, which starts MPI again on its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
    mainProcess = getpid();
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseTracker);
    std::atexit(failIfEndedInsideACase);
  }
  MPI_Init(&argc, &argv);
  quelm::connectFlowToSubsystems();
  // The logs and files that tests write into the working directory go to a
  // scratch directory, shared with the death tests' children, not into the
  // directory the tests were started from.
  const auto started = std::filesystem::current_path();
  int result;
  {
    const quelm::test::CaseDir scratch("working-directory");
    std::filesystem::current_path(scratch.path());
    result = RUN_ALL_TESTS();
    std::filesystem::current_path(started);
  }
  allCasesDone = true;
  MPI_Finalize();
  return result;
}

#include <gtest/gtest.h>
#include <mpi.h>

#include <filesystem>

#include "coupling/coupling.h"
#include "support/run_case.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests re-run the test binary, which starts MPI again on its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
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
  MPI_Finalize();
  return result;
}

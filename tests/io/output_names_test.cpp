// The table of the names written by replacement (io/output_files.cpp) holds
// every name the writers give their files: the start-up sweep removes a
// temporary left by a stopped run only for a name in it. Runs that ask for
// every result-time file, under plain and numbered names, leave no file of
// theirs outside the table but the ones written in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/replace_file.h"
#include "support/run_case.h"

namespace quelm {
namespace {

// The case's inputs, and the files written in place (appended or started
// anew) rather than by replacement.
const std::set<std::string> NotReplaced = {"control", "unstruc", "rezizo.lock", "rezizo.mpi1", "rezizo.spe"};

TEST(ReplacedOutputNames, HoldEveryNameTheWritersGive) {
  for (const std::string numbering : {"", "P 10 1\n"}) {
    test::CaseDir dir;
    test::writeFixtureChannel(dir, "UHM", "F 329 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n" + numbering);
    ASSERT_EQ(test::runEngine(dir).exitCode, 1) << numbering;
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (NotReplaced.count(name)) continue;
      ++written;
      EXPECT_TRUE(isReplacedOutputName(name.c_str())) << name << " is not in the table";
    }
    EXPECT_GE(written, 10) << numbering;
  }
  for (const char* other : {"notes", "result.txt", "control", "rezizo.mpi1", "result.0002.tmp17"})
    EXPECT_FALSE(isReplacedOutputName(other)) << other;
}

}  // namespace
}  // namespace quelm

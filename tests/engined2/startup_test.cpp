/*
 * Runs the engine in fresh case directories and checks how a run starts and ends: its exit code,
 * standard output and log files. Each test writes its input files first, then calls runEngine,
 * then reads back what the run left in the directory. An exit code of 1 marks a normal finish
 * here, 0 a stop by letter, and negative codes a refused or unreadable input.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::runEngine;

std::string hostName() {
  // Zero-filled, with the last byte kept from gethostname, so a name cut to fit still ends in a
  // null.
  char name[256] = {0};
  gethostname(name, sizeof name - 1);
  return name;
}

TEST(Startup, EmptyDirectoryRunsWithDefaults) {
  CaseDir dir;
  auto run = runEngine(dir);
  EXPECT_EQ(run.exitCode, 1);
  // The created control file and the want of task letters are said on the
  // standard output: the run computed nothing.
  EXPECT_EQ(run.output,
            "No file 'control' in the working directory: one was created holding \"no values given\", so the run "
            "uses every default\n" +
                hostName() +
                ": process 1 of 1: No task letters in F 2: nothing was computed (F 2 UWM, for example, reads the grid, "
                "computes the water flow and writes the results)\n" +
                hostName() + ": process 1 of 1 finished ok\n");
  EXPECT_EQ(dir.read("control"), "no values given\n");
  // rfind from position 0 matches only at the start, so the log must open with this text.
  EXPECT_EQ(dir.read("rezizo.mpi1").rfind("QUELM 2 2012 output file. MPI block no. 1\nIn kread \n\n", 0), 0u);
}

TEST(Startup, ExistingLogIsReplaced) {
  CaseDir dir;
  dir.write("rezizo.mpi1", "old run\n");
  runEngine(dir);
  EXPECT_EQ(dir.read("rezizo.mpi1").find("old run"), std::string::npos);
}

TEST(Startup, StopLetterEndsWithZeroAndRunsNothingAfterIt) {
  CaseDir dir;
  // Y logs the grid generation, X stops the run, and M would write the result file, so its absence
  // shows that M never ran.
  dir.write("control", "F 2 YXM\n");
  auto run = runEngine(dir);
  EXPECT_EQ(run.exitCode, 0);
  std::string log = dir.read("rezizo.mpi1");
  EXPECT_NE(log.find("Generating grid with F 64 0 algorithm\n"), std::string::npos);
  EXPECT_FALSE(dir.exists("result"));
}

TEST(Startup, RefusedDataSetEndsWithItsCode) {
  CaseDir dir;
  dir.write("control", "F 2 M\nP 0\n");
  auto run = runEngine(dir);
  EXPECT_EQ(run.exitCode, -1);
  std::string log = dir.read("rezizo.mpi1");
  EXPECT_NE(log.find("Error in rezizo file: data set P 0 does not exist\n\n"), std::string::npos);
  EXPECT_FALSE(dir.exists("result"));
}

TEST(Startup, UnreadableControlFileIsReported) {
  // Root reads a file whatever its mode, so the run would not fail.
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  CaseDir dir;
  dir.write("control", "F 2 M\n");
  chmod((dir.path() / "control").c_str(), 0);
  auto run = runEngine(dir);
  EXPECT_EQ(run.exitCode, -4);
}

TEST(Startup, EveryProcessWritesItsOwnLog) {
  CaseDir dir;
  auto run = runEngine(dir, 3);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // Logs are numbered from 1, as are the processes in the output.
  for (int p = 1; p <= 3; ++p) {
    std::string log = dir.read("rezizo.mpi" + std::to_string(p));
    EXPECT_EQ(log.rfind("QUELM 2 2012 output file. MPI block no. " + std::to_string(p) + "\n", 0), 0u);
    EXPECT_NE(run.output.find(": process " + std::to_string(p) + " of 3 finished ok\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace quelm

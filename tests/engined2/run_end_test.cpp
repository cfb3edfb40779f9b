// How a run ends when the machine fails it: a full disk, a directory that
// cannot be written, a diverging flow (in one process and in one block of a
// chain), a grid without cells, a grid block outside the grid sizes. Every
// end that is not a normal one gives a negative status, its reason in the
// log and on the standard error, and one line on the standard output that
// says how the process ended, written at its end.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/grid_file.h"
#include "support/run_case.h"
#include "support/text_lines.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::runEngine;
using test::EngineRunOptions;
using test::noTemporaryFiles;
using test::writeFixtureChannel;

const EngineRunOptions Separate = test::separateErrorsWithTimeout();
namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }


// A disk of a few pages: a tmpfs mounted over a case directory. Mounting
// needs root; elsewhere mounted() is false and the test is skipped.
class SmallDisk {
 public:
  explicit SmallDisk(long bytes) {
    const std::string size = "size=" + std::to_string(bytes);
    mounted_ = mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, size.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool makeReadOnly() const {
    return mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  const CaseDir& dir() const { return dir_; }

 private:
  CaseDir dir_;
  bool mounted_ = false;
};

constexpr long Page = 4096;
long pages(std::size_t bytes) { return (static_cast<long>(bytes) + Page - 1) / Page * Page; }

// The normal end: the line scripts look for, once, after the work.
TEST(RunEnd, NormalRunAndStopLetterSayHowTheyEnded) {
  CaseDir dir;
  writeFixtureChannel(dir, "UM");
  auto run = runEngine(dir, 1, Separate);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(has(run.output, ": process 1 of 1 finished ok\n")) << run.output;
  EXPECT_EQ(run.errors, "");
  writeFixtureChannel(dir, "UX");
  run = runEngine(dir, 1, Separate);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(has(run.output, ": process 1 of 1 ended with status 0: stopped by the letter X\n")) << run.output;
}

// Letter H on a disk that fills up while the grid is written: the grid the
// run read stays whole, and the run ends with -3 and says why.
TEST(RunEnd, FullDiskDuringLetterHKeepsTheGrid) {
  const std::string grid = test::readSourceFile("tests/fixtures/channel/unstruc");
  const std::string control = test::fixtureChannelControl("UH");
  SmallDisk disk(pages(control.size()) + pages(grid.size()) + 3 * Page);
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  writeFixtureChannel(disk.dir(), "UH");
  const auto run = runEngine(disk.dir(), 1, Separate);
  EXPECT_EQ(run.exitCode, -3);
  EXPECT_EQ(disk.dir().read("unstruc"), grid);
  EXPECT_TRUE(noTemporaryFiles(disk.dir()));
  const std::string line = "Error: could not write the 'unstruc' file (No space left on device); the previous file is kept\n";
  EXPECT_TRUE(has(disk.dir().read("rezizo.mpi1"), line));
  EXPECT_TRUE(has(run.errors, line)) << run.errors;
  EXPECT_TRUE(has(run.output, "ended with status -3: a file could not be opened, read or written")) << run.output;
  EXPECT_FALSE(has(run.output, "finished ok"));
}

// The result of a restarted run on a disk without room for a second copy:
// the restart file stays as it was.
TEST(RunEnd, FullDiskDuringTheResultWriteKeepsTheRestartFile) {
  CaseDir first;
  writeFixtureChannel(first, "UM");
  ASSERT_EQ(runEngine(first).exitCode, 1);
  const std::string result = first.read("result");
  const std::string grid = first.read("unstruc");
  const std::string control = test::fixtureChannelControl("URM");
  SmallDisk disk(pages(control.size()) + pages(grid.size()) + pages(result.size()) + 3 * Page);
  if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  disk.dir().write("control", control);
  disk.dir().write("unstruc", grid);
  disk.dir().write("result", result);
  const auto run = runEngine(disk.dir(), 1, Separate);
  EXPECT_EQ(run.exitCode, -3);
  EXPECT_EQ(disk.dir().read("result"), result);
  EXPECT_TRUE(noTemporaryFiles(disk.dir()));
  EXPECT_TRUE(has(run.errors, "could not write the 'result' file (No space left on device)")) << run.errors;
  EXPECT_TRUE(has(disk.dir().read("rezizo.mpi1"), "could not write the 'result' file"));
}

// Nothing can be logged: a disk full before the start, a directory that
// cannot be written. The reason goes to the standard error.
TEST(RunEnd, LogThatCannotBeWrittenEndsWithItsReasonOnStandardError) {
  const std::string control = test::fixtureChannelControl("UM");
  {
    SmallDisk full(pages(control.size()));
    if (!full.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
    full.dir().write("control", control);
    const auto run = runEngine(full.dir(), 1, Separate);
    EXPECT_EQ(run.exitCode, -3);
    EXPECT_TRUE(has(run.errors, "cannot write the process log 'rezizo.mpi1' (No space left on device)")) << run.errors;
    EXPECT_TRUE(has(run.output, "ended with status -3")) << run.output;
  }
  SmallDisk readOnly(64 * Page);
  readOnly.dir().write("control", control);
  ASSERT_TRUE(readOnly.makeReadOnly());
  const auto run = runEngine(readOnly.dir(), 1, Separate);
  EXPECT_EQ(run.exitCode, -3);
  EXPECT_TRUE(has(run.errors, "cannot create the process log 'rezizo.mpi1' (Read-only file system)")) << run.errors;
  EXPECT_TRUE(has(run.output, "ended with status -3")) << run.output;
}

// A diverging restart: the diverged flow field and bed go to files of their
// own, named in the log; the restart files the run started from are kept.
TEST(RunEnd, DivergedRunKeepsTheRestartFile) {
  CaseDir dir;
  writeFixtureChannel(dir, "UM", "F 329 1 1\n");
  ASSERT_EQ(runEngine(dir).exitCode, 1);
  const std::string result = dir.read("result");
  const std::string bed = dir.read("bedres.t");
  ASSERT_TRUE(has(bed, "iter = 0\n"));
  // A divergence limit below any residual diverges at the first iteration.
  writeFixtureChannel(dir, "URWM", "F 301 1e-12\nF 329 1 1\n");
  const auto run = runEngine(dir, 1, Separate);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_EQ(dir.read("result"), result);
  EXPECT_EQ(dir.read("bedres.t"), bed);
  const std::string log = dir.read("rezizo.mpi1");
  EXPECT_TRUE(has(log, "Solution diverged after 1 inner and 1 outer iterations\n"));
  EXPECT_TRUE(has(log, "The flow field of the diverged solution is in the file 'result.diverged'; the restart file is "
                       "kept\n"));
  EXPECT_TRUE(has(log, "The bed of the diverged solution is in the file 'bedres.diverged'; the bed restart file is "
                       "kept\n"));
  EXPECT_TRUE(has(dir.read("result.diverged"), "Results, iter = 1\n"));
  EXPECT_TRUE(has(dir.read("bedres.diverged"), "iter = 1\n"));
  EXPECT_TRUE(has(run.errors, "The run ends after the error report of the flow solution\n")) << run.errors;
}

// Two blocks in MPI block mode (the channel twice, the second starting at
// the last column of the first); block 2 restarts from a field far from any
// solution and diverges while block 1 goes on. The whole chain ends, with
// block 2's status, in seconds.
TEST(RunEnd, DivergenceInOneBlockEndsTheChain) {
  CaseDir cold;
  writeFixtureChannel(cold, "UM");
  ASSERT_EQ(runEngine(cold).exitCode, 1);
  std::string wild;
  for (const std::string& line : test::textLines(cold.read("result"))) {
    // Block 2's grid stands 18 m on: its file is one without the mark of
    // the grid it was written for, read with a warning.
    if (line.rfind("restart mark", 0) == 0) continue;
    if (line.rfind("C ", 0) != 0) {
      wild += line + "\n";
      continue;
    }
    int c = 0;
    std::sscanf(line.c_str(), "C %d", &c);
    wild += "C " + std::to_string(c) + " 1.0e+03 0 0 0 0 0\n";
  }
  CaseDir dir;
  dir.write("control", test::fixtureChannelControl("URWM", "F 308 1\nK 1 30\nF 329 1 1\n"));
  const std::string bed = "the bed restart file of block 2\n";
  dir.write("bedres.mpi2.t", bed);
  dir.write("unstruc.mpi1", cold.read("unstruc"));
  dir.write("unstruc.mpi2", test::movedAlongX(cold.read("unstruc"), 18.0));
  dir.write("result.mpi1", cold.read("result"));
  dir.write("result.mpi2", wild);
  const auto run = runEngine(dir, 2, Separate);
  EXPECT_EQ(run.exitCode, -1) << run.output << run.errors;
  EXPECT_LT(run.seconds, 60);
  EXPECT_TRUE(has(dir.read("rezizo.mpi2"), "Solution diverged"));
  EXPECT_EQ(dir.read("result.mpi2"), wild);
  EXPECT_EQ(dir.read("bedres.mpi2.t"), bed);
  EXPECT_TRUE(dir.exists("bedres.mpi2.diverged"));
}

// A grid without cells computes nothing and writes no empty result. A dry
// depth deeper than the water (F 86 sets F 94's to a quarter of it) leaves
// every column dry; the stop names the thresholds in force.
TEST(RunEnd, GridWithoutCellsIsRefused) {
  CaseDir dir;
  writeFixtureChannel(dir, "UM");
  ASSERT_EQ(runEngine(dir).exitCode, 1);
  const std::string result = dir.read("result");
  for (const std::string letters : {"UYWM", "UYM", "UYSM"}) {
    std::string control = test::fixtureChannelControl(letters);
    control.replace(control.find("F 64 2\n"), 7, "F 64 2\nF 86 10\n");
    dir.write("control", control);
    const auto run = runEngine(dir, 1, Separate);
    EXPECT_EQ(run.exitCode, -1) << letters;
    if (letters != "UYM") {
      EXPECT_TRUE(has(run.errors, "A column shallower than the dry depth has no cells: in force F 94 2.5 m (dry) and "
                                  "10 m (one cell), F 86 10 m, with the grid algorithm F 64 2\n"))
          << letters << run.errors;
    }
    EXPECT_TRUE(has(run.errors, "Error: the grid has no cells")) << letters << run.errors;
    EXPECT_EQ(dir.read("result"), result) << letters;
  }
}

// A grid block beyond the G 1 sizes was refused with its reason in a status
// text that nothing shows.
TEST(RunEnd, GridBlockBeyondTheGridSizesSaysWhy) {
  CaseDir dir;
  std::string control = test::fixtureChannelControl("UWM");
  control.replace(control.find("G 1 13 6 6 1\n"), 13, "G 1 8 6 6 1\n");
  dir.write("control", control);
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  const auto run = runEngine(dir, 1, Separate);
  EXPECT_EQ(run.exitCode, -1);
  const std::string line = "Error on 1st integer, G 1 data set (grid reader result -55): the run ends\n";
  EXPECT_TRUE(has(dir.read("rezizo.mpi1"), line));
  EXPECT_TRUE(has(run.errors, line)) << run.errors;
  // The size the grid needs, which the channel runs with.
  const std::string sizes = "beyond the grid of G 1 (8 6 6 1); G 1 needs at least 12 6 for its first two values\n";
  EXPECT_TRUE(has(dir.read("rezizo.mpi1"), sizes)) << dir.read("rezizo.mpi1");
  EXPECT_TRUE(has(run.errors, sizes)) << run.errors;
  control.replace(control.find("G 1 8 6 6 1\n"), 11, "G 1 12 6 6 1");
  dir.write("control", control);
  EXPECT_EQ(runEngine(dir, 1, Separate).exitCode, 1);
  EXPECT_TRUE(has(run.output, "ended with status -1")) << run.output;
}

// The refused combinations of letters and data sets end with their own
// status and their whole reason on standard error as well as in the log.
TEST(RunEnd, RefusedCombinationsSayWhyOnStandardError) {
  struct Case {
    const char* letters;
    const char* extra;
    int status;
    const char* reason;
  };
  const Case cases[] = {
      {"UWM", "N 0 1 0.5\n", -4, "must sum to 1 (within 1e-4); in force: N 0 1 0.5"},
      {"UWSM", "S 1 0.0002 0.025\nF 37 2\n", -5, "when computing only water flow (F 2 W)"},
      {"USM", "S 1 0.0002 0.025\nF 37 2\n", -7, "to include a time step in the control file"},
      {"USM", "S 1 0.0002 0.025\n", -9, "to specify a value on the F 37 data set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    CaseDir dir;
    writeFixtureChannel(dir, c.letters, c.extra);
    const auto run = runEngine(dir, 1, Separate);
    EXPECT_EQ(run.exitCode, c.status) << run.output << run.errors;
    EXPECT_TRUE(has(run.errors, c.reason)) << run.errors;
    EXPECT_TRUE(has(dir.read("rezizo.mpi1"), c.reason));
  }
}

}  // namespace
}  // namespace quelm

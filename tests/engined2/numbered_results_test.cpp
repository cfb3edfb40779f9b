// The numbered results of P 10: each moment of the computation is written
// once, under one number that the result and the bed file share, and in a
// chain every process gives the files of one moment the same number (the
// first free in all of them), so that a restart from result.mpi1.N and
// result.mpi2.N takes one moment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
namespace fs = std::filesystem;

// Writes a channel case with make-channel.py (its arguments, the folder
// among them).
void makeChannel(const std::string& arguments) {
  const std::string command = std::string("python3 '") + QUELM_SOURCE_DIR + "/scripts/make-channel.py' " + arguments +
                              " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The "Results, iter = n" line of a result file, or "" when it has none.
std::string iterationLine(const CaseDir& dir, const std::string& name) {
  const std::string text = dir.read(name);
  const std::size_t at = text.find("Results, iter = ");
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('\n', at) - at);
}

// The numbered files "<stem>.NNNN" of `dir`, by number.
std::map<int, std::string> numbered(const CaseDir& dir, const std::string& stem) {
  std::map<int, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.size() != stem.size() + 5 || name.compare(0, stem.size() + 1, stem + ".") != 0) continue;
    files[std::stoi(name.substr(stem.size() + 1))] = name;
  }
  return files;
}

// One process, P 10 100, converged at iteration 374: written after the
// iterations 99, 199 and 299 and once at the end, though both the
// convergence and letter M write the results there.
TEST(NumberedResults, EachMomentIsWrittenOnce) {
  CaseDir dir;
  makeChannel("'" + dir.path().string() + "' 20 4 1 20 4 5 2 'F 2 UWM' 'K 1 2000' 'P 10 100'");
  const auto run = test::runEngine(dir, 1, test::separateErrorsWithTimeout());
  ASSERT_EQ(run.exitCode, 1) << run.output << run.errors;
  const auto results = numbered(dir, "result");
  std::set<std::string> moments;
  for (const auto& [number, name] : results) {
    const std::string moment = iterationLine(dir, name);
    EXPECT_TRUE(moments.insert(moment).second) << name << " repeats " << moment;
    EXPECT_TRUE(dir.exists("bedres." + name.substr(7))) << "no bed file beside " << name;
  }
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(iterationLine(dir, "result.0000"), "Results, iter = 99");
  EXPECT_EQ(iterationLine(dir, "result.0002"), "Results, iter = 299");
  EXPECT_EQ(numbered(dir, "bedres").size(), 4u);
}

// A chain of two with numbered files of earlier runs in the folder, taken in
// one process only: each write takes the first number free in both.
TEST(NumberedResults, AChainGivesOneMomentOneNumber) {
  CaseDir dir, second;
  const std::string path = "'" + dir.path().string() + "'";
  makeChannel("--name=unstruc.mpi1 " + path +
                       " 12 3 1 6 3 4 0.5 'K 1 400 50000' 'K 4 1 1 1 200 1 1' 'F 308 1' 'F 2 UWM' 'P 10 40'");
  makeChannel("--name=unstruc.mpi2 --x0=10 '" + second.path().string() + "' 10 3 1 5 3 4 0.5");
  fs::copy_file(second.path() / "unstruc.mpi2", dir.path() / "unstruc.mpi2");
  dir.write("result.mpi1.0001", "an earlier result\n");
  dir.write("bedres.mpi2.0003", "an earlier bed\n");

  const auto run = test::runEngine(dir, 2, test::separateErrorsWithTimeout());
  ASSERT_EQ(run.exitCode, 1) << run.output << run.errors;
  const auto first = numbered(dir, "result.mpi1"), other = numbered(dir, "result.mpi2");
  const auto beds = numbered(dir, "bedres.mpi1"), otherBeds = numbered(dir, "bedres.mpi2");
  EXPECT_EQ(dir.read("result.mpi1.0001"), "an earlier result\n");
  EXPECT_EQ(dir.read("bedres.mpi2.0003"), "an earlier bed\n");
  EXPECT_GE(first.size(), 4u);
  for (int n : {1, 3}) {
    EXPECT_FALSE(other.count(n)) << "number " << n << " is taken in the other process";
    EXPECT_FALSE(n == 1 ? beds.count(n) : first.count(n)) << "number " << n;
  }
  for (const auto& [number, name] : first) {
    if (number == 1) continue;
    ASSERT_TRUE(other.count(number)) << "no result.mpi2 beside " << name;
    EXPECT_EQ(iterationLine(dir, other.at(number)), iterationLine(dir, name)) << name;
    EXPECT_TRUE(beds.count(number) && otherBeds.count(number)) << "no bed files beside " << name;
  }
}

}  // namespace
}  // namespace quelm

// Files that replace an existing one: the old file stays whole until the new
// one is written whole. A write failure is injected by a file size limit
// (the kernel then refuses the write, as on a full disk).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "common/replace_file.h"
#include "io/io.h"
#include "io/restart.h"
#include "io/result_box.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_values.h"

namespace quelm {
namespace {

namespace fs = std::filesystem;

// Writes beyond `bytes` fail with EFBIG for the life of the guard.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &kept_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = kept_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &kept_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit kept_{};
  void (*oldHandler_)(int) = nullptr;
};

bool onlyFile(const test::CaseDir& dir, const std::string& name) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().filename() != name && entry.path().filename() != "rezizo.mpi1") return false;
    ++files;
  }
  return files >= 1;
}

void writeText(std::FILE* f, std::size_t bytes) {
  for (std::size_t n = 0; n < bytes; ++n) std::fputc('a' + static_cast<int>(n % 26), f);
}

class ReplaceFile : public test::InCaseDir {};

TEST_F(ReplaceFile, NewContentAppearsWholeWithThePermissionsOfTheOldFile) {
  dir_.write("grid", "old\n");
  chmod((dir_.path() / "grid").c_str(), 0640);
  std::FILE* f = openReplacement("grid");
  ASSERT_NE(f, nullptr);
  std::fputs("new\n", f);
  EXPECT_EQ(dir_.read("grid"), "old\n") << "the old file stays until the new one is whole";
  EXPECT_TRUE(commitReplacement(f));
  EXPECT_EQ(dir_.read("grid"), "new\n");
  struct stat st;
  ASSERT_EQ(stat((dir_.path() / "grid").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(onlyFile(dir_, "grid"));
}

// The numbered files of one set share one number: the first that is free
// for all their families. Where every family starts free, each takes the
// number it would take alone, as a write outside a set does.
TEST_F(ReplaceFile, NumberedFilesOfOneSetShareTheFirstNumberFreeForAll) {
  const struct {
    const char* name;
    std::vector<std::string> present;
    std::vector<std::string> families;  // written in this order
    const char* number;
  } cases[] = {
      {"all free", {}, {"result.", "bedres."}, "0000"},
      {"equal runs", {"result.0000", "bedres.0000"}, {"result.", "bedres."}, "0001"},
      {"bed behind", {"result.0000", "result.0001", "result.0002", "bedres.0000", "bedres.0001"},
       {"result.", "bedres."}, "0003"},
      {"result behind", {"result.0000", "bedres.0000", "bedres.0001", "bedres.0002"}, {"result.", "bedres."}, "0003"},
      {"a gap in both", {"result.0000", "result.0002", "bedres.0000"}, {"result.", "bedres."}, "0001"},
      {"one family", {"interres.0000", "interres.0001"}, {"interres."}, "0002"},
  };
  for (const auto& c : cases) {
    test::CaseDir work;
    test::InDir in(work);
    for (const std::string& file : c.present) work.write(file, "earlier\n");
    beginNumberedSet();
    std::vector<std::array<char, 64>> names(c.families.size());
    for (std::size_t k = 0; k < c.families.size(); ++k) {
      std::FILE* f = openNumberedReplacement(names[k].data(), names[k].size(), c.families[k].c_str(), 4, "", 9998);
      ASSERT_NE(f, nullptr) << c.name;
      std::fputs("new\n", f);
      EXPECT_TRUE(commitReplacement(f)) << c.name;
      // Nothing appears before the set is placed.
      EXPECT_FALSE(fs::exists(c.families[k] + c.number)) << c.name;
    }
    ASSERT_TRUE(placeNumberedSet()) << c.name;
    for (std::size_t k = 0; k < c.families.size(); ++k) {
      const std::string expected = c.families[k] + c.number;
      EXPECT_EQ(work.read(expected), "new\n") << c.name << ": " << expected;
      placedNumberedName(names[k].data(), names[k].size());
      EXPECT_EQ(std::string(names[k].data()), expected) << c.name;
    }
    for (const std::string& file : c.present) EXPECT_EQ(work.read(file), "earlier\n") << c.name << ": " << file;
    EXPECT_TRUE(test::noTemporaryFiles(work)) << c.name;
  }
}

TEST_F(ReplaceFile, FailedOrDiscardedWriteKeepsTheOldFile) {
  dir_.write("grid", "old\n");
  {
    FileSizeLimit limit(1000);
    std::FILE* f = openReplacement("grid");
    ASSERT_NE(f, nullptr);
    writeText(f, 100000);
    const char* reason = "";
    EXPECT_FALSE(commitReplacement(f, &reason));
    EXPECT_STREQ(reason, "File too large");
  }
  EXPECT_EQ(dir_.read("grid"), "old\n");
  EXPECT_TRUE(onlyFile(dir_, "grid"));

  std::FILE* f = openReplacement("grid");
  std::fputs("half", f);
  discardReplacement(f);
  EXPECT_EQ(dir_.read("grid"), "old\n");
  EXPECT_TRUE(onlyFile(dir_, "grid"));
}

// The writers of the grid and result files go through it.
class ReplacedWriters : public test::InCaseDir {
 protected:
  void SetUp() override {
    test::buildResultBox();
    test::fillFlowField();
  }
};

TEST_F(ReplacedWriters, GridFileThatCannotBeWrittenKeepsTheOldOne) {
  dir_.write("unstruc", "the grid the run read\n");
  {
    FileSizeLimit limit(2000);
    UnstrucWriteFailed = false;
    EXPECT_EQ(writeUnstruc(), -4);
    EXPECT_TRUE(UnstrucWriteFailed);
  }
  EXPECT_EQ(dir_.read("unstruc"), "the grid the run read\n");
  EXPECT_NE(log().find("Error: could not write the 'unstruc' file (File too large); the previous file is kept\n"),
            std::string::npos);
  EXPECT_TRUE(onlyFile(dir_, "unstruc"));
  EXPECT_EQ(writeUnstruc(), 0);
  EXPECT_FALSE(UnstrucWriteFailed);
  EXPECT_NE(dir_.read("unstruc"), "the grid the run read\n");
}

TEST_F(ReplacedWriters, ResultFileThatCannotBeWrittenEndsTheRunAndKeepsTheOldOne) {
  for (const int option : {0, 15}) {
    OutputOption = option;
    const char* name = option == 15 ? "resultb" : "result";
    dir_.write(name, "the restart file\n");
    EXPECT_EXIT(
        {
          FileSizeLimit limit(1000);
          writeResultFile(1);
        },
        ::testing::ExitedWithCode(-3 & 0xff), "could not write the '" + std::string(name) + "' file")
        << name;
    EXPECT_EQ(dir_.read(name), "the restart file\n");
    EXPECT_TRUE(onlyFile(dir_, name)) << name;
    EXPECT_NE(log().find("could not write the '" + std::string(name) + "' file (File too large); the previous file "
                         "is kept\n"),
              std::string::npos);
    fs::remove(dir_.path() / name);
  }
}

// A first numbered file has no previous file: the message does not claim one.
TEST_F(ReplacedWriters, FirstNumberedFileThatCannotBeWrittenLeavesNone) {
  EXPECT_EXIT(
      {
        test::PSets.ResultInterval = 10;  // numbered result files
        FileSizeLimit limit(1000);
        writeResultFile(1);
      },
      ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_NE(log().find("Error: could not write the 'result.0000' file (File too large); no file of that name is "
                       "left\n"),
            std::string::npos)
      << log();
  EXPECT_FALSE(dir_.exists("result.0000"));
}

}  // namespace
}  // namespace quelm

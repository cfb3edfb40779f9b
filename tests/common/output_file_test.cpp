// Files written in place never reach through what stands at their name:
// a link, a second hard link or a FIFO is replaced by a new file and its
// target keeps its content; a plain file is appended to or started anew.
// And the start-up sweep knows the program's own temporaries by name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "common/chain_notice.h"
#include "common/log.h"
#include "common/output_file.h"
#include "common/replace_file.h"
#include "support/run_case.h"

namespace quelm::output_file_test {
namespace {

namespace fs = std::filesystem;
using test::CaseDir;

struct Standing {
  const char* name;
  std::function<void(const CaseDir& work, const std::string& victim)> plant;
  const char* appendedText;  // what "log" holds after "new\n" is appended
};

const Standing Kinds[] = {
    {"nothing", [](const CaseDir&, const std::string&) {}, "new\n"},
    {"plain_file", [](const CaseDir& w, const std::string&) { w.write("log", "old\n"); }, "old\nnew\n"},
    {"symbolic_link", [](const CaseDir& w, const std::string& v) { fs::create_symlink(v, w.path() / "log"); },
     "new\n"},
    {"dangling_link",
     [](const CaseDir& w, const std::string& v) { fs::create_symlink(v + ".missing", w.path() / "log"); }, "new\n"},
    {"hard_link", [](const CaseDir& w, const std::string& v) { fs::create_hard_link(v, w.path() / "log"); }, "new\n"},
    {"fifo", [](const CaseDir& w, const std::string&) { mkfifo((w.path() / "log").c_str(), 0644); }, "new\n"},
};

TEST(OutputFile, WhatStandsAtTheNameIsReplacedNeverWrittenThrough) {
  for (const Standing& kind : Kinds)
    for (const OutputStart start : {OutputStart::Anew, OutputStart::Append}) {
      CaseDir work, outside;
      outside.write("victim", "outside\n");
      const std::string victim = (outside.path() / "victim").string();
      kind.plant(work, victim);
      test::InDir in(work);
      std::FILE* f = openOutputFile("log", start);
      ASSERT_NE(f, nullptr) << kind.name << ": " << std::strerror(errno);
      std::fputs("new\n", f);
      EXPECT_TRUE(closeOutputFile(f)) << kind.name;
      const bool append = start == OutputStart::Append;
      EXPECT_EQ(work.read("log"), append ? kind.appendedText : "new\n") << kind.name << (append ? " append" : "");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work.path() / "log"))) << kind.name;
      EXPECT_EQ(outside.read("victim"), "outside\n") << kind.name;
      EXPECT_FALSE(fs::exists(victim + ".missing")) << kind.name;
    }
}

TEST(OutputFile, DirectoryAtTheNameIsRefusedWithItsReason) {
  CaseDir work;
  test::InDir in(work);
  fs::create_directory("log");
  for (const OutputStart start : {OutputStart::Anew, OutputStart::Append}) {
    errno = 0;
    EXPECT_EQ(openOutputFile("log", start), nullptr);
    EXPECT_EQ(errno, EISDIR);
  }
  EXPECT_TRUE(fs::is_directory("log"));
}

// One rule for every output, whether written in place (started anew) or
// replaced by rename: a file that its owner made read-only is kept, even
// for root (the mode bits count), and any other file gives its new content
// the permissions it had, the umask not applied.
// An append that the disk cannot take whole (a file-size limit here, as a
// full disk does) fails and leaves the file at its last whole line, however
// much of the line would have fitted.
TEST(OutputFile, AnAppendThatFailsKeepsTheLastWholeLine) {
  const std::string old = "1 0.5 0.25\n";
  const std::string line = "2 0.125000 0.062500 0.031250\n";
  for (const std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{12}, line.size() - 1}) {
    CaseDir work;
    test::InDir in(work);
    work.write("vexlin", old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{old.size() + room, old.size() + room};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
      _exit(appendToFile("vexlin", "%s", line.c_str()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "room " << room << ": the append did not fail";
    EXPECT_EQ(work.read("vexlin"), old) << "room " << room;
  }
}

// The notice a stopping process appends to a partner's log fails the same
// way on a full disk: the partner's log ends on its last whole line.
TEST(OutputFile, AChainNoticeThatFailsKeepsTheLastWholeLine) {
  const std::string old = "Iteration 12: residuals 1e-3\n";
  const std::string line = "Error: process 2 of 2 ended the chain with status -3 (a file could not be written)\n";
  for (const std::size_t room : {std::size_t{1}, std::size_t{40}, line.size() - 1}) {
    CaseDir work;
    test::InDir in(work);
    work.write("rezizo.mpi1", old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{old.size() + room, old.size() + room};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
      const int fd = open("rezizo.mpi1", O_WRONLY | O_APPEND);
      _exit(fd >= 0 && !appendWholeLine(fd, line) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "room " << room << ": the append did not fail";
    EXPECT_EQ(work.read("rezizo.mpi1"), old) << "room " << room;
  }
  CaseDir work;
  test::InDir in(work);
  work.write("rezizo.mpi1", old);
  const int fd = open("rezizo.mpi1", O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(appendWholeLine(fd, line));
  close(fd);
  EXPECT_EQ(work.read("rezizo.mpi1"), old + line);
}

// A file that root replaces stays its owner's, with its group and mode: a
// user's result of mode 0600 would otherwise become root's and unreadable to
// the user.
TEST(OutputFile, RootKeepsTheOwnerOfAReplacedFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  for (const bool replaced : {false, true}) {
    CaseDir work;
    test::InDir in(work);
    work.write("out", "old\n");
    ASSERT_EQ(chown("out", 65534, 65534), 0);
    ASSERT_EQ(chmod("out", 0600), 0);
    std::FILE* f = replaced ? openReplacement("out") : openOutputFile("out", OutputStart::Anew);
    ASSERT_NE(f, nullptr) << std::strerror(errno);
    std::fputs("new\n", f);
    EXPECT_TRUE(replaced ? commitReplacement(f) : closeOutputFile(f));
    struct stat st;
    ASSERT_EQ(stat("out", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << replaced;
    EXPECT_EQ(st.st_gid, 65534u) << replaced;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << replaced;
    EXPECT_EQ(work.read("out"), "new\n");
  }
}

TEST(OutputFile, ReadOnlyIsKeptAndOtherPermissionsStay) {
  const struct {
    mode_t mode;
    bool kept;
  } cases[] = {{0666, false}, {0660, false}, {0644, false}, {0600, false}, {0444, true}, {0400, true}, {0000, true}};
  const mode_t oldMask = umask(022);
  for (const auto& c : cases)
    for (const bool replaced : {false, true}) {
      CaseDir work;
      test::InDir in(work);
      work.write("out", "old\n");
      chmod("out", c.mode);
      errno = 0;
      std::FILE* f = replaced ? openReplacement("out") : openOutputFile("out", OutputStart::Anew);
      const std::string what = std::to_string(c.mode) + (replaced ? " replaced" : " in place");
      if (c.kept) {
        EXPECT_EQ(f, nullptr) << what;
        EXPECT_EQ(errno, EACCES) << what;
        EXPECT_EQ(replaceableOutput("out"), EACCES) << what;
        EXPECT_NE(readOnlyAdvice("out").find("is read-only and is kept"), std::string::npos) << what;
      } else {
        ASSERT_NE(f, nullptr) << what << ": " << std::strerror(errno);
        std::fputs("new\n", f);
        EXPECT_TRUE(replaced ? commitReplacement(f) : closeOutputFile(f)) << what;
        EXPECT_EQ(replaceableOutput("out"), 0) << what;
      }
      EXPECT_EQ(work.read("out"), c.kept ? "old\n" : "new\n") << what;
      struct stat st;
      ASSERT_EQ(stat("out", &st), 0) << what;
      EXPECT_EQ(st.st_mode & 0777, c.mode) << what;
    }
  umask(oldMask);
}

TEST(ReplacementTemporaries, OnlyTheProgramsOwnOutputsAreItsTemporaries) {
  const struct {
    const char* name;
    long owner;
  } cases[] = {
      {"result.tmp4242", 4242},          {"result.tmp4242.3", 4242},         {"bedres.t.tmp17", 17},
      {"result.mpi2.tmp99", 99},         {"ParaView2_n3.mpi1.vtk.tmp5", 5}, {"unstruc.tmp123456789", 123456789},
      {"notes.tmp40000", 0},             {"control.tmp40001", 0},           {"survey.tmp2147483648", 0},
      {"result.tmp", 0},                 {"result.tmp12x", 0},              {"result.tmp12.", 0},
      {"xresult.tmp12", 0},              {"result.mpi.tmp12", 0},           {"result.tmp1234567890", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(replacementTemporaryOwner(c.name), c.owner) << c.name;
}

// A link or a file at the temporary name is left as it is: the file is
// written under the next name and renamed over its own name only.
TEST(ReplacementTemporaries, TakenTemporaryNameIsLeftAndAnotherUsed) {
  CaseDir work, outside;
  outside.write("victim", "outside\n");
  test::InDir in(work);
  const std::string taken = "result.tmp" + std::to_string(getpid());
  fs::create_symlink(outside.path() / "victim", taken);
  std::FILE* f = openReplacement("result");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(taken + ".1")));
  std::fputs("the result\n", f);
  EXPECT_TRUE(commitReplacement(f));
  EXPECT_EQ(work.read("result"), "the result\n");
  EXPECT_EQ(outside.read("victim"), "outside\n");
  EXPECT_TRUE(fs::is_symlink(taken));
  EXPECT_FALSE(fs::exists(taken + ".1"));
}

}  // namespace
}  // namespace quelm::output_file_test

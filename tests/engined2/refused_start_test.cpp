// A run refused before it computes leaves every file of the folder as it
// was: the outputs of the finished run before it (the residual log vexlin
// included) and its log, unless the refused run may make a log of its own.
// The mode bits of a read-only folder bind root as those of a read-only file
// do. Each case runs as the test's user and, under root, as another user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
namespace fs = std::filesystem;

struct FileState {
  mode_t mode;
  std::string text;
  bool operator==(const FileState& other) const { return mode == other.mode && text == other.text; }
};

std::map<std::string, FileState> folderState(const CaseDir& dir) {
  std::map<std::string, FileState> files;
  for (const auto& [name, text] : test::regularFiles(dir)) {
    struct stat st {};
    lstat((dir.path() / name).c_str(), &st);
    files[name] = FileState{st.st_mode & 07777, text};
  }
  return files;
}

constexpr const char* OtherUser = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups";

struct RefusedStartCase {
  const char* name;
  std::function<void(const CaseDir&)> change;  // made after the finished run, as its owner
  int status;
  const char* reason;  // on the standard error
  bool logKept;        // the refused run may not make a log of its own
  bool otherUserOnly;  // the case is one of another user's permissions
};

void PrintTo(const RefusedStartCase& c, std::ostream* os) { *os << c.name; }

void setMode(const CaseDir& dir, const char* name, fs::perms mode) {
  fs::permissions(name[0] ? dir.path() / name : dir.path(), mode);
}

const RefusedStartCase RefusedStartCases[] = {
    {"folder_read_only", [](const CaseDir& d) { setMode(d, "", fs::perms(0555)); }, -3,
     "Error: cannot create the process log 'rezizo.mpi1' (Permission denied): nothing can be written in this folder, "
     "which is read-only",
     true, false},
    {"folder_for_its_owner_alone_read_only", [](const CaseDir& d) { setMode(d, "", fs::perms(0500)); }, -3,
     "nothing can be written in this folder, which is read-only", true, false},
    {"result_read_only", [](const CaseDir& d) { setMode(d, "result", fs::perms(0444)); }, -3,
     "cannot open file 'result' (Permission denied)", false, false},
    // The folder is root's and the files the user's: the user may write the
    // files but not replace them.
    {"log_in_a_folder_of_another_user",
     [](const CaseDir& d) {
       for (const auto& entry : fs::directory_iterator(d.path())) fs::permissions(entry.path(), fs::perms(0666));
       setMode(d, "", fs::perms(0755));
     },
     -3, "Error: cannot create the process log 'rezizo.mpi1' (Permission denied)", true, true},
};

class RefusedStart : public ::testing::TestWithParam<RefusedStartCase> {};

TEST_P(RefusedStart, LeavesEveryFileAsItWas) {
  const RefusedStartCase& c = GetParam();
  const bool root = geteuid() == 0;
  const bool otherUserPossible = root && access("/usr/bin/setpriv", X_OK) == 0;
  if (c.otherUserOnly && !otherUserPossible) GTEST_SKIP() << "needs root and setpriv to run as another user";
  for (const bool asOtherUser : {false, true}) {
    if ((!asOtherUser && c.otherUserOnly) || (asOtherUser && !otherUserPossible)) continue;
    SCOPED_TRACE(asOtherUser ? "as another user" : "as the test's user");
    CaseDir dir;
    test::writeFixtureChannel(dir, "UWM", "F 293 1\nK 1 5\n");
    test::EngineRunOptions options = test::separateErrorsWithTimeout();
    if (asOtherUser) {
      options.prefix = OtherUser;
      if (!c.otherUserOnly) {
        ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
      }
      fs::permissions(dir.path(), fs::perms(0777));
    }
    const auto first = test::runEngine(dir, 1, options);
    ASSERT_EQ(first.exitCode, 1) << first.output << first.errors;
    ASSERT_TRUE(dir.exists("vexlin"));
    c.change(dir);
    const auto before = folderState(dir);

    const auto run = test::runEngine(dir, 1, options);
    auto after = folderState(dir);
    setMode(dir, "", fs::perms(0755));
    EXPECT_EQ(run.exitCode, c.status) << run.output << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    for (const auto& [name, state] : before) {
      if (name == "rezizo.mpi1" && !c.logKept) continue;
      ASSERT_TRUE(after.count(name)) << name << " was removed";
      EXPECT_TRUE(after.at(name) == state) << name << " was changed";
    }
    for (const auto& [name, state] : after) {
      EXPECT_TRUE(before.count(name)) << name << " was made";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedStart, ::testing::ValuesIn(RefusedStartCases),
                         [](const ::testing::TestParamInfo<RefusedStartCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quelm

// What a run writes never reaches beyond its own files: a link or a user's
// file at a temporary name or at an output's name is never written through,
// the start-up sweep takes only stray temporaries of the program's own
// outputs, and a write that fails (a file-size limit, as on a full disk)
// ends the run with -3 and its reason, keeping the old file. Each case runs
// in its own folder with a victim file outside it that links point to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/run_case.h"

namespace quelm::output_safety {
namespace {

using test::CaseDir;
namespace fs = std::filesystem;

const char* const VictimText = "a file outside the case folder\n";

// The case: its folder, and the folder outside it holding "victim".
struct Folders {
  const CaseDir& work;
  const CaseDir& outside;
  std::string victim() const { return (outside.path() / "victim").string(); }
};

struct OutputCase {
  const char* name;
  std::function<void(const Folders&)> setUp;
  // The engine is started through this command (bash -c '... exec "$0"'),
  // which may plant a link at a name that carries the engine's own pid.
  std::string wrapper;
  int status;
  std::vector<std::string> message;    // in the log, and on the standard error for an error
  std::vector<std::string> rewritten;  // files the run writes anew
  std::vector<std::string> planted;    // links and user files that stay as they are
  std::vector<std::string> absent = {};  // not in the log: the run was refused before it came so far
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

struct Entry {
  bool link = false;
  std::string text;  // the content of a file, the target of a link
};

std::map<std::string, Entry> entries(const CaseDir& dir) {
  std::map<std::string, Entry> all;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink())
      all[name] = Entry{true, fs::read_symlink(entry.path()).string()};
    else if (entry.is_regular_file())
      all[name] = Entry{false, dir.read(name)};
    else
      all[name] = Entry{false, "(directory)"};
  }
  return all;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether `name` is one of `planted`; "name*" stands for every name that
// starts with "name".
bool isPlanted(const std::vector<std::string>& planted, const std::string& name) {
  for (const std::string& p : planted)
    if (name == p || (p.back() == '*' && name.compare(0, p.size() - 1, p, 0, p.size() - 1) == 0)) return true;
  return false;
}

void channel(const Folders& f, const std::string& letters, const std::string& extra = "") {
  test::writeFixtureChannel(f.work, letters, extra);
}

// Links at result.tmp<pid> for the next process ids the system will hand out.
void plantLinksAtNextPids(const Folders& f, int count) {
  std::ifstream in("/proc/sys/kernel/ns_last_pid");
  long last = 0;
  in >> last;
  for (long pid = last + 1; pid <= last + count; ++pid)
    fs::create_symlink(f.victim(), f.work.path() / ("result.tmp" + std::to_string(pid)));
}

const std::string& earlierResult() { return test::fixtureChannelResult(); }

// Above the largest process id Linux hands out (2^22): no process runs with it.
const std::string SweptName = "result.tmp4999999";

// A file-size limit stands for a full disk. The start of MPI writes shared
// memory files of several MB, which no limit this small lets through; a run
// of one process starts without them when UCX is kept to itself.
const std::string LimitedTo4KiB = "env UCX_TLS=self bash -c 'ulimit -f 4 && exec \"$0\"'";
const std::string LimitedTo12KiB = "env UCX_TLS=self bash -c 'ulimit -f 12 && exec \"$0\"'";

const OutputCase Cases[] = {
    {"symbolic_link_at_the_temporary_name", [](const Folders& f) { channel(f, "UM"); },
     "bash -c 'ln -s \"$VICTIM\" result.tmp$$ && exec \"$0\"'", 1,
     {}, {"result", "rezizo.mpi1"}, {"result.tmp*"}},
    {"hard_link_at_the_temporary_name", [](const Folders& f) { channel(f, "UM"); },
     "bash -c 'ln \"$VICTIM\" result.tmp$$ && exec \"$0\"'", 1, {}, {"result", "rezizo.mpi1"}, {"result.tmp*"}},
    {"links_at_the_next_process_ids",
     [](const Folders& f) {
       channel(f, "UM");
       plantLinksAtNextPids(f, 200);
     },
     "", 1, {}, {"result", "rezizo.mpi1"}, {"result.tmp*"}},
    {"symbolic_link_at_the_result", [](const Folders& f) {
       channel(f, "UM");
       fs::create_symlink(f.victim(), f.work.path() / "result");
     },
     "", 1, {}, {"result", "rezizo.mpi1"}, {}},
    {"symbolic_link_at_the_log", [](const Folders& f) {
       channel(f, "U");
       fs::create_symlink(f.victim(), f.work.path() / "rezizo.mpi1");
     },
     "", 1, {}, {"rezizo.mpi1"}, {}},
    {"symbolic_link_at_the_residual_file", [](const Folders& f) {
       channel(f, "UW", "F 293 1\nK 1 5\n");
       fs::create_symlink(f.victim(), f.work.path() / "vexlin");
     },
     "", 1, {}, {"vexlin", "rezizo.mpi1", "rezizo"}, {}},
    {"user_files_and_a_link_named_like_temporaries",
     [](const Folders& f) {
       channel(f, "U");
       f.work.write("notes.tmp40000", "notes\n");
       f.work.write("control.tmp40001", "an older control\n");
       f.work.write("survey.tmp2147483648", "survey\n");
       fs::create_symlink(f.victim(), f.work.path() / "result.tmp4999998");
       f.work.write(SweptName, "half a result");
     },
     "", 1, {"Removed the temporary file '" + SweptName + "' left by process 4999999"}, {"rezizo.mpi1", SweptName},
     {"notes.tmp40000", "control.tmp40001", "survey.tmp2147483648", "result.tmp4999998"}},
    {"directory_at_the_temporary_name", [](const Folders& f) { channel(f, "UM"); },
     "bash -c 'mkdir result.tmp$$ && exec \"$0\"'", 1, {}, {"result", "rezizo.mpi1"}, {"result.tmp*"}},
    {"directory_at_the_result",
     [](const Folders& f) {
       channel(f, "UWM", "K 1 5\n");
       fs::create_directory(f.work.path() / "result");
     },
     "", -3, {"cannot open file 'result' (Is a directory)\n"}, {"rezizo.mpi1"}, {}, {"Iter", "not converged"}},
    {"symbolic_link_loop_at_the_grid",
     [](const Folders& f) {
       f.work.write("control", test::fixtureChannelControl("UM"));
       fs::create_symlink("unstruc", f.work.path() / "unstruc");
     },
     "", -3, {"Error: can not open 'unstruc' file (Too many levels of symbolic links)\n"}, {"rezizo.mpi1"},
     {"unstruc"}},
    {"residual_file_beyond_a_file_size_limit",
     [](const Folders& f) {
       channel(f, "UW", "F 293 1\nK 1 200\n");
       f.work.write("vexlin", "the residuals of an earlier run\n");
     },
     LimitedTo4KiB, -3, {"Error: could not write the 'vexlin' file (File too large)\n"},
     {"vexlin", "rezizo.mpi1", "rezizo"}, {}},
    {"result_beyond_a_file_size_limit",
     [](const Folders& f) {
       channel(f, "UM");
       f.work.write("result", earlierResult());
     },
     LimitedTo12KiB, -3,
     {"Error: could not write the 'result' file (File too large); the previous file is kept\n"}, {"rezizo.mpi1"},
     {}},
    // Every output name that cannot be written ends the run with -3 and the
    // system's reason, whatever the file.
    {"directory_at_the_residual_file",
     [](const Folders& f) {
       channel(f, "UW", "F 293 1\nK 1 5\n");
       fs::create_directory(f.work.path() / "vexlin");
     },
     "", -3, {"Error, cannot open file 'vexlin' (Is a directory)\n"}, {"rezizo.mpi1"}, {}},
    {"directory_at_the_diagnostics_file",
     [](const Folders& f) {
       channel(f, "UM", "F 212 8\n");
       fs::create_directory(f.work.path() / "rezizo.spe");
     },
     "", -3, {"cannot open file 'rezizo.spe' (Is a directory)\n"}, {"rezizo.mpi1"}, {}},
    {"directory_at_the_bed_points_log",
     [](const Folders& f) {
       channel(f, "UV");
       f.work.write("geodata", "E 0 0 0.1\nE 20.5 0 0.2\nE 0 4 0.1\nE 20.5 4 0.2\n");
       fs::create_directory(f.work.path() / "rezizo.bed");
     },
     "", -3, {"Error, cannot open file 'rezizo.bed' (Is a directory)\n"}, {"rezizo.mpi1"}, {}},
    // A file written in place that its owner made read-only keeps its content.
    {"read_only_residual_file",
     [](const Folders& f) {
       channel(f, "UW", "F 293 1\nK 1 5\n");
       f.work.write("vexlin", "the residuals of an earlier run\n");
       fs::permissions(f.work.path() / "vexlin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     "", -3, {"Error, cannot open file 'vexlin' (Permission denied); the file 'vexlin' is read-only and is kept"},
     {"rezizo.mpi1"}, {}},
    // The restart file that letter F writes at the end is looked at before
    // the flow is computed, as the results are.
    {"read_only_con2res_before_computing",
     [](const Folders& f) {
       channel(f, "UWF", "K 1 5\n");
       f.work.write("con2res.new", "the concentrations of an earlier run\n");
       fs::permissions(f.work.path() / "con2res.new",
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     "", -3, {"cannot open file 'con2res.new' (Permission denied); the file 'con2res.new' is read-only and is kept"},
     {"rezizo.mpi1"}, {"con2res.new"}, {"Iter"}},
    // A read-only file of the OpenFOAM case (F 298) is found at the start,
    // before the residual file is started anew and before the case files
    // written before it are replaced (vexlin was cut to its header and
    // blockMeshDict replaced before the refusal).
    {"read_only_openfoam_field_before_any_write",
     [](const Folders& f) {
       channel(f, "UW", "F 293 1\nF 298 1\nK 1 5\n");
       f.work.write("vexlin", "the residuals of an earlier run\n");
       for (const char* name : {"blockMeshDict", "alpha1", "U", "k"})
         f.work.write(name, std::string("the ") + name + " of an earlier case\n");
       fs::permissions(f.work.path() / "k", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     "", -3, {"cannot open file 'k' (Permission denied); the file 'k' is read-only and is kept"}, {"rezizo.mpi1"},
     {}, {"Iter"}},
    // A side file named by a link whose target is gone was meant to be read.
    {"dangling_link_at_the_time_series",
     [](const Folders& f) {
       channel(f, "UW", "F 33 10.0 5\n");
       fs::create_symlink(f.outside.path() / "gone", f.work.path() / "timei");
     },
     "", -3, {"Error: the input file 'timei' is there but cannot be opened (a link to a file that does not exist"},
     {"rezizo.mpi1"}, {}},
    {"dangling_link_at_the_bed_points",
     [](const Folders& f) {
       channel(f, "UV");
       fs::create_symlink(f.outside.path() / "gone", f.work.path() / "geodata");
     },
     "", -3, {"Error: the input file 'geodata' is there but cannot be opened (a link to a file that does not exist"},
     {"rezizo.mpi1", "rezizo.bed"}, {}},
    {"dangling_link_at_the_bed_restart_file",
     [](const Folders& f) {
       channel(f, "URM");
       f.work.write("result", earlierResult());
       fs::create_symlink(f.outside.path() / "gone", f.work.path() / "bedres");
     },
     "", -3, {"Error: the input file 'bedres' is there but cannot be opened (a link to a file that does not exist"},
     {"rezizo.mpi1"}, {}},
    {"standard_output_closed", [](const Folders& f) { channel(f, "UM"); },
     "bash -c '\"$0\" | true; exit ${PIPESTATUS[0]}'", 1, {}, {"result", "rezizo.mpi1"}, {}},
};

class OutputSafety : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputSafety, NoFileBeyondTheRunsOwnIsTouched) {
  const OutputCase& c = GetParam();
  CaseDir work, outside;
  outside.write("victim", VictimText);
  const Folders folders{work, outside};
  c.setUp(folders);
  const auto before = entries(work);

  test::EngineRunOptions options = test::separateErrorsWithTimeout();
  if (!c.wrapper.empty()) options.prefix = "env VICTIM='" + folders.victim() + "' " + c.wrapper;
  const auto run = test::runEngine(work, 1, options);
  EXPECT_EQ(run.exitCode, c.status) << run.output << run.errors;

  EXPECT_EQ(outside.read("victim"), VictimText) << "the file outside the case was written";
  const std::string log = work.read("rezizo.mpi1");
  for (const std::string& part : c.message) {
    if (c.status != 1) {
      EXPECT_NE(run.errors.find(part), std::string::npos) << "standard error:\n" << run.errors << "\nmissing: " << part;
    }
    EXPECT_NE(log.find(part), std::string::npos) << "log:\n" << log << "\nmissing: " << part;
  }
  for (const std::string& part : c.absent) EXPECT_EQ(log.find(part), std::string::npos) << "log:\n" << log;
  if (c.status == 1) {
    EXPECT_EQ(run.errors, "");
  }

  const auto after = entries(work);
  for (const auto& [name, entry] : before) {
    if (has(c.rewritten, name)) continue;
    ASSERT_TRUE(after.count(name)) << name << " was removed";
    EXPECT_EQ(after.at(name).link, entry.link) << name;
    EXPECT_EQ(after.at(name).text, entry.text) << name << " was changed";
  }
  for (const auto& [name, entry] : after) {
    if (name.find(".tmp") != std::string::npos && !isPlanted(c.planted, name))
      ADD_FAILURE() << "temporary file left: " << name;
    // Every output the run wrote is a file of its own, never a link.
    if (has(c.rewritten, name)) {
      EXPECT_FALSE(entry.link) << name;
    }
  }
  if (has(c.rewritten, SweptName)) {
    EXPECT_FALSE(after.count(SweptName)) << "the stray temporary stayed";
  }
  // The result written past a planted name is the whole result.
  if (c.status == 1 && has(c.rewritten, "result")) {
    EXPECT_TRUE(work.read("result") == earlierResult()) << "the result differs from a plain run's";
  }
}

// A log its owner made read-only is kept: the run ends -3 at once, naming it
// and why on the standard error (the log cannot say it).
TEST(ReadOnlyLog, IsKeptAndNamed) {
  CaseDir work;
  channel(Folders{work, work}, "UM");
  work.write("rezizo.mpi1", "the log of an earlier run\n");
  fs::permissions(work.path() / "rezizo.mpi1", fs::perms::owner_read | fs::perms::group_read);
  const auto run = test::runEngine(work, 1, test::separateErrorsWithTimeout());
  EXPECT_EQ(run.exitCode, -3);
  EXPECT_NE(run.errors.find("cannot create the process log 'rezizo.mpi1' (Permission denied)"), std::string::npos)
      << run.errors;
  EXPECT_EQ(work.read("rezizo.mpi1"), "the log of an earlier run\n");
  EXPECT_FALSE(work.exists("result"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputSafety, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelm::output_safety

// Small complete runs of engined2 in a temporary directory.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quelm::test {

// A temporary working directory, removed when the object goes.
class CaseDir {
 public:
  CaseDir();
  // A directory with a fixed name, made empty. Death tests need it: the
  // child process runs the test body again and must find the same directory.
  explicit CaseDir(const std::string& fixedName);
  ~CaseDir();
  const std::filesystem::path& path() const { return dir_; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path dir_;
};

struct RunResult {
  int exitCode = -1000;  // the process's exit status as a signed byte (-3 for exit(-3))
  std::string output;    // standard output and error (standard output alone with separateErrors)
  std::string errors;    // standard error, with separateErrors
  double seconds = 0;    // wall-clock time of the run
};

struct EngineRunOptions {
  bool separateErrors = false;  // standard error apart from standard output
  int timeoutSeconds = 0;       // > 0: the launch is ended after that time (exit code 124)
  std::string prefix;           // a command the engine is started through (setpriv, say)
};

// The text of a file of the source tree, `path` relative to its root (the
// fixtures under tests/fixtures); empty when it cannot be read.
std::string readSourceFile(const std::string& path);

// The control file of the channel fixture (tests/fixtures/channel) with the
// task letters `letters` and the lines `extra` in place of its "F 2 U".
std::string fixtureChannelControl(const std::string& letters, const std::string& extra = "");

// Writes the channel fixture's control file (fixtureChannelControl) and
// grid into `dir`.
void writeFixtureChannel(const CaseDir& dir, const std::string& letters, const std::string& extra = "");

// The `result` that letters U and M write for the channel fixture, computed
// once: an earlier output that a refused or failed run must keep.
const std::string& fixtureChannelResult();

// The regular files of `dir` (links left out) and their contents, to compare
// a directory before and after a run.
std::map<std::string, std::string> regularFiles(const CaseDir& dir);

// Whether `dir` holds no temporary file of a replacement ("<name>.tmp<pid>").
bool noTemporaryFiles(const CaseDir& dir);

// Standard error apart, and an end after a minute for a run that hangs.
EngineRunOptions separateErrorsWithTimeout();

// Runs engined2 in `dir`; with processes > 1 through the MPI launcher.
RunResult runEngine(const CaseDir& dir, int processes = 1, const EngineRunOptions& options = {});

// Makes the working directory of the test process `dir` while it lives, for
// in-process tests of code that reads and writes the working directory.
class InDir {
 public:
  explicit InDir(const CaseDir& dir);
  ~InDir();

 private:
  std::filesystem::path old_;
};

}  // namespace quelm::test

/*
 * Runs the engine as a child process through the shell in a throwaway directory and collects its
 * exit status, output and run time. A test writes its input into a CaseDir, runEngine starts the
 * engine there, and the test reads the written files back before the CaseDir goes. The directory
 * helpers look only at the top level, not into subdirectories.
 */
#include "support/run_case.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quelm::test {

namespace fs = std::filesystem;

CaseDir::CaseDir() {
  std::string pattern = (fs::temp_directory_path() / "quelm-case-XXXXXX").string();
  // mkdtemp overwrites the Xs in place, so it needs the string's own writable buffer.
  char* made = mkdtemp(pattern.data());
  if (!made) std::abort();
  dir_ = made;
}

CaseDir::CaseDir(const std::string& fixedName) {
  // The name carries the test process's id, so that test runs side by side
  // never share a directory; a death-test child takes its parent's id.
  const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
  const long owner = deathTestChild ? static_cast<long>(getppid()) : static_cast<long>(getpid());
  dir_ = fs::temp_directory_path() / ("quelm-fixed-" + fixedName + "-" + std::to_string(owner));
  std::error_code ec;
  // Only the parent empties the directory; the child enters it as the parent left it.
  if (!deathTestChild) fs::remove_all(dir_, ec);
  fs::create_directories(dir_);
}

std::string readSourceFile(const std::string& path) {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

CaseDir::~CaseDir() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void CaseDir::write(const std::string& name, const std::string& text) const {
  std::ofstream out(dir_ / name, std::ios::binary);
  out << text;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string CaseDir::read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool CaseDir::exists(const std::string& name) const { return fs::exists(dir_ / name); }

RunResult runEngine(const CaseDir& dir, int processes, const EngineRunOptions& options) {
  // Each part wraps what follows it: timeout, then the MPI launcher, then the prefix, then the
  // engine. The && keeps the engine from starting if cd fails.
  std::string command = "cd '" + dir.path().string() + "' && ";
  if (options.timeoutSeconds > 0) command += "timeout -k 5 " + std::to_string(options.timeoutSeconds) + " ";
  if (processes > 1)
    command += std::string(QUELM_MPIEXEC) + " -n " + std::to_string(processes) + " ";
  if (!options.prefix.empty()) command += options.prefix + " ";
  command += std::string("'") + QUELM_ENGINE_PATH + "'";
  std::string errorFile;
  if (options.separateErrors) {
    std::string pattern = (fs::temp_directory_path() / "quelm-stderr-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    // Only the unique name is needed, since the shell opens the file itself. It lies outside the
    // case directory, so directory comparisons don't see it.
    close(fd);
    errorFile = pattern;
    command += " 2>'" + errorFile + "'";
  } else {
    command += " 2>&1";
  }
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  // The pipe is read to its end first, because a child blocked on a full pipe would never exit.
  int status = pclose(pipe);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Status 253 becomes -3. If the shell itself ends by a signal, exitCode keeps its -1000.
  if (WIFEXITED(status)) result.exitCode = static_cast<signed char>(WEXITSTATUS(status));
  if (!errorFile.empty()) {
    std::ifstream in(errorFile, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    result.errors = ss.str();
    fs::remove(errorFile);
  }
  return result;
}

// Declare an InDir after its CaseDir, so that the old working directory is back before the
// directory is removed.
InDir::InDir(const CaseDir& dir) : old_(fs::current_path()) { fs::current_path(dir.path()); }
InDir::~InDir() { fs::current_path(old_); }

std::string fixtureChannelControl(const std::string& letters, const std::string& extra) {
  std::string text = readSourceFile("tests/fixtures/channel/control");
  // The 6 is the length of "F 2 U" with its line feed. If the fixture lacks that line, replace
  // throws std::out_of_range.
  return text.replace(text.find("F 2 U\n"), 6, "F 2 " + letters + "\n" + extra);
}

void writeFixtureChannel(const CaseDir& dir, const std::string& letters, const std::string& extra) {
  dir.write("control", fixtureChannelControl(letters, extra));
  dir.write("unstruc", readSourceFile("tests/fixtures/channel/unstruc"));
}

const std::string& fixtureChannelResult() {
  // The first call runs the engine; later calls in the same process return the stored text.
  static const std::string result = [] {
    CaseDir dir;
    writeFixtureChannel(dir, "UM");
    runEngine(dir);
    return dir.read("result");
  }();
  return result;
}

std::map<std::string, std::string> regularFiles(const CaseDir& dir) {
  std::map<std::string, std::string> files;
  // is_regular_file follows links, hence the separate symlink test.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.is_regular_file() && !entry.is_symlink()) {
      const std::string name = entry.path().filename().string();
      files[name] = dir.read(name);
    }
  return files;
}

bool noTemporaryFiles(const CaseDir& dir) {
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) return false;
  return true;
}

EngineRunOptions separateErrorsWithTimeout() {
  EngineRunOptions options;
  options.separateErrors = true;
  options.timeoutSeconds = 60;
  return options;
}

}  // namespace quelm::test

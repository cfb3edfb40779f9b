// Compares the data sets the control reader knows with the entries of the
// user's reference, docs/reference.md, in both directions.
//
// The reader's handlers say which data sets they know: a keyed handler
// returns false for a number it has no handler for. Each number is tried in
// a child process on a stream of values, since a handler that knows its
// number may refuse the values and end the process; any end other than
// "no handler" counts as known. Q records are told by the process table,
// which stores a record for every code it knows.
//
// Usage: control_reference REFERENCE.md    (exit 0 when both lists agree)
//        control_reference --list          (the data sets the reader knows)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "control/control.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "model/params.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

// A stream of plain numbers for a handler to read.
FILE* valueStream() {
  FILE* f = std::tmpfile();
  for (int i = 0; i < 2000; ++i) std::fputs("1 ", f);
  std::rewind(f);
  return f;
}

constexpr int kNoHandler = 10;
constexpr int kHandled = 11;

// Runs handler(key) in a child process; returns its id.
template <class Handler>
pid_t tryInChild(Handler handler, int key) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    alarm(10);
    setControlDefaults();
    control::ControlStream = valueStream();
    _exit(handler(key) ? kHandled : kNoHandler);
  }
  return pid;
}

// True unless the child ended by saying that it has no handler.
bool childKnew(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return !(WIFEXITED(status) && WEXITSTATUS(status) == kNoHandler);
}

// Values that every process record accepts: component 1 of ten.
bool knowsQ(int code, FILE* values) {
  FSets.NoComponents = 10;
  FSets.NoBedWQArrays = 10;
  QSets.NoWQProcesses = 0;
  QSets.ComponentName[1][0] = 0;
  // The heat exchange refuses coefficients of 1 as no water body's rates:
  // it gets typical ones.
  // Sources bounded below by a second component refuse component 1 itself
  // there: they get component 2.
  FILE* own = code == 1060 || code % 1000 == 4 ? std::tmpfile() : nullptr;
  if (code == 1060) std::fputs("2.2e-7 0.6 5 0.99999999999732 2.68e-12 4e-7 ", own);
  else if (own) for (int i = 0; i < 20; ++i) std::fputs("2 ", own);
  if (own) std::rewind(own);
  std::rewind(values);
  control::ControlStream = own ? own : values;
  control::handleQ(code, 1);
  control::ControlStream = nullptr;
  if (own) std::fclose(own);
  return code == 0 ? std::strcmp(QSets.ComponentName[1], "1") == 0 : QSets.NoWQProcesses == 1;
}

std::set<std::string> knownDataSets() {
  std::set<std::string> known;
  // A few children at a time.
  auto tryKeys = [&](char letter, int first, int last, auto handler) {
    constexpr int kBatch = 16;
    for (int from = first; from <= last; from += kBatch) {
      const int to = std::min(last, from + kBatch - 1);
      pid_t pids[kBatch];
      for (int key = from; key <= to; ++key) pids[key - from] = tryInChild(handler, key);
      for (int key = from; key <= to; ++key)
        if (childKnew(pids[key - from])) known.insert(std::string(1, letter) + " " + std::to_string(key));
    }
  };
  // The ranges the scanner hands to each handler.
  tryKeys('F', 1, 159, control::handleF1to159);
  tryKeys('F', 160, 337, control::handleF160to337);
  // Beyond the F range every number is tried up to well above the largest
  // in use.
  tryKeys('G', -1, 120, control::handleG);
  tryKeys('K', -1, 120, control::handleK);
  tryKeys('P', 1, 120, control::handleP);
  tryKeys('W', -1, 120, control::handleW);
  setControlDefaults();
  FILE* values = valueStream();
  // A code without a process is refused (the process ends), so only the
  // codes of the process table are handed to the handler.
  for (int code = 0; code <= 10000; ++code)
    if ((code == 0 || control::isProcessCode(code)) && knowsQ(code, values)) known.insert("Q " + std::to_string(code));
  std::fclose(values);
  // Letters whose number is an index (a sediment size, a discharge group, a
  // point list) rather than a data-set number, and the title T: one entry
  // each. B is read in a second pass over the file.
  for (const char* letter : {"B", "H", "I", "L", "M", "N", "S", "T"}) known.insert(letter);
  return known;
}

// The data sets named in the first column of the tables of the reference's
// section "Data sets of the control file": "F 33", "G 3, G 30", "S *n*".
std::set<std::string> listedDataSets(const std::string& path, bool& found) {
  std::set<std::string> listed;
  std::ifstream in(path);
  found = in.good();
  std::string line;
  bool inSection = false;
  const std::regex name(R"(^\s*([A-Z])(\s+(-?\d+))?\b)");
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) inSection = line.find("Data sets of the control file") != std::string::npos;
    if (!inSection || line.rfind("| ", 0) != 0) continue;
    const std::string first = line.substr(2, line.find('|', 2) - 2);
    std::stringstream parts(first);
    std::string part;
    while (std::getline(parts, part, ',')) {
      std::smatch m;
      if (!std::regex_search(part, m, name)) continue;
      listed.insert(m[3].matched ? m[1].str() + " " + m[3].str() : m[1].str());
    }
  }
  return listed;
}

}  // namespace

int runMain(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: control_reference REFERENCE.md | --list\n");
    return 2;
  }
  const bool listOnly = std::strcmp(argv[1], "--list") == 0;
  bool found = false;
  const std::set<std::string> listed = listOnly ? std::set<std::string>{} : listedDataSets(argv[1], found);
  if (!listOnly && !found) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  // Handlers may write a log: keep it out of the caller's directory.
  const std::filesystem::path home = std::filesystem::current_path();
  char dir[] = "/tmp/control-reference-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 2;
  const std::set<std::string> known = knownDataSets();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
  if (listOnly) {
    for (const std::string& s : known) std::printf("%s\n", s.c_str());
    return 0;
  }
  int faults = 0;
  for (const std::string& s : known)
    if (!listed.count(s)) std::printf("the reader knows %s, the reference does not list it\n", s.c_str()), ++faults;
  for (const std::string& s : listed)
    if (!known.count(s)) std::printf("the reference lists %s, the reader does not know it\n", s.c_str()), ++faults;
  std::printf("%zu data sets known, %zu listed, %d differences\n", known.size(), listed.size(), faults);
  return faults == 0 ? 0 : 1;
}

}  // namespace quelm::test

int main(int argc, char** argv) { return quelm::test::runMain(argc, argv); }

// Shared pieces of the data-set tests: a scan with a setup step after the
// defaults (for values of data sets that have no handler here), and refusal
// cases checked by their exit code and the exact log text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <regex>
#include <string>

#include "control/control.h"
#include "control/reader.h"
#include "support/run_case.h"

namespace quelm::test {

using Setup = void (*)();

// Sets every default, runs `setup`, then the first pass over `text`.
inline void scanAfter(Setup setup, const std::string& text) {
  setControlDefaults();
  if (setup) setup();
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  control::ControlStream = f;
  scanControlFirstPass();
  std::fclose(f);
  control::ControlStream = nullptr;
}

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Refusal {
  const char* name;
  std::string text;
  int code;
  std::string log;
  Setup setup = nullptr;
};

inline void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

inline std::string refusalName(const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; }

// The log of a refused data set: its own text, then one line naming the line
// of the control file ("Line 3 of control: "F 24 21"; allowed for F 24: 0 to
// 20"). Returns the text before that line (without the line end added after a
// text that had none); `reportLine` gets the line, empty when there is none.
inline std::string splitLineReport(const std::string& log, const std::string& expected, std::string& reportLine) {
  static const std::regex report(R"(Line [0-9]+ of control: "[^\n]*"(; allowed for [^\n]*)?\n)");
  reportLine.clear();
  if (log.empty() || log.back() != '\n') return log;
  const size_t start = log.rfind('\n', log.size() - 2);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  if (!std::regex_match(log.substr(from), report)) return log;
  reportLine = log.substr(from);
  std::string text = log.substr(0, from);
  if (!text.empty() && text.back() == '\n' && (expected.empty() || expected.back() != '\n')) text.pop_back();
  return text;
}

// The log of `dir` must hold `expected`, followed by the line report when the
// refusal gives one.
inline void expectRefusalLog(const CaseDir& dir, const std::string& expected) {
  std::string reportLine;
  EXPECT_EQ(splitLineReport(dir.read("rezizo.mpi1"), expected, reportLine), expected);
}

// Scans the case's text in a fresh directory; the process must end with the
// case's code and leave exactly the case's text in its log, followed by the
// line that says where the refused data set stands.
inline void expectRefusal(const Refusal& r) {
  CaseDir dir(std::string("refusal-") + r.name);
  InDir in(dir);
  EXPECT_EXIT(scanAfter(r.setup, r.text), ::testing::ExitedWithCode(r.code & 0xff), "");
  std::string reportLine;
  EXPECT_EQ(splitLineReport(dir.read("rezizo.mpi1"), r.log, reportLine), r.log);
  // Refused values end with -1; capacity and file errors keep other codes
  // and name no line.
  if (r.code == -1) {
    EXPECT_FALSE(reportLine.empty()) << "no line report after: " << r.log;
  }
}

}  // namespace quelm::test

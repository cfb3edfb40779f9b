// Shared pieces of the data-set tests: a scan with a setup step after the
// defaults (for values of data sets that have no handler here), and refusal
// cases checked by their exit code and the exact log text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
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

// Scans the case's text in a fresh directory; the process must end with the
// case's code and leave exactly the case's text in its log.
inline void expectRefusal(const Refusal& r) {
  CaseDir dir(std::string("refusal-") + r.name);
  InDir in(dir);
  EXPECT_EXIT(scanAfter(r.setup, r.text), ::testing::ExitedWithCode(r.code & 0xff), "");
  EXPECT_EQ(dir.read("rezizo.mpi1"), r.log);
}

}  // namespace quelm::test

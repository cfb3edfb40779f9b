// A run that must be refused: how its case is set up, the status it ends
// with and the parts of its reason. The refusal says every part on the
// standard error and in the log, its status on the standard output, and
// changes no file of the case nor leaves a temporary one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_case.h"

namespace quelm::test {

struct RefusalCase {
  const char* name;
  std::function<void(const CaseDir&)> setUp;
  int status;
  std::vector<std::string> message;  // every part on the standard error and in the log
};

inline void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Sets the case up in a directory of its own, runs it and checks the refusal.
inline void expectRefusal(const RefusalCase& c) {
  CaseDir dir;
  c.setUp(dir);
  const auto before = regularFiles(dir);
  const auto run = runEngine(dir, 1, separateErrorsWithTimeout());
  EXPECT_EQ(run.exitCode, c.status) << run.output << run.errors;
  const std::string log = dir.read("rezizo.mpi1");
  const auto has = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
  for (const std::string& part : c.message) {
    EXPECT_TRUE(has(run.errors, part)) << "standard error:\n" << run.errors << "\nmissing:\n" << part;
    EXPECT_TRUE(has(log, part)) << "log:\n" << log << "\nmissing:\n" << part;
  }
  EXPECT_TRUE(has(run.output, "ended with status " + std::to_string(c.status))) << run.output;
  for (const auto& [name, text] : before) EXPECT_EQ(dir.read(name), text) << name << " was changed";
  EXPECT_TRUE(noTemporaryFiles(dir));
}

}  // namespace quelm::test

// Control files of the sediment runs on the straight channel of
// tests/fixtures/channel.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "control/control.h"
#include "engined2/driver.h"
#include "model/model.h"
#include "support/run_case.h"

namespace quelm::test {

inline std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The channel's control file with the given task letters, sizes and options.
inline std::string channelControl(const std::string& letters, const std::string& sizes, const std::string& options) {
  std::string control = readSourceFile("tests/fixtures/channel/control");
  control = replacedOnce(control, "G 1 13 6 6 1\nN 0 1 1.0\n", sizes);
  control = replacedOnce(control, "F 2 U", "F 2 " + letters);
  return control + options;
}

// One size of fine sand.
inline constexpr const char* OneSize = "G 1 13 6 6 1\nN 0 1 1.0\nS 1 0.0002 0.002\n";

// Writes the channel's control file and grid into `dir` and reads them
// in-process (letter U), the start of every sediment case on the channel.
inline void loadChannel(CaseDir& dir, const std::string& sizes, const std::string& options) {
  dir.write("control", channelControl("U", sizes, options));
  dir.write("unstruc", readSourceFile("tests/fixtures/channel/unstruc"));
  prepareProcess();
  kread();
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  ASSERT_TRUE(runTaskLetters());
}

}  // namespace quelm::test

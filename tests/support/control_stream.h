// Runs the control scanner in-process on a given text.
#pragma once

#include <cstdio>
#include <string>

#include "control/control.h"
#include "control/reader.h"

namespace quelm::test {

// Sets all defaults, runs the first pass over `text` and starts the run
// values from what it read.
inline void scanControlText(const std::string& text) {
  setControlDefaults();
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  control::ControlStream = f;
  scanControlFirstPass();
  std::fclose(f);
  control::ControlStream = nullptr;
  startRunValues();
}

}  // namespace quelm::test

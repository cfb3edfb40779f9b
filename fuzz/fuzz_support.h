// Shared pieces of the fuzz targets. Each target runs one reader in process
// on every input: it resets the process-wide state the reader touches,
// writes the input as the reader's file in a working directory of its own,
// and runs the reader with the error stop turned into a return (fuzz builds
// only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/stop.h"

namespace quelm::fuzz {

// Enters a fresh working directory under the temporary directory, once per
// process.
void enterWorkDir();

// Starts an input: removes the logs and the input files of the last one,
// so that neither grows nor leaks into the next input.
void startInput();

// Writes `size` bytes as the named file.
void writeFile(const char* name, const uint8_t* data, size_t size);

// The first byte of an input as an option selector and the rest as the file;
// an empty input selects 0.
struct Split {
  uint8_t options;
  const uint8_t* data;
  size_t size;
};
Split splitOptions(const uint8_t* data, size_t size);

// Sets every control default, lets `configure` set the control values the
// reader depends on, then allocates the model anew on a small grid (G 1 12
// 12 6, at most 1000 cells, 4000 surfaces and 2000 points): every array
// starts zero-filled, whatever the inputs before wrote. `inputSize` is the
// size of the input the reader will read.
void freshModel(size_t inputSize, void (*configure)(uint8_t options) = nullptr, uint8_t options = 0);

// Runs `step`; an error stop ends it as a return. Returns the exit code the
// stop gave, 0 when the step ended normally.
template <class Step>
int runToStop(Step&& step) {
  try {
    step();
    return 0;
  } catch (const RunStopped& stop) {
    return stop.code;
  }
}

}  // namespace quelm::fuzz

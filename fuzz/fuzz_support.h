// Shared pieces of the fuzz targets. Each target runs one reader in process
// on every input: it resets the process-wide state the reader touches,
// writes the input as the reader's file in a working directory of its own,
// and runs the reader with the error stop turned into a return (fuzz builds
// only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/stop.h"

namespace quelm::fuzz {

// Enters a fresh working directory under the temporary directory, once per
// process; it is removed when the process ends normally. The paths given to
// a target on its command line are made absolute before (the support library
// defines LLVMFuzzerInitialize).
void enterWorkDir();

// Starts an input: removes the result files of the last one, so that they
// neither grow nor leak into the next input. The process logs are linked to
// the null device.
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
// reader depends on, then gives the reader a small model (G 1 12 12 6, at
// most 1000 cells, 4000 surfaces, 2000 points and 1000 nested-block boundary
// surfaces) in the state of a fresh allocation: no blocks, cells, surfaces or
// points, and the arrays named in `touched` (every array when it is empty),
// the tables of the side files and the discharge groups as the allocation
// leaves them, whatever the inputs before wrote. The model of each set of
// array sizes is allocated once and kept; `inputSize` is the size of the
// input the reader will read. QUELM_FUZZ_CHECK_RESET in the environment
// checks after the reset that every array is as the allocation left it.
void freshModel(size_t inputSize, void (*configure)(uint8_t options) = nullptr, uint8_t options = 0,
                std::span<const void* const> touched = {});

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

// One reader of a file-reader target: the file an input is written as and
// the call that reads it.
struct FileReader {
  const char* file;
  void (*read)();
};

// A target that reads one of `readers` on a fresh small model per input.
// With `optionByte` the first byte of an input picks the reader (its value
// modulo the number of readers) and is handed to `configure`; the rest is
// the file. `prepare`, when given, runs on the fresh model before the file is
// written; false skips the input. `touched` lists the arrays of the model
// the readers write (see freshModel), none for every array.
struct FileReaderTarget {
  std::span<const FileReader> readers;
  void (*configure)(uint8_t options) = nullptr;
  bool optionByte = true;
  bool (*prepare)() = nullptr;
  std::span<const void* const> touched = {};
};

// Runs one input of `target`: starts the input, removes the files of all its
// readers, readies the fresh model, writes the file and runs the reader to
// its stop. Returns 0, as libFuzzer expects.
int runFileReader(const FileReaderTarget& target, const uint8_t* data, size_t size);

}  // namespace quelm::fuzz

// The inflow side files of the control file: the first byte picks inflow,
// cyclic (F 174) or inspace (with F 294 three times or none, one to four
// sediment sizes), read after a small model is allocated anew.
#include <cstdio>

#include "control/after_reading.h"
#include "fuzz/fuzz_support.h"
#include "model/params.h"

namespace {

constexpr const char* Files[3] = {"inflow", "cyclic", "inspace"};

void configure(uint8_t o) {
  using namespace quelm;
  if (o % 3 == 1) CyclicInterval = 1;
  if (o & 4) NoInspaceSteps = 3;
  NoSizes = 1 + ((o >> 3) & 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelm;
  fuzz::startInput();
  const fuzz::Split in = fuzz::splitOptions(data, size);
  for (const char* name : Files) std::remove(name);
  fuzz::freshModel(size, configure, in.options);
  const int file = in.options % 3;
  fuzz::writeFile(Files[file], in.data, in.size);
  fuzz::runToStop([file] {
    if (file == 0) readInflowFile();
    if (file == 1) readCyclicFile();
    if (file == 2) readInspaceFile();
  });
  return 0;
}

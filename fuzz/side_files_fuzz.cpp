// The side files of a grid: the first byte picks koordina, koomin, koomink,
// bedrough or bedangle (with F 274), read on a small model allocated anew.
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "io/io.h"
#include "model/params.h"

namespace {

constexpr const char* Files[5] = {"koordina", "koomin", "koomink", "bedrough", "bedangle"};

void configure(uint8_t o) {
  using namespace quelm;
  if (o % 5 == 4) BedAngleFileFlag = 1;
  if (o & 8) Roughness = 0.05;
  if (o & 16) FixedBedChoice = 41;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelm;
  fuzz::startInput();
  const fuzz::Split in = fuzz::splitOptions(data, size);
  for (const char* name : Files) std::remove(name);
  fuzz::freshModel(size, configure, in.options);
  const int file = in.options % 5;
  fuzz::writeFile(Files[file], in.data, in.size);
  fuzz::runToStop([file] {
    switch (file) {
      case 0: readKoordina(); break;
      case 1:
      case 2: readKoomin(); break;
      case 3: readBedRoughness(); break;
      default: readBedAngle(); break;
    }
  });
  return 0;
}

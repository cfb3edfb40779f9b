// The side files of a grid: the first byte picks koordina, koomin, koomink,
// bedrough, bedangle (with F 274) or the surveyed points geodata with the
// bed levels of letter V, read on a fresh small model.
#include "fuzz/fuzz_support.h"
#include "io/geodata.h"
#include "io/io.h"
#include "model/bed_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace {

void configure(uint8_t o) {
  using namespace quelm;
  if (o % 6 == 4) BedAngleFileFlag = 1;
  if (o & 8) Roughness = 0.05;
  if (o & 16) FixedBedChoice = 41;
}

constexpr quelm::fuzz::FileReader Readers[] = {{"koordina", quelm::readKoordina},
                                               {"koomin", [] { quelm::readKoomin(); }},
                                               {"koomink", [] { quelm::readKoomin(); }},
                                               {"bedrough", quelm::readBedRoughness},
                                               {"bedangle", quelm::readBedAngle},
                                               {"geodata", [] {
                                                  quelm::NoGeoPoints = 0;
                                                  quelm::interpolateBedFromGeodata();
                                                }}};

// The grid tables and bed-cell values the readers fill.
const void* const Touched[] = {&quelm::GridX,         &quelm::GridY,        &quelm::GridZ,
                               &quelm::Grid2D,        &quelm::GridRoughness, &quelm::BSlopeCotNeg,
                               &quelm::BSlopeCotPos,  &quelm::BMinSlopeFactor, &quelm::BSandSlideSlope};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quelm::fuzz::runFileReader({.readers = Readers, .configure = configure, .touched = Touched}, data, size);
}

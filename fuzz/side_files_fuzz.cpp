// The side files of a grid: the first byte picks koordina, koomin, koomink,
// bedrough, bedangle (with F 274), the surveyed points geodata with the
// bed levels of letter V, or the vegetation profiles vegdata with the drag
// they make (F 115 and F 201 from the rest of the byte), read on a fresh
// small model.
#include <iterator>

#include "flow/discretisation/sources.h"
#include "fuzz/fuzz_support.h"
#include "io/geodata.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/control_values.h"

namespace {

constexpr int NoReaders = 7;
constexpr int VegdataReader = 6;

// vegdata: the drag option, the equation, the time steps and levels of
// F 201 and the time from the rest of the byte; levels 25 exceed what a
// fixed buffer of 21 would hold.
void configureVegetation(int k) {
  using namespace quelm;
  constexpr int Levels[4] = {4, 1, 2, 25};
  test::FSets.VegetationOption = 1 + k % 3;
  Equation = 1 + (k / 2) % 3;
  test::FSets.NoVegTimeSteps = 1 + (k / 3) % 3;
  test::FSets.NoVegLevels = Levels[(k / 9) % 4];
  Time = 40.0 * (k % 4);
  VegdataRead = 0;
}

void configure(uint8_t o) {
  using namespace quelm;
  if (o % NoReaders == 4) BedAngleFileFlag = 1;
  if (o % NoReaders == VegdataReader) configureVegetation(o / NoReaders);
  if (o & 8) Roughness = 0.05;
  if (o & 16) test::FSets.FixedBedChoice = 41;
}

// Columns (2..4, 2..3) of three cells 0.5 m high on a bed at 0, 2 m2 in
// plan, their bed cells numbered from 1: what the vegetation profiles are
// stored for and interpolated to.
void placeVegetationColumns() {
  using namespace quelm;
  int c = 0, b = 0;
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 3; ++j) {
      GridZ[i][j][0] = c + 1;
      ++b;
      for (int k = 0; k < 3; ++k) {
        ++c;
        Cbed[c] = b;
        Czcenter[c] = 0.25 + 0.5 * k;
        Ckdist[c] = 0.25;
        Csurfb[c] = c;
        Fareas[c] = 2;
        Ccellt[c] = k < 2 ? c + 1 : 0;
      }
    }
  NoCells = c;
}

void readVegetation() {
  placeVegetationColumns();
  quelm::addVegetationTerms();
}

constexpr quelm::fuzz::FileReader Readers[] = {{"koordina", quelm::readKoordina},
                                               {"koomin", [] { quelm::readKoomin(); }},
                                               {"koomink", [] { quelm::readKoomin(); }},
                                               {"bedrough", quelm::readBedRoughness},
                                               {"bedangle", quelm::readBedAngle},
                                               {"geodata", [] {
                                                  quelm::NoGeoPoints = 0;
                                                  quelm::interpolateBedFromGeodata();
                                                }},
                                               {"vegdata", readVegetation}};
static_assert(std::size(Readers) == NoReaders);

// The grid tables and bed-cell values the readers fill.
const void* const Touched[] = {&quelm::GridX,         &quelm::GridY,        &quelm::GridZ,
                               &quelm::Grid2D,        &quelm::GridRoughness, &quelm::BSlopeCotNeg,
                               &quelm::BSlopeCotPos,  &quelm::BMinSlopeFactor, &quelm::BSandSlideSlope,
                               &quelm::Cbed,          &quelm::Czcenter,     &quelm::Ckdist,
                               &quelm::Csurfb,        &quelm::Fareas,       &quelm::Ccellt,
                               &quelm::Cporosity,     &quelm::Bveg,         &quelm::VegTime,
                               &quelm::Cap,           &quelm::Csource};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quelm::fuzz::runFileReader({.readers = Readers, .configure = configure, .touched = Touched}, data, size);
}

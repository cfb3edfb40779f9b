// The side files of a grid, read after the unstruc file: the structured grid
// levels (koordina), the non-erodible bed level (koomink or koomin), the bed
// roughness (bedrough) and the bed angles (bedangle). Each holds one line per
// grid line crossing (i, j); lines naming a crossing outside the tables are
// skipped or refused, never stored.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "common/line_reader.h"
#include "common/log.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

void setStatus(const char* fmt, const char* name) {
  std::snprintf(StatusText, sizeof StatusText, fmt, name);
  updateStatus();
}

// "koordina", "koomin" and "bedrough" have a per-process form in block mode,
// unless the F 2 letters write koosurf parts (letter A).
void sideFileName(char* name, std::size_t size, const char* base) {
  if (MpiBlock == 0 || KoosurfFlag == 1)
    std::snprintf(name, size, "%s", base);
  else
    std::snprintf(name, size, "%s.mpi%d", base, MpiBlock);
}

// A file holds at most this many lines that are looked at.
long lineLimit() { return static_cast<long>(GSets.NoGridI) * GSets.NoGridJ * 5; }

// The next record of a grid side file, or false at its end; a file with
// more records than lineLimit() is refused, as the lines past the limit
// would be dropped.
bool nextRecord(LineReader& lines, long& records) {
  if (!lines.next()) return false;
  if (++records > lineLimit())
    lines.refuse("the file holds more than " + std::to_string(lineLimit()) +
                 " records (five per grid line crossing): the rest would not be read");
  return true;
}

// A file that exists but holds no record: a cut or empty copy, not a grid.
[[noreturn]] void refuseEmpty(const char* name) {
  stopRun(-3, "Error in %s file: the file holds no record: give its lines, or remove the file\n", name);
}

// The bed roughness ks a bedrough line may give, in metres: the floor the
// program sets on every roughness, and a height no river bed's grains or
// forms reach.
constexpr double MinRoughnessHeight = 1e-5;
constexpr double MaxRoughnessHeight = 10.0;

// A grid line index of a side file: never negative, and far inside an int.
constexpr long MaxLineIndex = 1000000;

// Warns once when a side file gives no value for some crossings of
// i0..i1, j0..j1 (marks in `given`, row length NoGridJ + 2): names how many,
// and the first with the value it keeps.
template <class Kept>
void warnOfCrossingsNotGiven(const std::vector<char>& given, const char* name, const char* what, int i0, int i1,
                             int j0, int j1, Kept kept) {
  int missing = 0, firstI = 0, firstJ = 0;
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      if (given[static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j]) continue;
      if (missing++ == 0) firstI = i, firstJ = j;
    }
  if (missing == 0) return;
  const int all = (i1 - i0 + 1) * (j1 - j0 + 1);
  logWrite("Warning: the %s file gives no %s for %d of the %d grid line crossings %d..%d, %d..%d, the first (%d,%d): "
           "they keep theirs (%s there)\n",
           name, what, missing, all, i0, i1, j0, j1, firstI, firstJ, kept(firstI, firstJ).c_str());
}

// Inside the [i][j] tables: lines 0..NoGridI + 1, 0..NoGridJ + 1.
bool onGridTable(int i, int j) { return i >= 0 && i <= GSets.NoGridI + 1 && j >= 0 && j <= GSets.NoGridJ + 1; }

// Inside the interior crossings 1..NoGridI - 1, 1..NoGridJ - 1.
bool interiorCrossing(int i, int j) { return i > 0 && i < GSets.NoGridI && j > 0 && j < GSets.NoGridJ; }

// The bed cell of column (i, j): that of its bottom cell, 0 for a column
// without cells or without a numbered bed cell.
long bedCellOfColumn(int i, int j) {
  const long bottom = static_cast<long>(GridZ[i][j][0]);
  if (bottom < 0 || bottom >= static_cast<long>(Cbed.size())) return 0;
  const long b = Cbed[bottom];
  return b >= 0 && b < static_cast<long>(BSlopeCotNeg.size()) ? b : 0;
}

// The rule for the non-erodible level when no koomin file exists. A fixed
// level (F 42) above the bed would leave the bed standing below its own
// floor: there the bed itself is the level, and the log says where.
void setDefaultNonErodibleLevel() {
  int lowered = 0, firstI = 0, firstJ = 0;
  for (int i = 1; i <= GSets.NoGridI; ++i)
    for (int j = 1; j <= GSets.NoGridJ; ++j) {
      const double bed = GridZ[i][j][1];
      double level = bed - 10.0;
      if (FSets.FixedBedChoice == kFixedBedDepth)
        level = bed - FSets.FixedBedDepth;
      else if (FSets.FixedBedChoice == kFixedBedLevel)
        level = FSets.FixedBedLevel;
      if (level > bed) {
        if (lowered++ == 0) firstI = i, firstJ = j;
        level = bed;
      }
      Grid2D[grid2d::nonErodibleLevel][i][j] = level;
    }
  if (lowered > 0)
    logWrite("Warning: the non-erodible level of F 42 (%g m) lies above the bed at %d of the %d grid line "
             "crossings, the first (%d,%d) at %g m: there the bed level is taken, so the bed does not erode\n",
             FSets.FixedBedLevel, lowered, GSets.NoGridI * GSets.NoGridJ, firstI, firstJ, GridZ[firstI][firstJ][1]);
}

// The messages of the koomin and koomink files.
struct LevelFileWords {
  const char* pointError;
  const char* aboveBed;
  const char* lowering;
};
constexpr LevelFileWords KoominWords = {
    "Error in koomin file for point (%d,%d)\n",
    "Warning, koomin levels above koordina levels at grid line intersection (%d,%d).\n",
    "Lowering koomin level from %lf m. to %lf m. at this point.\n"};
constexpr LevelFileWords KoominkWords = {
    "Error in koomink file for point (%d,%d)\n",
    "Warning, koomink levels above koordina levels at grid line intersection (%d,%d).\n",
    "Lowering koomink level from %lf m. to %lf m. at this point.\n"};

// Reads the opened koomin file, or koomink with its six columns. Returns 0,
// or -58 at the first point that is not on the grid; the lines before it
// stay applied. A point outside the grid tables, and a line that is not
// wholly its numbers, are refused with their line.
int readNonErodibleLevels(std::FILE* f, const char* name, const LevelFileWords& words, bool sixColumns) {
  const double tol = 1e-7 * std::max(UnstrucExtentX, UnstrucExtentY);
  LineReader lines(f, name, -3);
  std::vector<char> given(static_cast<std::size_t>(GSets.NoGridI + 2) * (GSets.NoGridJ + 2), 0);
  long records = 0;
  while (nextRecord(lines, records)) {
    lines.requireFields(sixColumns ? 6 : 5, sixColumns ? "i j x y level unused" : "i j x y level");
    const int i = static_cast<int>(lines.integer(0, "i", 0, GSets.NoGridI + 1));
    const int j = static_cast<int>(lines.integer(1, "j", 0, GSets.NoGridJ + 1));
    const double x = lines.number(2, "x", -MaxCoordinateMagnitude, MaxCoordinateMagnitude);
    const double y = lines.number(3, "y", -MaxCoordinateMagnitude, MaxCoordinateMagnitude);
    double z = lines.number(4, "the non-erodible level", -MaxLevelMagnitude, MaxLevelMagnitude);
    if (sixColumns) lines.number(5, "the sixth value", -MaxLevelMagnitude, MaxLevelMagnitude);
    if (std::fabs(x - GridX[i][j]) > tol || std::fabs(y - GridY[i][j]) > tol) {
      logWrite(words.pointError, i, j);
      logWrite("X-values: grid: %lf, koomin: %lf\n", GridX[i][j], x);
      logWrite("Y-values: grid: %lf, koomin: %lf\n", GridY[i][j], y);
      logWriteContinued("The point is on line %ld of the %s file\n", lines.line(), name);
      std::fprintf(stderr, "Error in %s file, line %ld: point (%d,%d) at x %g, y %g is not the grid's (%g, %g)\n",
                   name, lines.line(), i, j, x, y, GridX[i][j], GridY[i][j]);
      return -58;
    }
    const double bed = GridZ[i][j][1];
    if (z > bed) {
      logWrite(words.aboveBed, i, j);
      if (FSets.NonErodibleLevelLowered == kNonErodibleLowered) {
        logWrite(words.lowering, z, bed);
        z = bed;
      }
    }
    Grid2D[grid2d::nonErodibleLevel][i][j] = z;
    if (yieldBlockOn()) Grid2D[grid2d::interfaceLevel][i][j] = z + 0.1;
    given[static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j] = 1;
  }
  if (records == 0) refuseEmpty(name);
  warnOfCrossingsNotGiven(given, name, "non-erodible level", 1, GSets.NoGridI, 1, GSets.NoGridJ, [](int i, int j) {
    char kept[64];
    std::snprintf(kept, sizeof kept, "%g m", Grid2D[grid2d::nonErodibleLevel][i][j]);
    return std::string(kept);
  });
  return 0;
}

}  // namespace

void readKoordina() {
  char name[40];
  sideFileName(name, sizeof name, "koordina");
  std::FILE* f = openOptionalInputFile(name);
  if (!f) {
    setStatus("have not used %s file ", name);
    return;
  }
  const OpenFile file(f);
  LineReader lines(f, name, -3);
  long records = 0;
  std::vector<char> given(static_cast<std::size_t>(GSets.NoGridI + 2) * (GSets.NoGridJ + 2), 0);
  while (nextRecord(lines, records)) {
    lines.requireFields(6, "i j x y bed water");
    // A crossing beyond the tables is passed over; a negative index is damage.
    const long i = lines.integer(0, "i", 0, MaxLineIndex);
    const long j = lines.integer(1, "j", 0, MaxLineIndex);
    const double x = lines.number(2, "x", -MaxCoordinateMagnitude, MaxCoordinateMagnitude);
    const double y = lines.number(3, "y", -MaxCoordinateMagnitude, MaxCoordinateMagnitude);
    const double bed = lines.number(4, "the bed level", -MaxLevelMagnitude, MaxLevelMagnitude);
    const double water = lines.number(5, "the water level", -MaxLevelMagnitude, MaxLevelMagnitude);
    if (!onGridTable(static_cast<int>(i), static_cast<int>(j))) continue;
    GridX[i][j] = x;
    GridY[i][j] = y;
    GridZ[i][j][1] = bed;
    GridZ[i][j][GSets.NoGridK] = water;
    GridZ[i][j][GSets.NoGridK + 1] = water;
    Grid2D[grid2d::initialBedLevel][i][j] = bed;
    given[static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j] = 1;
  }
  if (records == 0) refuseEmpty(name);
  // A crossing without its line keeps the grid file's point: a line lost
  // from the file would leave a bump in the bed or the surface unsaid.
  warnOfCrossingsNotGiven(given, name, "levels", 1, GSets.NoGridI - 1, 1, GSets.NoGridJ - 1, [](int i, int j) {
    char kept[96];
    std::snprintf(kept, sizeof kept, "bed %g m, water %g m", GridZ[i][j][1], GridZ[i][j][GSets.NoGridK]);
    return std::string(kept);
  });
  if (FSets.InitialRegridFlag == kInitialGridKept) {
    logWrite("\n\nWarning: if you start a computation with a new water level given in the koordina file,\n");
    logWrite("you should specify an F 112 1 option in the control file. Otherwise, the metric is not\n");
    logWrite("correct initially.\n\n\n");
  }
}

int readKoomin() {
  if (const OpenFile koomink(openOptionalInputFile("koomink")); koomink)
    return readNonErodibleLevels(koomink.get(), "koomink", KoominkWords, true);
  char name[40];
  sideFileName(name, sizeof name, "koomin");
  const OpenFile file(openOptionalInputFile(name));
  if (!file) {
    setStatus("Have not used %s file", name);
    setDefaultNonErodibleLevel();
    return 0;
  }
  return readNonErodibleLevels(file.get(), name, KoominWords, false);
}

void readBedRoughness() {
  double ks = Roughness >= 0 ? Roughness : std::pow(26.0 / WSets.StricklerCoef, 6);
  if (ks <= 1e-5) ks = 1e-5;
  Roughness = ks;
  for (int i = 2; i <= GSets.NoGridI; ++i)
    for (int j = 2; j <= GSets.NoGridJ; ++j) GridRoughness[i][j] = ks;

  char name[40];
  sideFileName(name, sizeof name, "bedrough");
  std::FILE* f = openOptionalInputFile(name);
  if (!f) {
    setStatus("have not used %s file ", name);
    if (FSets.RoughnessOption == kRoughnessFromFile) stopRun(-5, "Error: bedrough file not found when using F 90 1\n\n");
    return;
  }
  const OpenFile file(f);
  LineReader lines(f, name, -3);
  std::vector<long> givenOn(static_cast<std::size_t>(GSets.NoGridI + 2) * (GSets.NoGridJ + 2), 0);
  std::vector<char> given(givenOn.size(), 0);
  long records = 0;
  int count = 0;
  while (nextRecord(lines, records)) {
    lines.requireFields(4, "B i j ks");
    if (lines.field(0) != "B") lines.refuse("a line must begin with the letter B, not '" + lines.field(0) + "'");
    const int i = static_cast<int>(lines.integer(1, "i", 0, GSets.NoGridI + 1));
    const int j = static_cast<int>(lines.integer(2, "j", 0, GSets.NoGridJ + 1));
    const double value = lines.number(3, "the roughness ks (m)", MinRoughnessHeight, MaxRoughnessHeight);
    long& first = givenOn[static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j];
    if (first != 0)
      lines.refuse("point (" + std::to_string(i) + "," + std::to_string(j) + ") was given on line " +
                   std::to_string(first) + " already");
    first = lines.line();
    given[static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j] = 1;
    if (!interiorCrossing(i, j)) continue;
    GridRoughness[i][j] = value;
    ++count;
  }
  if (records == 0) refuseEmpty(name);
  warnOfCrossingsNotGiven(given, name, "roughness", 1, GSets.NoGridI - 1, 1, GSets.NoGridJ - 1, [ks](int, int) {
    char kept[64];
    std::snprintf(kept, sizeof kept, "ks = %g m", ks);
    return std::string(kept);
  });
  logWrite("Have read %d roughness points from bedrough file\n", count);
}

void readBedAngle() {
  // The per-bed-cell tables exist when F 274 was above 0 at allocation.
  if (!bedAngleFileAsked() || !BSlopeCotNeg.allocated()) return;
  std::FILE* f = openOptionalInputFile("bedangle");
  if (!f) {
    setStatus("%s", "have not used 'bedangle' file ");
    return;
  }
  for (int i = 2; i <= GSets.NoGridI; ++i)
    for (int j = 2; j <= GSets.NoGridJ; ++j) {
      const long b = bedCellOfColumn(i, j);
      BSlopeCotNeg[b] = FSets.SlopeCotNeg;
      BSlopeCotPos[b] = FSets.SlopeCotPos;
      BMinSlopeFactor[b] = FSets.MinSlopeFactor;
      BSandSlideSlope[b] = FSets.SandSlideSlope;
    }

  // Degrees to radians with pi taken as 3.1415, as the files were made with.
  constexpr double c = 0.01745277777777778;
  const OpenFile file(f);
  LineReader lines(f, "bedangle", -3);
  // A slope angle lies strictly between 0 and 90 degrees: tan 0 gives an
  // infinite cotangent, and 90 and beyond a slope that stands or leans over.
  const auto angle = [&lines](std::size_t k, const char* what) {
    const double a = lines.number(k, what, 0, 90);
    if (a <= 0 || a >= 90) lines.refuse(std::string(what) + ": " + lines.field(k) + " lies outside 0..90 degrees");
    return a;
  };
  long records = 0;
  int count = 0;
  // Crossings of columns without a bed cell need no line.
  std::vector<char> given(static_cast<std::size_t>(GSets.NoGridI + 2) * (GSets.NoGridJ + 2), 0);
  for (int i = 1; i < GSets.NoGridI; ++i)
    for (int j = 1; j < GSets.NoGridJ; ++j)
      if (bedCellOfColumn(i, j) == 0) given[static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j] = 1;
  while (nextRecord(lines, records)) {
    lines.requireFields(6, "i j a1 a2 f a4");
    const int i = static_cast<int>(lines.integer(0, "i", 0, GSets.NoGridI + 1));
    const int j = static_cast<int>(lines.integer(1, "j", 0, GSets.NoGridJ + 1));
    const double a1 = angle(2, "angle a1");
    const double a2 = angle(3, "angle a2");
    const double factor = lines.number(4, "the factor f", 0, 1);
    const double a4 = angle(5, "angle a4");
    if (!interiorCrossing(i, j)) continue;
    const long b = bedCellOfColumn(i, j);
    BSlopeCotNeg[b] = 1.0 / std::tan(a1 * c);
    BSlopeCotPos[b] = 1.0 / std::tan(a2 * c);
    BMinSlopeFactor[b] = factor;
    BSandSlideSlope[b] = std::tan(a4 * c);
    given[static_cast<std::size_t>(i) * (GSets.NoGridJ + 2) + j] = 1;
    ++count;
  }
  if (records == 0) refuseEmpty("bedangle");
  warnOfCrossingsNotGiven(given, "bedangle", "slope angles", 1, GSets.NoGridI - 1, 1, GSets.NoGridJ - 1,
                          [](int, int) { return std::string("the constants of F 109"); });
  logWrite("Have read %d bed angle data sets bedangle file\n", count);
  BedAngleFileFlag = 2;
}

}  // namespace quelm

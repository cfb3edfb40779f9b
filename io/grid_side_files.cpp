// The side files of a grid, read after the unstruc file: the structured grid
// levels (koordina), the non-erodible bed level (koomink or koomin), the bed
// roughness (bedrough) and the bed angles (bedangle). Each holds one line per
// grid line crossing (i, j); lines naming a crossing outside the tables are
// skipped or refused, never stored.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "common/input_file.h"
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
long lineLimit() { return static_cast<long>(NoGridI) * NoGridJ * 5; }

// A line (counted from 1 among the lines read) that ends early, holds
// something other than numbers, or a number that is not finite.
[[noreturn]] void refuseLine(std::FILE* f, const char* name, long line) {
  std::fclose(f);
  stopRun(-3, "Error in %s file: line %ld is short or damaged\n", name, line);
}

// A line whose level or position lies beyond the plausible bounds.
void checkPlausible(std::FILE* f, const char* name, long line, double x, double y, std::initializer_list<double> levels) {
  const bool levelsOk = std::all_of(levels.begin(), levels.end(), plausibleLevel);
  if (levelsOk && plausibleCoordinate(x) && plausibleCoordinate(y)) return;
  std::fclose(f);
  stopRun(-3, "Error in %s file: line %ld holds a level beyond %g m or a position beyond %g m\n", name, line,
          MaxLevelMagnitude, MaxCoordinateMagnitude);
}

// The end of a reading at a line that yielded `fieldsRead` of its fields. A
// line read only in part is damage (a cut, or a value that is not a number)
// and ends the process. A line of which no field can be read ends the
// reading and the values read before stand; when more than white space
// follows, the log says where the reading stopped, so that the rest of the
// file is not dropped unseen.
void endReading(std::FILE* f, const char* name, long line, int fieldsRead) {
  if (fieldsRead > 0) refuseLine(f, name, line);
  if (moreDataInFile(f))
    logWrite("Reading of %s file stopped at line %ld: the rest of the file is not used\n", name, line);
}

// Inside the [i][j] tables: lines 0..NoGridI + 1, 0..NoGridJ + 1.
bool onGridTable(int i, int j) { return i >= 0 && i <= NoGridI + 1 && j >= 0 && j <= NoGridJ + 1; }

// Inside the interior crossings 1..NoGridI - 1, 1..NoGridJ - 1.
bool interiorCrossing(int i, int j) { return i > 0 && i < NoGridI && j > 0 && j < NoGridJ; }

// The bed cell of column (i, j): that of its bottom cell, 0 for a column
// without cells or without a numbered bed cell.
long bedCellOfColumn(int i, int j) {
  const long bottom = static_cast<long>(GridZ[i][j][0]);
  if (bottom < 0 || bottom >= static_cast<long>(Cbed.size())) return 0;
  const long b = Cbed[bottom];
  return b >= 0 && b < static_cast<long>(BSlopeCotNeg.size()) ? b : 0;
}

// The rule for the non-erodible level when no koomin file exists.
void setDefaultNonErodibleLevel() {
  for (int i = 1; i <= NoGridI; ++i)
    for (int j = 1; j <= NoGridJ; ++j) {
      const double bed = GridZ[i][j][1];
      double level = bed - 10.0;
      if (FixedBedChoice == kFixedBedDepth)
        level = bed - FixedBedDepth;
      else if (FixedBedChoice == kFixedBedLevel)
        level = FixedBedLevel;
      Grid2D[grid2d::nonErodibleLevel][i][j] = level;
    }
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
// stay applied.
int readNonErodibleLevels(std::FILE* f, const char* name, const LevelFileWords& words, bool sixColumns) {
  const double tol = 1e-7 * std::max(UnstrucExtentX, UnstrucExtentY);
  const long limit = lineLimit();
  for (long line = 0; line < limit; ++line) {
    int i = 0, j = 0;
    double x = 0, y = 0, z = 0, unused = 0;
    const int read = sixColumns ? std::fscanf(f, "%d %d %lf %lf %lf %lf\n", &i, &j, &x, &y, &z, &unused)
                                : std::fscanf(f, "%d %d %lf %lf %lf\n", &i, &j, &x, &y, &z);
    if (read != (sixColumns ? 6 : 5)) {
      endReading(f, name, line + 1, read);
      break;
    }
    if (!allFinite({x, y, z, unused})) refuseLine(f, name, line + 1);
    checkPlausible(f, name, line + 1, x, y, {z});

    if (!onGridTable(i, j)) {
      logWrite(words.pointError, i, j);
      logWrite("The grid lines are numbered 0..%d in i and 0..%d in j\n", NoGridI + 1, NoGridJ + 1);
      return -58;
    }
    if (std::fabs(x - GridX[i][j]) > tol || std::fabs(y - GridY[i][j]) > tol) {
      logWrite(words.pointError, i, j);
      logWrite("X-values: grid: %lf, koomin: %lf\n", GridX[i][j], x);
      logWrite("Y-values: grid: %lf, koomin: %lf\n", GridY[i][j], y);
      return -58;
    }
    const double bed = GridZ[i][j][1];
    if (z > bed) {
      logWrite(words.aboveBed, i, j);
      if (NonErodibleLevelLowered == kNonErodibleLowered) {
        logWrite(words.lowering, z, bed);
        z = bed;
      }
    }
    Grid2D[grid2d::nonErodibleLevel][i][j] = z;
    if (yieldBlockOn()) Grid2D[grid2d::interfaceLevel][i][j] = z + 0.1;
  }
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
  const long limit = lineLimit();
  for (long line = 0; line < limit; ++line) {
    int i = 0, j = 0;
    double x = 0, y = 0, bed = 0, water = 0;
    const int read = std::fscanf(f, "%d %d %lf %lf %lf %lf\n", &i, &j, &x, &y, &bed, &water);
    if (read != 6) {
      endReading(f, name, line + 1, read);
      break;
    }
    if (!allFinite({x, y, bed, water})) refuseLine(f, name, line + 1);
    checkPlausible(f, name, line + 1, x, y, {bed, water});
    if (!onGridTable(i, j)) continue;
    GridX[i][j] = x;
    GridY[i][j] = y;
    GridZ[i][j][1] = bed;
    GridZ[i][j][NoGridK] = water;
    GridZ[i][j][NoGridK + 1] = water;
    Grid2D[grid2d::initialBedLevel][i][j] = bed;
  }
  std::fclose(f);
  if (InitialRegridFlag == kInitialGridKept) {
    logWrite("\n\nWarning: if you start a computation with a new water level given in the koordina file,\n");
    logWrite("you should specify an F 112 1 option in the control file. Otherwise, the metric is not\n");
    logWrite("correct initially.\n\n\n");
  }
}

int readKoomin() {
  if (std::FILE* f = openOptionalInputFile("koomink")) {
    const int result = readNonErodibleLevels(f, "koomink", KoominkWords, true);
    std::fclose(f);
    return result;
  }
  char name[40];
  sideFileName(name, sizeof name, "koomin");
  std::FILE* f = openOptionalInputFile(name);
  if (!f) {
    setStatus("Have not used %s file", name);
    setDefaultNonErodibleLevel();
    return 0;
  }
  const int result = readNonErodibleLevels(f, name, KoominWords, false);
  std::fclose(f);
  return result;
}

void readBedRoughness() {
  double ks = Roughness >= 0 ? Roughness : std::pow(26.0 / StricklerCoef, 6);
  if (ks <= 1e-5) ks = 1e-5;
  Roughness = ks;
  for (int i = 2; i <= NoGridI; ++i)
    for (int j = 2; j <= NoGridJ; ++j) GridRoughness[i][j] = ks;

  char name[40];
  sideFileName(name, sizeof name, "bedrough");
  std::FILE* f = openOptionalInputFile(name);
  if (!f) {
    setStatus("have not used %s file ", name);
    if (RoughnessOption == kRoughnessFromFile) stopRun(-5, "Error: bedrough file not found when using F 90 1\n\n");
    return;
  }
  int count = 0;
  const long limit = lineLimit();
  for (long line = 0; line < limit; ++line) {
    int i = 0, j = 0;
    double value = 0;
    const int read = std::fscanf(f, "B %d %d %lf\n", &i, &j, &value);
    if (read != 3) {
      endReading(f, name, line + 1, read);
      break;
    }
    if (!allFinite({value})) refuseLine(f, name, line + 1);
    if (!interiorCrossing(i, j)) continue;
    GridRoughness[i][j] = value;
    ++count;
  }
  std::fclose(f);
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
  for (int i = 2; i <= NoGridI; ++i)
    for (int j = 2; j <= NoGridJ; ++j) {
      const long b = bedCellOfColumn(i, j);
      BSlopeCotNeg[b] = SlopeCotNeg;
      BSlopeCotPos[b] = SlopeCotPos;
      BMinSlopeFactor[b] = MinSlopeFactor;
      BSandSlideSlope[b] = SandSlideSlope;
    }

  // Degrees to radians with pi taken as 3.1415, as the files were made with.
  constexpr double c = 0.01745277777777778;
  int count = 0;
  const long limit = lineLimit();
  for (long line = 0; line < limit; ++line) {
    int i = 0, j = 0;
    double a1 = 0, a2 = 0, factor = 0, a4 = 0;
    const int read = std::fscanf(f, "%d %d %lf %lf %lf %lf\n", &i, &j, &a1, &a2, &factor, &a4);
    if (read != 6) {
      endReading(f, "bedangle", line + 1, read);
      break;
    }
    if (!allFinite({a1, a2, factor, a4})) refuseLine(f, "bedangle", line + 1);
    if (!interiorCrossing(i, j)) continue;
    const long b = bedCellOfColumn(i, j);
    BSlopeCotNeg[b] = 1.0 / std::tan(a1 * c);
    BSlopeCotPos[b] = 1.0 / std::tan(a2 * c);
    BMinSlopeFactor[b] = factor;
    BSandSlideSlope[b] = std::tan(a4 * c);
    ++count;
  }
  std::fclose(f);
  logWrite("Have read %d bed angle data sets bedangle file\n", count);
  BedAngleFileFlag = 2;
}

}  // namespace quelm

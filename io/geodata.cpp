// The geodata reader and task letter V: the bed level of every grid point of
// the selected blocks from the nearest surveyed point in each quadrant.
#include "io/geodata.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "common/log.h"
#include "common/stop.h"
#include "common/survey_file.h"
#include "common/threads.h"
#include "io/io.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "common/output_file.h"

namespace quelm {

namespace {

// Room the point arrays get beyond the points counted.
constexpr int kSpareEntries = 5002;
// A window half-width above this means no window.
constexpr double kNoWindow = 10000;

// Why the last reading found no file to read ("cannot open file 'geodata'
// (No such file or directory)"); empty when the file was opened.
std::string OpenFailure;

// Notes in rezizo.bed that the point file could not be opened, with the
// system's reason.
void noteOpenFailure(std::FILE* log, const std::string& name, int error) {
  OpenFailure = "cannot open file '" + name + "' (" + std::strerror(error) + ")";
  std::fprintf(log, "Could not open file %s: %s\n", name.c_str(), OpenFailure.c_str());
}

std::string geodataFileName() {
  if (MpiBlock == 0) return "geodata";
  char name[40];
  std::snprintf(name, sizeof name, "geodata.mpi%d", MpiBlock);
  return name;
}

// A file whose last line has no line end may have been cut inside its last
// number ("-0.05" cut to "-0."), which still reads as a number: said, as the
// points are read all the same (files made by hand often end so).
void warnOfCutLastLine(std::FILE* data, const std::string& name) {
  if (std::fseek(data, -1, SEEK_END) != 0) return;
  const int last = std::fgetc(data);
  if (last == EOF || last == '\n') return;
  // The start of the last line, for its quote.
  long at = 0;
  std::rewind(data);
  for (int c = std::fgetc(data); c != EOF; c = std::fgetc(data))
    if (c == '\n') at = std::ftell(data);
  logWrite("Warning: %s ends without a line end, %s: if the file was cut short, its last point is read as the cut "
           "left it\n",
           name.c_str(), recordPlace(data, at).c_str());
}

// Counts the points of the file. A point that is not a finite number (before
// or after scaling), an E record that does not hold three numbers (a record
// cut short, a comment word with a capital E) and a point beyond the
// characters a pass examines are refused: the survey would be used without
// them. Points after a Z are not read, and the log says so.
int countPoints(std::FILE* data, std::FILE* log, const std::string& name) {
  int count = 0;
  const SurveyEnd end = walkSurveyPoints(data, FSets.GeoScale, FSets.GeoOffset, [&](double, double, double) {
    ++count;
    return count < INT_MAX - kSpareEntries;
  });
  if (end.kind == SurveyEnd::NotFinite || end.kind == SurveyEnd::TooLarge) {
    const std::string where = recordPlace(data, end.at);
    std::fclose(data);
    std::fclose(log);
    if (end.kind == SurveyEnd::NotFinite)
      stopRun(-4, "Error in file %s: point %d, %s, is not a finite number\n", name.c_str(), count + 1, where.c_str());
    stopRun(-4,
            "Error in file %s: point %d, %s, holds %g, beyond %g in magnitude: no survey holds such a coordinate "
            "or level\n",
            name.c_str(), count + 1, where.c_str(), end.value, MaxSurveyMagnitude);
  }
  if (end.kind == SurveyEnd::TrailingData) {
    const std::string where = recordPlace(data, end.at);
    std::fclose(data);
    std::fclose(log);
    stopRun(-4,
            "Error in file %s: point %d, %s, holds more than its x, y and z on its line: an extra column, or "
            "bytes that are not numbers\n",
            name.c_str(), count + 1, where.c_str());
  }
  if (end.kind == SurveyEnd::CutRecord || end.kind == SurveyEnd::BeyondLimit) {
    const std::string where = recordPlace(data, end.at);
    std::fclose(log);
    std::fclose(data);
    if (end.kind == SurveyEnd::CutRecord)
      stopRun(-4,
              "Error in file %s: point %d, %s,\ndoes not hold three numbers: every capital E starts a point and "
              "must be followed by its x, y and z\n",
              name.c_str(), count + 1, where.c_str());
    stopRun(-4,
            "Error in file %s: point %d, %s,\nlies beyond the first %ld characters that are read (a record "
            "counting as one)\n",
            name.c_str(), count + 1, where.c_str(), MaxSurveyCharacters);
  }
  if (end.kind == SurveyEnd::EndMark) {
    const long after = nextSurveyPointAt(data);
    if (after >= 0) {
      const std::string mark = recordPlace(data, end.at), point = recordPlace(data, after);
      logWrite("Warning: the Z of %s, %s, ends its points: the E records after it (first %s) are not read\n",
               name.c_str(), mark.c_str(), point.c_str());
    }
  }
  if (end.kind == SurveyEnd::EndOfFile) warnOfCutLastLine(data, name);
  return count;
}

bool allocatePoints(int count) {
  const std::size_t n = static_cast<std::size_t>(count) + kSpareEntries;
  return GeoX.allocate(n) && GeoY.allocate(n) && GeoZ.allocate(n);
}

// Weighting F 129 names; a value that names none falls back to inverse
// distance, said once.
int weightingMethod() {
  if (FSets.GeoInterpMethod == kGeoInverseDistance || FSets.GeoInterpMethod == kGeoLinearPairs) return FSets.GeoInterpMethod;
  static bool said = false;
  if (!said)
    logWrite("Warning: F 129 = %d names no weighting of the geodata points: inverse distance (0) is used\n",
             FSets.GeoInterpMethod);
  said = true;
  return 0;
}

bool blockTakesGeodata(const Block& b) { return b.zLevelFlag == 1 && b.blockType != 1 && b.skipFlag == 0; }

// What a thread part of a block's grid lines writes to rezizo.bed, and how
// many of its grid points had no point in any quadrant.
struct PartReport {
  std::string text;
  int empty = 0;
  int far = 0;  // grid points whose nearest point lies beyond FarSpacings grid spacings
};

// A grid point whose nearest survey point lies farther than this many grid
// spacings takes its level from a place the survey does not describe.
constexpr double FarSpacings = 10;

struct Extent {
  double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
  void add(double x, double y) {
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
  }
  bool holds(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
  std::string text() const {
    char line[160];
    std::snprintf(line, sizeof line, "x %g to %g m, y %g to %g m", xMin, xMax, yMin, yMax);
    return line;
  }
};

// The grid lines of block b (their points' x and y) and the mean spacing
// of its grid lines.
Extent blockExtent(const Block& b) {
  Extent e;
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) e.add(GridX[i][j], GridY[i][j]);
  return e;
}

double meanSpacing(const Block& b, const Extent& e) {
  const int ni = std::max(b.iLast - b.iFirst + 1, 1), nj = std::max(b.jLast - b.jFirst + 1, 1);
  return std::max((e.xMax - e.xMin) / ni, (e.yMax - e.yMin) / nj);
}

void appendDetails(PartReport& report, int i, int j, const QuadrantPoints& q, const BedEstimate& e) {
  appendFormat(report.text, "Details point (%d,%d) z-value: %lf ", i, j, GridZ[i][j][1]);
  appendFormat(report.text, "d: %lf %lf %lf %lf, w: %lf %lf %lf %lf, zg: %lf %lf %lf %lf\n", q.distance[NE],
               q.distance[NW], q.distance[SW], q.distance[SE], e.weight[NE], e.weight[NW], e.weight[SW],
               e.weight[SE], q.z[NE], q.z[NW], q.z[SW], q.z[SE]);
}

// The bed level of grid point (i, j). With debug letter D a quadrant point
// nearer than F 47 is taken as it is. A grid point with no point around it
// keeps its level: 0 would be a wrong bed.
void interpolateGridPoint(int i, int j, int method, double farDistance, PartReport& report) {
  const QuadrantPoints q =
      findQuadrantPoints(GridX[i][j], GridY[i][j], GeoX.data(), GeoY.data(), GeoZ.data(), NoGeoPoints, FSets.GeoSearchRadius);
  double nearest = 1e300;
  for (int k = 0; k < 4; ++k)
    if (q.found(k)) nearest = std::min(nearest, q.distance[k]);
  if (nearest < 1e300 && nearest > farDistance) ++report.far;
  const bool debug = FSets.DebugLetter == 'D';
  if (debug) {
    for (const int quadrant : {SE, SW, NW, NE})
      if (q.found(quadrant) && q.distance[quadrant] < FSets.GeoExactDistance) {
        GridZ[i][j][1] = q.z[quadrant];
        appendFormat(report.text, "Using exact value for %d %d: %lf\n", i, j, q.z[quadrant]);
        return;
      }
    appendFormat(report.text, "Interpolation point (%6d,%6d) from %6d %6d %6d %6d\n", i, j,
                 std::max(q.index[NE], 0), std::max(q.index[NW], 0), std::max(q.index[SW], 0),
                 std::max(q.index[SE], 0));
  }
  const BedEstimate e = interpolateFromQuadrants(q, method);
  if (e.empty) {
    appendFormat(report.text, "\nWarning, null value first loop for i,j=%d %d\n", i, j);
    ++report.empty;
  } else {
    if (e.approximate) appendFormat(report.text, "\nWarning, using approximate value for i,j=%d %d\n", i, j);
    GridZ[i][j][1] = e.z;
  }
  if (debug) appendDetails(report, i, j, q, e);
  if (e.approximate || e.empty) appendFormat(report.text, "Warning, scewed value for i,j=%d %d\n", i, j);
}

// The grid lines of block b in thread parts; each part's log lines are
// written after the loop in part order, so the log does not depend on
// timing.
// Returns how many of the block's grid points took their level from points
// farther than FarSpacings grid spacings.
int interpolateBlock(int b, int method, std::FILE* log) {
  const Block& block = Blocks[b];
  const double farDistance = FarSpacings * meanSpacing(block, blockExtent(block));
  const int first = block.iFirst - 1, last = block.iLast;
  const int parts = std::max(FSets.NoThreads, 1);
  std::vector<PartReport> reports(parts);
#pragma omp parallel for schedule(static)
  for (int part = 0; part < parts; ++part) {
    int lo, hi;
    threadPart(first, last, part, parts, lo, hi);
    for (int i = lo; i <= hi; ++i)
      for (int j = block.jFirst - 1; j <= block.jLast; ++j)
        interpolateGridPoint(i, j, method, farDistance, reports[part]);
  }
  int empty = 0, far = 0;
  for (const PartReport& r : reports) {
    std::fputs(r.text.c_str(), log);
    empty += r.empty;
    far += r.far;
  }
  if (empty > 0)
    logWrite("Warning: %d grid points of block %d have no geodata point around them: their bed levels are kept "
             "(see rezizo.bed)\n",
             empty, b);
  return far;
}

// A survey from the wrong place (other coordinates, a missing F 225 shift)
// would set every bed level from points far away without a word: the log
// and the standard error warn when no point lies within the grid's extent,
// or when most grid points took their level from points farther than
// FarSpacings grid spacings.
void warnIfSurveyMissesGrid(int farPoints) {
  Extent grid, survey;
  int gridPoints = 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!blockTakesGeodata(Blocks[b])) continue;
    const Extent e = blockExtent(Blocks[b]);
    grid.add(e.xMin, e.yMin);
    grid.add(e.xMax, e.yMax);
    gridPoints += (Blocks[b].iLast - Blocks[b].iFirst + 2) * (Blocks[b].jLast - Blocks[b].jFirst + 2);
  }
  if (gridPoints == 0) return;
  int inside = 0;
  for (int k = 0; k < NoGeoPoints; ++k) {
    survey.add(GeoX[k], GeoY[k]);
    inside += grid.holds(GeoX[k], GeoY[k]);
  }
  const bool none = inside == 0, mostFar = 2 * farPoints > gridPoints;
  if (!none && !mostFar) return;
  char text[700];
  if (none)
    std::snprintf(text, sizeof text,
                  "Warning: no point of %s lies within the grid's extent (%s): its %d points lie at %s, and letter V "
                  "set the bed levels from points outside the grid. Check the survey's coordinates (F 225 scales "
                  "and shifts them)\n",
                  geodataFileName().c_str(), grid.text().c_str(), NoGeoPoints, survey.text().c_str());
  else
    std::snprintf(text, sizeof text,
                  "Warning: %d of the %d grid points took their bed level from points of %s farther than %g grid "
                  "spacings: the survey (%s) describes little of the grid (%s)\n",
                  farPoints, gridPoints, geodataFileName().c_str(), FarSpacings, survey.text().c_str(),
                  grid.text().c_str());
  logWrite("%s", text);
  std::fputs(text, stderr);
}

}  // namespace

QuadrantPoints findQuadrantPoints(double x0, double y0, const double* x, const double* y, const double* z, int n,
                                  double radius) {
  QuadrantPoints q;
  const bool window = radius <= kNoWindow;
  for (int k = 0; k < n; ++k) {
    const double dx = x[k] - x0, dy = y[k] - y0;
    if (window && !(std::fabs(dx) < radius && std::fabs(dy) < radius)) continue;
    const int quadrant = dy >= 0 ? (dx >= 0 ? NE : NW) : (dx >= 0 ? SE : SW);
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < q.distance[quadrant]) {
      q.distance[quadrant] = d;
      q.index[quadrant] = k;
      q.z[quadrant] = z[k];
    }
  }
  return q;
}

BedEstimate interpolateFromQuadrants(const QuadrantPoints& q, int method) {
  BedEstimate e;
  const double* d = q.distance;
  const bool pairA = q.found(NE) && q.found(SW), pairB = q.found(NW) && q.found(SE);
  if (!pairA && !pairB) {
    int found = 0;
    for (int k = 0; k < 4; ++k) found += q.found(k);
    e.approximate = found > 0;
    e.empty = found == 0;
    for (int k = 0; k < 4; ++k)
      if (q.found(k)) e.weight[k] = 1.0 / found;
  } else if (!pairA) {
    e.weight[NW] = d[SE] / (d[SE] + d[NW]);
    e.weight[SE] = d[NW] / (d[SE] + d[NW]);
  } else if (!pairB) {
    e.weight[NE] = d[SW] / (d[SW] + d[NE]);
    e.weight[SW] = d[NE] / (d[SW] + d[NE]);
  } else if (method == 1) {
    // Each diagonal pair interpolates along itself; the pair whose points
    // are nearer in sum gets the larger share.
    const double s = (d[NE] + d[SW]) / (d[NE] + d[NW] + d[SW] + d[SE]);
    e.weight[NE] = (1 - s) * d[SW] / (d[NE] + d[SW]);
    e.weight[SW] = (1 - s) * d[NE] / (d[NE] + d[SW]);
    e.weight[NW] = s * d[SE] / (d[NW] + d[SE]);
    e.weight[SE] = s * d[NW] / (d[NW] + d[SE]);
  } else {
    double sum = 0;
    for (int k = 0; k < 4; ++k) sum += 1.0 / (d[k] + 1e-20);
    for (int k = 0; k < 4; ++k) e.weight[k] = 1.0 / (d[k] + 1e-20) / sum;
  }
  for (int k = 0; k < 4; ++k) e.z += e.weight[k] * q.z[k];
  return e;
}

void readGeodata() {
  const std::string name = geodataFileName();
  std::FILE* log = openOutputOrStop("rezizo.bed", OutputStart::Anew);
  OpenFailure.clear();
  std::FILE* data = openOptionalInputFile(name.c_str());
  if (!data) {
    noteOpenFailure(log, name, errno);
    std::fclose(log);
    return;
  }
  const int count = countPoints(data, log, name);
  std::fclose(data);
  std::fprintf(log, "Number of points in geodata file: %d\n", count);
  if (!allocatePoints(count)) {
    std::fclose(log);
    stopRun(-3, "Error: could not allocate the %d points of %s\n", count, name.c_str());
  }
  data = openOptionalInputFile(name.c_str());
  if (!data) {
    noteOpenFailure(log, name, errno);
    std::snprintf(StatusText, sizeof StatusText, "could not open file %s ", name.c_str());
    std::fclose(log);
    NoGeoPoints = 0;  // zero-filled points would give a bed at 0
    return;
  }
  long n = 0;
  walkSurveyPoints(data, FSets.GeoScale, FSets.GeoOffset, [&](double x, double y, double z) {
    GeoX[n] = x;
    GeoY[n] = y;
    GeoZ[n] = z;
    if (std::fabs(GeoX[n]) > 1e12) std::fprintf(log, "xg = %le\n", GeoX[n]);
    ++n;
    return n < count;
  });
  std::fclose(data);
  std::fprintf(log, "Number of points read from geodata file: %ld\n", n);
  closeOutputOrStop(log, "rezizo.bed");
  // Only the points read in both passes count, should the file have changed.
  NoGeoPoints = static_cast<int>(n);
}

void requireGeodataPoints(char letter, const char* what) {
  if (NoGeoPoints == 0) readGeodata();
  if (NoGeoPoints > 0) return;
  if (!OpenFailure.empty())
    stopRun(-4, "Error: %s: letter %c has no bed points to set the %s from (see rezizo.bed)\n", OpenFailure.c_str(),
            letter, what);
  stopRun(-4, "Error: no bed point could be read from %s (see rezizo.bed): letter %c does not set the %s\n",
          geodataFileName().c_str(), letter, what);
}

int interpolateBedFromGeodata() {
  requireGeodataPoints('V', "bed levels");
  std::FILE* log = openOutputOrStop("rezizo.bed", OutputStart::Append);
  const int method = weightingMethod();
  int farPoints = 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    if (!blockTakesGeodata(Blocks[b])) continue;
    std::snprintf(StatusText, sizeof StatusText, " Interpolating block %d ", b);
    farPoints += interpolateBlock(b, method, log);
  }
  std::snprintf(StatusText, sizeof StatusText, "Finished bed interpolation");
  closeOutputOrStop(log, "rezizo.bed");
  warnIfSurveyMissesGrid(farPoints);
  // Only the grid points moved: a flow computed before the cells are built
  // again runs on the old bed.
  logWrite("Letter V set the bed levels of the grid points from geodata; the cells keep their levels until "
           "letter Y regenerates them (F 2 UVYWM)\n");
  return 0;
}

}  // namespace quelm

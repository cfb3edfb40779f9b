// Profile output at the points of the "interpol" file: vertical profiles
// (interres), the discharge across the polyline (interres14) and two
// vertical sections along it for ParaView (ParaView2c, ParaView2cc).
//
// A point's values come from four columns: the top cell whose centre lies
// nearest in plan, its neighbours in i and in j on the point's side and
// their common diagonal neighbour, weighted bilinearly from the point's
// position in the quadrilateral of their centres. A side without a
// neighbour takes the nearer row's value, so nothing is extrapolated, a
// point at a cell centre gets that cell's value and a mirror-symmetric flow
// gives mirror-symmetric profiles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "common/log.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "grid/column_walk.h"
#include "io/io.h"
#include "io/output_files.h"
#include "io/profile_stencil.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr double SearchStart = 10000;

// "k" selects a file kind when F 48 or the eleventh F 329 value is k.
bool kind(int k) { return OutputOption == k || FSets.WriteFileFlag[10] == k; }

bool variableList() {
  return FSets.InterresOption == kInterresVariableList || FSets.WriteFileFlag[kWriteProfileKind] == kProfileKindVariableList;
}

// ---- The interpol table -------------------------------------------------------

// True when an option asks for profile output (F 48, F 309 or the eleventh
// F 329 value); without one, the file alone asks for the default profiles
// and its absence is no matter for a warning.
bool profilesAskedFor() {
  const bool profileKind = OutputOption >= kProfileKindFirst && OutputOption <= kProfileKindLast;
  const bool lineKind = OutputOption == kOutputSectionVelocities || OutputOption == kOutputInterres14 ||
                        OutputOption == kOutputSectionConcentrations;
  return profileKind || lineKind || interresAsked() || profileKindAsked();
}

// A pass over the file examines at most this many characters (a record
// counting as one).
constexpr int kMaxExamined = 300000;

// The place of the next capital M of `f` from its reading position on, or
// -1 when there is none. The file is a regular file, so it has an end.
long nextRecordAt(std::FILE* f) {
  for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f))
    if (ch == 'M') return std::ftell(f) - 1;
  return -1;
}

// Ends the process when an M record lies beyond what the table is read to:
// it would be left out without a word.
void refuseRecordBeyondLimit(std::FILE* f, int count, bool tableFull) {
  const long at = nextRecordAt(f);
  if (at < 0) return;
  const std::string where = recordPlace(f, at);
  if (tableFull)
    stopRun(-1,
            "Error in interpol file: M data set %d, %s,\n"
            "lies beyond the %d points that the table holds: give at most %d points\n",
            count + 1, where.c_str(), MaxInterpolPoints, MaxInterpolPoints);
  stopRun(-1,
          "Error in interpol file: M data set %d, %s,\n"
          "lies beyond the first %d characters that are read (a record counting as one): put the points "
          "first and shorten the text between them\n",
          count + 1, where.c_str(), kMaxExamined);
}

// True when an option selects a kind of profile lines for interres; without
// one the interres files are written without point lines.
bool profileLinesAsked() {
  for (int k = kProfileKindFirst; k <= kProfileKindLast; ++k)
    if (kind(k)) return true;
  return variableList();
}

// Reads the M records of "interpol". Returns false when there is no file.
// Every capital M starts a point and must be followed by its x and y: a
// record cut short, or a word with a capital M taken for one, would put a
// profile at a point the user never gave. A record beyond the table's
// 10000 points or the characters read is refused, never left out.
bool readInterpolTable() {
  const OpenFile file(openOptionalInputFile("interpol"));
  std::FILE* f = file.get();
  if (!f) {
    if (profilesAskedFor()) logWrite("Warning: Have not been able to open interpol file\n\n");
    InterpolLast = -2;
    return false;
  }
  int count = 0, examined = 0;
  for (; examined < kMaxExamined && count < MaxInterpolPoints; ++examined) {
    const int ch = std::fgetc(f);
    if (ch == EOF) break;
    if (ch != 'M') continue;
    const long at = std::ftell(f) - 1;
    double x = 0, y = 0;
    const int read = std::fscanf(f, "%lf %lf", &x, &y);
    if (read != 2 || !std::isfinite(x) || !std::isfinite(y)) {
      const std::string where = recordPlace(f, at);
      stopRun(-1,
              "Error in interpol file: M data set %d, %s,\n"
              "%s: every capital M starts a point and must be followed by its x and y\n",
              count + 1, where.c_str(), read != 2 ? "does not hold two numbers" : "holds a number that is not finite");
    }
    if (!recordLineEnds(f)) {
      const std::string where = recordPlace(f, at);
      stopRun(-1,
              "Error in interpol file: M data set %d, %s,\n"
              "holds more than its x and y on its line: an extra column, or bytes that are not numbers\n",
              count + 1, where.c_str());
    }
    InterpolX[count] = x;
    InterpolY[count] = y;
    ++count;
  }
  if (count == MaxInterpolPoints || examined == kMaxExamined)
    refuseRecordBeyondLimit(f, count, count == MaxInterpolPoints);
  logWrite("Have read %d M data sets from the interpol file\n", count);
  // An empty file (or one cut before its first record) where profiles are
  // asked for says so, as a missing one does.
  if (count == 0 && profilesAskedFor())
    logWrite("Warning: the interpol file holds no M record (a profile point): the profiles asked for are not "
             "written\n");
  if (count > 0 && !profileLinesAsked())
    logWrite("Warning: no option selects a kind of profile (F 48 2 to 6, F 309 101, or the eleventh F 329 value "
             "2 to 6 or 16): the interres files are written without profiles\n");
  InterpolLast = count - 1;
  return true;
}

}  // namespace

void readInterpolPoints() {
  if (InterpolLast == -1) readInterpolTable();
}

namespace {

// ---- The stencil of a point ------------------------------------------------------

// A position or a vector in plan.
struct PlanPoint {
  double x = 0, y = 0;
};

PlanPoint operator+(PlanPoint a, PlanPoint b) { return {a.x + b.x, a.y + b.y}; }
PlanPoint operator-(PlanPoint a, PlanPoint b) { return {a.x - b.x, a.y - b.y}; }
PlanPoint operator*(double f, PlanPoint a) { return {f * a.x, f * a.y}; }
double cross(PlanPoint a, PlanPoint b) { return a.x * b.y - a.y * b.x; }

PlanPoint centre(int c) { return {Cxcenter[c], Cycenter[c]}; }
PlanPoint corner(int p) { return {Px[p], Py[p]}; }

// The neighbour column of top cell c towards +i (sign 1) or -i (sign -1),
// or in j when `alongJ`.
int neighbourColumn(int c, bool alongJ, int sign) {
  if (c < 1) return 0;
  if (alongJ) return topCellOf(sign > 0 ? Ccelln[c] : Ccells[c]);
  return topCellOf(sign > 0 ? Ccelle[c] : Ccellw[c]);
}

// (a, b) with d = a u + b v; false when u and v are parallel.
bool solve2(PlanPoint u, PlanPoint v, PlanPoint d, double& a, double& b) {
  const double det = cross(u, v);
  if (det == 0 || !std::isfinite(det)) return false;
  a = cross(d, v) / det;
  b = cross(u, d) / det;
  return true;
}

// The position (xi, eta) of p in the quadrilateral q00, q10, q01, q11 of the
// bilinear map q00 + xi e + eta f + xi eta g: Newton's method from the
// position in the parallelogram of q00, q10, q01, which is exact there.
bool inverseBilinear(const PlanPoint q[4], PlanPoint p, double& xi, double& eta) {
  const PlanPoint e = q[1] - q[0], f = q[2] - q[0], g = q[3] - q[1] - q[2] + q[0];
  if (!solve2(e, f, p - q[0], xi, eta)) return false;
  for (int n = 0; n < 30; ++n) {
    const PlanPoint r = q[0] + xi * e + eta * f + (xi * eta) * g - p;
    double dXi, dEta;
    if (!solve2(e + eta * g, f + xi * g, r, dXi, dEta)) return false;
    xi -= dXi;
    eta -= dEta;
    if (std::fabs(dXi) + std::fabs(dEta) < 1e-15) break;
  }
  return std::isfinite(xi) && std::isfinite(eta);
}

// The four columns on one side of c0 in i and in j, and the point's
// position in the quadrilateral of their centres.
struct Quadrant {
  int cells[NoStencilCells] = {0};  // c0, the j neighbour, the i neighbour, the diagonal
  double xi = 0, eta = 0;           // the point's position: along i, along j
  bool located = false;
};

// The quadrant of c0 towards signI in i and signJ in j. In place of a
// missing neighbour's centre the quadrilateral takes the point one cell
// width (axis vector) beyond c0's, in place of a missing diagonal's the
// corner that completes the parallelogram; what such a corner contributes
// is settled by the weights (bilinearWeights).
Quadrant quadrant(int c0, PlanPoint p, PlanPoint axisI, PlanPoint axisJ, int signI, int signJ) {
  Quadrant q;
  const int ci = neighbourColumn(c0, false, signI), cj = neighbourColumn(c0, true, signJ);
  int cd = 0;
  if (ci && cj) {
    cd = neighbourColumn(ci, true, signJ);
    if (cd == 0) cd = neighbourColumn(cj, false, signI);
  }
  q.cells[0] = c0;
  q.cells[1] = cj;
  q.cells[2] = ci;
  q.cells[3] = cd;
  PlanPoint corners[4];
  corners[0] = centre(c0);
  corners[1] = ci ? centre(ci) : corners[0] + double(signI) * axisI;
  corners[2] = cj ? centre(cj) : corners[0] + double(signJ) * axisJ;
  corners[3] = cd ? centre(cd) : corners[1] + corners[2] - corners[0];
  q.located = inverseBilinear(corners, p, q.xi, q.eta);
  return q;
}

// v held to 0..1 (a negative zero becomes 0, so no weight prints as -0).
double unitInterval(double v) { return v > 0 ? (v < 1 ? v : 1.0) : 0.0; }

// Bilinear weights of the quadrant's cells. A missing neighbour in i or j
// gives its weight to the cell of the nearer row (c0's), the diagonal's to
// the other neighbour; a missing diagonal alone leaves the linear
// interpolation in the triangle of the three others.
void bilinearWeights(const Quadrant& q, ProfileStencil& s) {
  const double xi = unitInterval(q.xi), eta = unitInterval(q.eta);
  const int c0 = q.cells[0], cj = q.cells[1], ci = q.cells[2], cd = q.cells[3];
  double w0 = (1 - xi) * (1 - eta), wj = (1 - xi) * eta, wi = xi * (1 - eta), wd = xi * eta;
  if (!ci) {
    w0 += wi;
    wj += wd;
    wi = wd = 0;
  }
  if (!cj) {
    w0 += wj;
    wi += wd;
    wj = wd = 0;
  }
  if (ci && cj && !cd) {
    const double sum = std::max(1.0, xi + eta);
    wi = xi / sum;
    wj = eta / sum;
    w0 = 1 - wi - wj;
    wd = 0;
  }
  const int cells[NoStencilCells] = {c0, cj, ci, cd};
  const double weights[NoStencilCells] = {w0, wj, wi, wd};
  for (int k = 0; k < NoStencilCells; ++k) {
    s.cell[k] = cells[k];
    s.weight[k] = cells[k] ? weights[k] : 0.0;
  }
}

}  // namespace

int nearestTopCell(double x, double y) {
  int best = 0;
  double bestDistance = SearchStart;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    const double d = std::hypot(Cxcenter[c] - x, Cycenter[c] - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

// The point's side in i and j is first taken from c0's own axes, then
// corrected when the point lies on the other side of c0's centre in the
// quadrilateral of centres (a distorted grid); a point outside every
// quadrilateral is held at its edge.
ProfileStencil profileStencilAround(int c0, double x, double y) {
  ProfileStencil s;
  if (c0 < 1) return s;
  const PlanPoint p{x, y};
  const PlanPoint p1 = corner(Cpoint1[c0]), p2 = corner(Cpoint2[c0]), p3 = corner(Cpoint3[c0]),
                  p4 = corner(Cpoint4[c0]);
  const PlanPoint axisI = 0.5 * (p2 + p3 - p1 - p4), axisJ = 0.5 * (p3 + p4 - p1 - p2);
  double along = 0, across = 0;  // the point's offset from the centre in cell widths
  if (!solve2(axisI, axisJ, p - centre(c0), along, across)) {
    s.cell[0] = c0;
    s.weight[0] = 1;
    return s;
  }
  int signI = along >= 0 ? 1 : -1, signJ = across >= 0 ? 1 : -1;
  Quadrant q = quadrant(c0, p, axisI, axisJ, signI, signJ);
  for (int attempt = 0; attempt < 2 && q.located; ++attempt) {
    const bool flipI = q.xi < -1e-12 && neighbourColumn(c0, false, -signI);
    const bool flipJ = q.eta < -1e-12 && neighbourColumn(c0, true, -signJ);
    if (!flipI && !flipJ) break;
    if (flipI) signI = -signI;
    if (flipJ) signJ = -signJ;
    q = quadrant(c0, p, axisI, axisJ, signI, signJ);
  }
  if (!q.located) q.xi = q.eta = 0;
  bilinearWeights(q, s);
  const bool beyondI = std::fabs(along) > 0.5 + 1e-9 && !neighbourColumn(c0, false, along >= 0 ? 1 : -1);
  const bool beyondJ = std::fabs(across) > 0.5 + 1e-9 && !neighbourColumn(c0, true, across >= 0 ? 1 : -1);
  s.offGrid = beyondI || beyondJ;
  return s;
}

ProfileStencil profileStencil(double x, double y) { return profileStencilAround(nearestTopCell(x, y), x, y); }

namespace {

// The weighted mean of f over the stencil's cells; `guard` is added to the
// weight sum. A stencil without weight gives 0.
template <class F>
double stencilValue(const int cell[], const double weight[], F f, double guard = 0) {
  double sum = 0, weights = 0;
  for (int k = 0; k < NoStencilCells; ++k) {
    if (weight[k] == 0) continue;
    sum += weight[k] * f(cell[k]);
    weights += weight[k];
  }
  weights += guard;
  return weights > 0 ? sum / weights : 0.0;
}

// Walks the four columns down level by level, at most NoGridK + 1 levels,
// calling level(cells, weights) while any weighted column has a cell; a
// column that runs out of cells drops out of the weighting.
template <class Level>
void plainWalk(ProfileStencil s, Level level) {
  for (int n = 0; n <= GSets.NoGridK; ++n) {
    bool any = false;
    for (int k = 0; k < NoStencilCells; ++k) any = any || (s.cell[k] != 0 && s.weight[k] > 0);
    if (!any) return;
    level(s.cell, s.weight);
    for (int k = 0; k < NoStencilCells; ++k) {
      if (s.cell[k] != 0) s.cell[k] = Ccellb[s.cell[k]];
      if (s.cell[k] == 0) s.weight[k] = 0;
    }
  }
}

double speed(int c) { return std::sqrt(U[c] * U[c] + V[c] * V[c]); }

// ---- interres -------------------------------------------------------------------

// Bed and water level at (x, y) from the corners of the nearest grid cell
// of the structured grid; a point off the wetted grid holds no water, its
// water level is its bed level.
void writeLevels(std::FILE* f, double x, double y, bool offGrid) {
  int bi = 0, bj = 0;
  double bestDistance = SearchStart;
  for (int i = 2; i <= GSets.NoGridI; ++i) {
    for (int j = 2; j <= GSets.NoGridJ; ++j) {
      const double cx = 0.25 * (GridX[i][j] + GridX[i - 1][j] + GridX[i - 1][j - 1] + GridX[i][j - 1]);
      const double cy = 0.25 * (GridY[i][j] + GridY[i - 1][j] + GridY[i - 1][j - 1] + GridY[i][j - 1]);
      const double d = std::hypot(cx - x, cy - y);
      if (d < bestDistance) {
        bestDistance = d;
        bi = i;
        bj = j;
      }
    }
  }
  double bed = 0, water = 0, weights = 0;
  if (bi > 0) {
    const int ci[4] = {bi, bi - 1, bi - 1, bi}, cj[4] = {bj, bj, bj - 1, bj - 1};
    for (int n = 0; n < 4; ++n) {
      const double dx = GridX[ci[n]][cj[n]] - x, dy = GridY[ci[n]][cj[n]] - y;
      const double w = 1.0 / std::sqrt(dx * dx + dy * dy + 1e-20);
      bed += w * GridZ[ci[n]][cj[n]][1];
      water += w * GridZ[ci[n]][cj[n]][GSets.NoGridK];
      weights += w;
    }
  }
  bed /= weights + 1e-20;
  water /= weights + 1e-20;
  std::fprintf(f, "Z %lf %lf %lf %lf\n", x, y, bed, offGrid ? bed : water);
}

void writeStencilLine(std::FILE* f, double x, double y, const ProfileStencil& s) {
  std::fprintf(f, "M %lf %lf %d %d %d %d %lf %lf %lf %lf\n", x, y, s.cell[0], s.cell[1], s.cell[2], s.cell[3],
               s.weight[0], s.weight[1], s.weight[2], s.weight[3]);
}

// Height, velocities, k and epsilon of one level; `end` closes the values.
void writeFlowLevel(std::FILE* f, const int cell[], const double weight[], const char* end) {
  auto v = [&](const Vec1<double>& a) { return stencilValue(cell, weight, [&](int c) { return a[c]; }); };
  std::fprintf(f, "%lf %lf %lf %lf %lf %lf%s", v(Czcenter), v(U), v(V), v(W), v(Ck), v(Ceps), end);
}

// Writes the lines of point p for the kind that the options select.
void writePoint(std::FILE* f, int p) {
  const double x = InterpolX[p], y = InterpolY[p];
  if (kind(4)) {
    writeLevels(f, x, y, profileStencil(x, y).offGrid);
    return;
  }
  if (!(OutputOption >= kProfileKindFirst || interresAsked() || profileKindAsked())) return;

  const int c0 = nearestTopCell(x, y);
  // Points are counted from 1, as the reader's messages count its M records.
  if (c0 == 0)
    logWrite("Warning: no top cell lies within %g m of interpol point %d (%lf, %lf)\n", SearchStart, p + 1, x, y);
  // A point off the wetted grid carries no water: its profile has no cells
  // and no levels, its speed and its discharge are 0.
  const ProfileStencil around = profileStencilAround(c0, x, y);
  const ProfileStencil s = around.offGrid ? ProfileStencil{} : around;
  auto height = [&](const int cell[], const double weight[]) {
    return stencilValue(cell, weight, [](int c) { return Czcenter[c]; });
  };

  if (kind(2)) {
    writeStencilLine(f, x, y, s);
    plainWalk(s, [&](const int cell[], const double weight[]) { writeFlowLevel(f, cell, weight, "\n"); });
  } else if (kind(3)) {
    std::fprintf(f, "Q %lf %lf\n", x, y);
    plainWalk(s, [&](const int cell[], const double weight[]) {
      std::fprintf(f, "%lf", height(cell, weight));
      for (int n = 0; n < FSets.NoComponents; ++n)
        std::fprintf(f, " %e", stencilValue(cell, weight, [&](int c) { return Ccomp[n][c]; }));
      std::fprintf(f, "\n");
    });
  } else if (kind(6)) {
    std::fprintf(f, "C %lf %lf\n", x, y);
    plainWalk(s, [&](const int cell[], const double weight[]) {
      std::fprintf(f, "%lf", height(cell, weight));
      for (int g = 0; g <= GSets.NoSizes; ++g)
        std::fprintf(f, " %e", stencilValue(cell, weight, [&](int c) { return conc[g][c]; }));
      std::fprintf(f, "\n");
    });
  } else if (kind(5)) {
    // No speed at a point off the wetted grid.
    const double surfaceSpeed = c0 >= 1 && !around.offGrid ? stencilValue(s.cell, s.weight, speed) : 0.0;
    std::fprintf(f, "N %lf %lf %lf\n", x, y, surfaceSpeed);
  } else if (variableList()) {
    writeStencilLine(f, x, y, s);
    plainWalk(s, [&](const int cell[], const double weight[]) {
      writeFlowLevel(f, cell, weight, " ");
      for (int g = 1; g <= GSets.NoSizes; ++g)
        std::fprintf(f, " %e", stencilValue(cell, weight, [&](int c) { return conc[g][c]; }));
      std::fprintf(f, " %lf\n", 2 * stencilValue(cell, weight, [](int c) { return Ckdist[c]; }));
    });
  }
}

void writeInterres(int numbered) {
  char name[FileNameSize];
  std::FILE* f = openResultOutput(name, sizeof name, {"interres", "", "interres.", "interres.mpi%d.", 3, ""},
                                  "cannot open file 'interres' ", numbered > 0 || numberedOutput());
  if (variableList())
    std::fprintf(f, "Variables: z-coordinate, velocity-x, velocity-y, velocity-z, k, epsilon, sediment sizes, bed cell "
                    "height\n");
  for (int p = 0; p <= InterpolLast; ++p) writePoint(f, p);
  closeWritten(f, name);
}

// ---- interres14 -------------------------------------------------------------------

// The unit tangent of the polyline at point p: along the first and last
// segments at its ends, along the chord of its neighbours between. A single
// point gives no direction (0, 0).
void tangentAt(int p, double& tx, double& ty) {
  const int n = InterpolLast + 1;
  tx = ty = 0;
  if (n > 1) {
    if (p == 0) {
      tx = InterpolX[1] - InterpolX[0];
      ty = InterpolY[1] - InterpolY[0];
    } else if (p == n - 1) {
      tx = InterpolX[p] - InterpolX[p - 1];
      ty = InterpolY[p] - InterpolY[p - 1];
    } else {
      tx = 0.5 * (InterpolX[p + 1] - InterpolX[p - 1]);
      ty = 0.5 * (InterpolY[p + 1] - InterpolY[p - 1]);
    }
  }
  const double length = std::sqrt(tx * tx + ty * ty) + 1e-20;
  tx /= length;
  ty /= length;
}

// The depth-integrated flow of the column under top cell c across the
// direction (tx, ty), to the left of it positive (m2/s).
double columnDischarge(int c, double tx, double ty) {
  double total = 0;
  forEachCellFrom(c, Ccellb, [&](int d) { total += 2 * Ckdist[d] * (U[d] * ty - V[d] * tx); });
  return total;
}

// The depth-integrated flow at (x, y) across the direction (tx, ty), to the
// left of it positive (m2/s); `wet` false and 0 off the wetted grid. The
// columns' own unit discharges are weighted, not their cells level by
// level: where a column has fewer cells than its neighbour (a floodplain
// beside a bank), a level-by-level mean would give the deeper column's
// lower cells the whole weight and overstate the flow.
double unitDischarge(double x, double y, double tx, double ty, bool& wet) {
  const ProfileStencil s = profileStencil(x, y);
  wet = !s.offGrid && s.cell[0] >= 1;
  if (!wet) return 0;
  double sum = 0, weights = 0;
  for (int k = 0; k < NoStencilCells; ++k) {
    if (s.weight[k] == 0 || s.cell[k] < 1) continue;
    sum += s.weight[k] * columnDischarge(s.cell[k], tx, ty);
    weights += s.weight[k];
  }
  return sum / (weights + 1e-20);
}

// The magnitude of the depth-integrated flow normal to the polyline at point
// p (m2/s).
double normalDischarge(int p) {
  double tx = 0, ty = 0;
  tangentAt(p, tx, ty);
  bool wet = false;
  return std::fabs(unitDischarge(InterpolX[p], InterpolY[p], tx, ty, wet));
}

// The discharge across one segment of the polyline (m3/s, to the left of
// its direction positive): the unit discharge integrated over the part of
// the segment that lies on the wetted grid. The segment is cut into short
// steps; a step that leaves or enters the wetted grid is cut again at the
// edge, so that a bank counts the wall row's flow only up to the bank,
// wherever the points fall. Summing the points' values times their spacing
// instead counts a point on a bank over half a spacing beyond it.
double segmentDischarge(int p) {
  const double x0 = InterpolX[p], y0 = InterpolY[p];
  const double dx = InterpolX[p + 1] - x0, dy = InterpolY[p + 1] - y0;
  const double length = std::hypot(dx, dy);
  if (length <= 0) return 0;
  const double tx = dx / length, ty = dy / length;
  constexpr int Steps = 256;
  constexpr int EdgeHalvings = 30;
  auto at = [&](double t, bool& wet) { return unitDischarge(x0 + t * dx, y0 + t * dy, tx, ty, wet); };
  double total = 0;
  bool wetA = false;
  double qA = at(0, wetA);
  for (int n = 1; n <= Steps; ++n) {
    const double tA = double(n - 1) / Steps, tB = double(n) / Steps;
    bool wetB = false;
    const double qB = at(tB, wetB);
    if (wetA && wetB) {
      total += 0.5 * (qA + qB) * (tB - tA);
    } else if (wetA != wetB) {
      double wetT = wetA ? tA : tB, dryT = wetA ? tB : tA;
      double qEdge = wetA ? qA : qB;
      for (int h = 0; h < EdgeHalvings; ++h) {
        const double mid = 0.5 * (wetT + dryT);
        bool wetMid = false;
        const double qMid = at(mid, wetMid);
        if (wetMid)
          wetT = mid, qEdge = qMid;
        else
          dryT = mid;
      }
      total += 0.5 * ((wetA ? qA : qB) + qEdge) * std::fabs(wetT - (wetA ? tA : tB));
    }
    wetA = wetB;
    qA = qB;
  }
  return total * length;
}

// The discharge across the whole polyline: the sum of its segments' (m3/s).
double polylineDischarge() {
  double total = 0;
  for (int p = 0; p < InterpolLast; ++p) total += segmentDischarge(p);
  return std::fabs(total);
}

void writeInterres14() {
  char name[FileNameSize];
  std::FILE* f = openResultOutput(name, sizeof name, {"interres14", "", "interres14.", "interres14.mpi%d.", 3, ""},
                                  "cannot open file 'interres14' ");
  for (int p = 0; p <= InterpolLast; ++p)
    std::fprintf(f, "Q %lf %lf %lf\n", InterpolX[p], InterpolY[p], normalDischarge(p));
  std::fprintf(f, "Discharge %lf\n", polylineDischarge());
  closeWritten(f, name);
}

// ---- ParaView sections ---------------------------------------------------------------

// The L levels of one point of a section, from the water surface down.
struct SectionColumn {
  std::vector<double> z;
  std::vector<std::vector<double>> values;  // [field][level]
};

// The columns stay at their top cells for the first two levels, then move
// down one cell per level; a column at its bottom is finished. The levels
// carry z (a finished column its bed level) and, for each field, the value
// of a guarded stencil: with `holdBottom` a finished column keeps its weight
// and repeats its bottom cell, otherwise it has no weight.
template <class Field>
SectionColumn sectionColumn(int p, int fields, bool holdBottom, Field field) {
  const int levels = GSets.NoGridK + 1;
  const double x = InterpolX[p], y = InterpolY[p];
  const int c0 = nearestTopCell(x, y);
  InterpolTopCell[p] = c0;
  ProfileStencil s = profileStencilAround(c0, x, y);
  bool finished[NoStencilCells] = {false};

  SectionColumn col;
  col.z.resize(levels);
  col.values.assign(fields, std::vector<double>(levels));
  for (int l = 0; l < levels; ++l) {
    if (l >= 2) {
      for (int k = 0; k < NoStencilCells; ++k) {
        if (s.cell[k] == 0 || finished[k]) continue;
        if (Ccellb[s.cell[k]] < 1)
          finished[k] = true;
        else
          s.cell[k] = Ccellb[s.cell[k]];
      }
    }
    double zSum = 0, weights = 0;
    for (int k = 0; k < NoStencilCells; ++k) {
      if (s.weight[k] == 0) continue;
      const int c = s.cell[k];
      const double z = l == 0 ? Czcenter[c] + Ckdist[c] : finished[k] ? Czcenter[c] - Ckdist[c] : Czcenter[c];
      zSum += s.weight[k] * z;
      weights += s.weight[k];
    }
    col.z[l] = zSum / (weights + 1e-20);

    double weight[NoStencilCells];
    for (int k = 0; k < NoStencilCells; ++k) weight[k] = (finished[k] && !holdBottom) ? 0.0 : s.weight[k];
    for (int g = 0; g < fields; ++g)
      col.values[g][l] = stencilValue(s.cell, weight, [&](int c) { return field(g, c); }, 1e-20);
  }
  return col;
}

void writeSection(bool concentrations) {
  const ResultOutput output = concentrations
                                 ? ResultOutput{"ParaView2cc", ".vtk", "pav2cc_", "pav2cc_mpi%d_", 5, ".vtk"}
                                 : ResultOutput{"ParaView2c", ".vtk", "pav2c_", "pav2c_mpi%d_", 5, ".vtk"};
  char name[FileNameSize], status[FileNameSize];
  std::snprintf(status, sizeof status, "cannot open file '%s.vtk' ", output.stem);
  std::FILE* f = openResultOutput(name, sizeof name, output, status);

  const int n = InterpolLast + 1, levels = GSets.NoGridK + 1;
  const int fields = concentrations ? GSets.NoSizes + 1 : 1;
  std::vector<SectionColumn> columns;
  for (int p = 0; p < n; ++p) {
    if (concentrations)
      columns.push_back(sectionColumn(p, fields, true, [](int g, int c) { return conc[g][c]; }));
    else
      columns.push_back(sectionColumn(p, fields, false, [](int, int c) { return speed(c); }));
  }

  std::fprintf(f, "# vtk DataFile Version 2.0\n");
  std::fprintf(f, "QUELM 1 %s \n", TSets.Title + 1);
  std::fprintf(f, "ASCII\n");
  std::fprintf(f, "DATASET STRUCTURED_GRID\n");
  std::fprintf(f, "DIMENSIONS %d %d %d\n", levels, n, 2);
  std::fprintf(f, "POINTS %d double\n", 2 * n * levels);
  for (double planeY : {0.0, 0.01}) {
    double along = 0;
    for (int p = 0; p < n; ++p) {
      if (p > 0) along += std::hypot(InterpolX[p] - InterpolX[p - 1], InterpolY[p] - InterpolY[p - 1]);
      for (int l = 0; l < levels; ++l) std::fprintf(f, "%lf %lf %lf\n", along, planeY, columns[p].z[l]);
    }
  }
  std::fprintf(f, "\nPOINT_DATA %d\n", 2 * n * levels);
  for (int g = 0; g < fields; ++g) {
    if (concentrations)
      std::fprintf(f, "SCALARS Concentrations_%d float\n", g);
    else
      std::fprintf(f, "SCALARS Velocities float\n");
    std::fprintf(f, "LOOKUP_TABLE default\n");
    for (int plane = 0; plane < 2; ++plane) {
      for (int p = 0; p < n; ++p) {
        for (int l = 0; l < levels; ++l) std::fprintf(f, concentrations ? "%le " : "%lf ", columns[p].values[g][l]);
        std::fprintf(f, "\n");
      }
    }
  }
  closeWritten(f, name);
}

}  // namespace

void writeInterpolatedResults(int numbered) {
  if (InterpolLast == -2) return;
  if (InterpolLast == -1 && !readInterpolTable()) return;
  writeInterres(numbered);
  if (OutputOption == kOutputInterres14) writeInterres14();
  if (OutputOption == kOutputSectionVelocities) writeSection(false);
  if (OutputOption == kOutputSectionConcentrations) writeSection(true);
}

}  // namespace quelm

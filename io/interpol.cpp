// Profile output at the points of the "interpol" file: vertical profiles
// (interres), the discharge across the polyline (interres14) and two
// vertical sections along it for ParaView (ParaView2c, ParaView2cc).
//
// A point's values come from the four columns around it: the top cell
// whose corner 1 lies nearest, its south and west neighbours and the cell
// south-west of it, weighted by inverse distance to their centres.
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/log.h"
#include "common/stop.h"
#include "io/io.h"
#include "io/output_files.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr int NoStencilCells = 4;
constexpr double SearchStart = 10000;

// "k" selects a file kind when F 48 or the eleventh F 329 value is k.
bool kind(int k) { return OutputOption == k || WriteFileFlag[10] == k; }

bool variableList() { return InterresOption == 101 || WriteFileFlag[10] == 16; }

// ---- The interpol table -------------------------------------------------------

// Reads the M records of "interpol". Returns false when there is no file.
bool readInterpolTable() {
  std::FILE* f = std::fopen("interpol", "r");
  if (!f) {
    logWrite("Warning: Have not been able to open interpol file\n\n");
    InterpolLast = -2;
    return false;
  }
  int count = 0;
  for (int examined = 0; examined < 300000 && count < MaxInterpolPoints; ++examined) {
    const int ch = std::fgetc(f);
    if (ch == EOF) break;
    if (ch != 'M') continue;
    double x = 0, y = 0;
    std::fscanf(f, "%lf %lf", &x, &y);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      std::fclose(f);
      stopRun(-1, "Error in interpol file: M data set %d holds a number that is not finite\n", count + 1);
    }
    InterpolX[count] = x;
    InterpolY[count] = y;
    ++count;
  }
  std::fclose(f);
  logWrite("Have read %d M data sets from the interpol file\n", count);
  InterpolLast = count - 1;
  return true;
}

// ---- The four-column stencil ----------------------------------------------------

struct Stencil {
  int cell[NoStencilCells] = {0};
  double weight[NoStencilCells] = {0};
};

// The top cell whose corner 1 lies nearest to (x, y) in plan, within the
// search start; of equally near cells the lower number. 0 when none.
int nearestTopCell(double x, double y) {
  int best = 0;
  double bestDistance = SearchStart;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    const int p = Cpoint1[c];
    const double d = std::hypot(Px[p] - x, Py[p] - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

Stencil stencilFrom(int c0, double x, double y) {
  Stencil s;
  if (c0 < 1) return s;
  const int south = Ccells[c0], west = Ccellw[c0];
  int southWest = west ? Ccells[west] : 0;
  if (southWest == 0 && south) southWest = Ccellw[south];
  const int cells[NoStencilCells] = {c0, south, west, southWest};
  for (int k = 0; k < NoStencilCells; ++k) {
    s.cell[k] = cells[k];
    if (cells[k] >= 1) s.weight[k] = 1.0 / (std::hypot(Cxcenter[cells[k]] - x, Cycenter[cells[k]] - y) + 1e-6);
  }
  return s;
}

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
// calling level(cells, weights) while any column has a cell; a column that
// runs out of cells drops out of the weighting.
template <class Level>
void plainWalk(Stencil s, Level level) {
  for (int n = 0; n <= NoGridK; ++n) {
    bool any = false;
    for (int k = 0; k < NoStencilCells; ++k) any = any || s.cell[k] != 0;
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
// of the structured grid.
void writeLevels(std::FILE* f, double x, double y) {
  int bi = 0, bj = 0;
  double bestDistance = SearchStart;
  for (int i = 2; i <= NoGridI; ++i) {
    for (int j = 2; j <= NoGridJ; ++j) {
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
      water += w * GridZ[ci[n]][cj[n]][NoGridK];
      weights += w;
    }
  }
  std::fprintf(f, "Z %lf %lf %lf %lf\n", x, y, bed / (weights + 1e-20), water / (weights + 1e-20));
}

void writeStencilLine(std::FILE* f, double x, double y, const Stencil& s) {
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
    writeLevels(f, x, y);
    return;
  }
  if (!(OutputOption > 1 || InterresOption > 0 || WriteFileFlag[10] > 1)) return;

  const int c0 = nearestTopCell(x, y);
  if (c0 == 0) logWrite("Warning: no top cell lies within %g m of interpol point %d (%lf, %lf)\n", SearchStart, p, x, y);
  const Stencil s = stencilFrom(c0, x, y);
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
      for (int n = 0; n < NoComponents; ++n)
        std::fprintf(f, " %e", stencilValue(cell, weight, [&](int c) { return Ccomp[n][c]; }));
      std::fprintf(f, "\n");
    });
  } else if (kind(6)) {
    std::fprintf(f, "C %lf %lf\n", x, y);
    plainWalk(s, [&](const int cell[], const double weight[]) {
      std::fprintf(f, "%lf", height(cell, weight));
      for (int g = 0; g <= NoSizes; ++g)
        std::fprintf(f, " %e", stencilValue(cell, weight, [&](int c) { return conc[g][c]; }));
      std::fprintf(f, "\n");
    });
  } else if (kind(5)) {
    // No value where a column is missing or the stencil reaches farther
    // than four half-widths of the nearest cell.
    bool near = c0 >= 1;
    for (int k = 0; k < NoStencilCells && near; ++k) near = 1.0 / (s.weight[k] + 1e-20) <= 4 * Cidist[c0];
    const double surfaceSpeed = near ? stencilValue(s.cell, s.weight, speed) : 0.0;
    std::fprintf(f, "N %lf %lf %lf\n", x, y, surfaceSpeed);
  } else if (variableList()) {
    writeStencilLine(f, x, y, s);
    plainWalk(s, [&](const int cell[], const double weight[]) {
      writeFlowLevel(f, cell, weight, " ");
      for (int g = 1; g <= NoSizes; ++g)
        std::fprintf(f, " %e", stencilValue(cell, weight, [&](int c) { return conc[g][c]; }));
      std::fprintf(f, " %lf\n", 2 * stencilValue(cell, weight, [](int c) { return Ckdist[c]; }));
    });
  }
}

void writeInterres(int numbered) {
  char name[FileNameSize];
  std::FILE* f;
  if (numbered > 0 || numberedOutput()) {
    f = createNumbered(name, sizeof name, "interres.", "interres.mpi%d.", 3, "");
  } else {
    processFileName(name, sizeof name, "interres", "");
    f = openOrStop(name, "cannot open file 'interres' ");
  }
  if (variableList())
    std::fprintf(f, "Variables: z-coordinate, velocity-x, velocity-y, velocity-z, k, epsilon, sediment sizes, bed cell "
                    "height\n");
  for (int p = 0; p <= InterpolLast; ++p) writePoint(f, p);
  closeWritten(f, name);
}

// ---- interres14 -------------------------------------------------------------------

// The magnitude of the depth-integrated flow normal to the polyline at point
// p (m2/s). A single point gives no direction and no flow across.
double normalDischarge(int p) {
  const int n = InterpolLast + 1;
  double tx = 0, ty = 0;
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

  const double x = InterpolX[p], y = InterpolY[p];
  Stencil s = stencilFrom(nearestTopCell(x, y), x, y);
  double total = 0;
  for (int level = 0; level <= NoGridK; ++level) {
    double sum = 0, weights = 0;
    for (int k = 0; k < NoStencilCells; ++k) {
      if (s.weight[k] == 0) continue;
      const int c = s.cell[k];
      sum += s.weight[k] * Ckdist[c] * (U[c] * ty - V[c] * tx);
      weights += s.weight[k];
    }
    total += sum / (weights + 1e-20);
    // Every column moves down; one at its bottom is finished and has no
    // weight from the next level on.
    for (int k = 0; k < NoStencilCells; ++k) {
      if (s.cell[k] == 0) continue;
      if (Ccellb[s.cell[k]] < 1)
        s.weight[k] = 0;
      else
        s.cell[k] = Ccellb[s.cell[k]];
    }
  }
  return 2 * std::fabs(total);
}

void writeInterres14() {
  char name[FileNameSize];
  std::FILE* f;
  if (numberedOutput()) {
    f = createNumbered(name, sizeof name, "interres14.", "interres14.mpi%d.", 3, "");
  } else {
    processFileName(name, sizeof name, "interres14", "");
    f = openOrStop(name, "cannot open file 'interres14' ");
  }
  for (int p = 0; p <= InterpolLast; ++p)
    std::fprintf(f, "Q %lf %lf %lf\n", InterpolX[p], InterpolY[p], normalDischarge(p));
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
  const int levels = NoGridK + 1;
  const double x = InterpolX[p], y = InterpolY[p];
  const int c0 = nearestTopCell(x, y);
  InterpolTopCell[p] = c0;
  Stencil s = stencilFrom(c0, x, y);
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
  const char* stem = concentrations ? "ParaView2cc" : "ParaView2c";
  char name[FileNameSize], status[FileNameSize];
  std::FILE* f;
  if (numberedOutput()) {
    f = concentrations ? createNumbered(name, sizeof name, "pav2cc_", "pav2cc_mpi%d_", 5, ".vtk")
                       : createNumbered(name, sizeof name, "pav2c_", "pav2c_mpi%d_", 5, ".vtk");
  } else {
    processFileName(name, sizeof name, stem, ".vtk");
    std::snprintf(status, sizeof status, "cannot open file '%s.vtk' ", stem);
    f = openOrStop(name, status);
  }

  const int n = InterpolLast + 1, levels = NoGridK + 1;
  const int fields = concentrations ? NoSizes + 1 : 1;
  std::vector<SectionColumn> columns;
  for (int p = 0; p < n; ++p) {
    if (concentrations)
      columns.push_back(sectionColumn(p, fields, true, [](int g, int c) { return conc[g][c]; }));
    else
      columns.push_back(sectionColumn(p, fields, false, [](int, int c) { return speed(c); }));
  }

  std::fprintf(f, "# vtk DataFile Version 2.0\n");
  std::fprintf(f, "QUELM 1 %s \n", Title + 1);
  std::fprintf(f, "ASCII\n");
  std::fprintf(f, "DATASET STRUCTURED_GRID\n");
  std::fprintf(f, "DIMENSIONS %d %d %d\n", levels, n, 2);
  std::fprintf(f, "POINTS %d float\n", 2 * n * levels);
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
  if (OutputOption == 14) writeInterres14();
  if (OutputOption == 12) writeSection(false);
  if (OutputOption == 16) writeSection(true);
}

}  // namespace quelm

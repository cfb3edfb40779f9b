// The two-dimensional water-level equation that the level methods share:
// one value per water column at its bottom cell, the references held at
// their values, the group discharges of the conveyance method, the point
// solution in the sweep patterns of the methods, and the column depths and
// Froude numbers that the methods read.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/constants.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "solver/solver.h"
#include "surface/agreement.h"
#include "surface/level_change.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

// Cap and Csource factor that holds a column at its value.
constexpr double kHeldColumn = 1e20;

bool conveyanceMethod() { return SurfaceMethodChoice.method == SurfaceMethod::Conveyance; }



void holdColumn(int c, double value) {
  Cap[c] = kHeldColumn;
  Csource[c] = kHeldColumn * value;
}

// The value that puts the water surface of the column whose top cell is t at
// `level`: the level itself for the conveyance method, else the change.
double heldValue(int t, double level) { return conveyanceMethod() ? level : level - cellTopLevel(t); }

// Holds the bottom cell of column (i, j) at its value for `level`.
void holdReferenceColumn(int i, int j, double level) {
  const int t = columnTopCell(i, j);
  if (t > 0) holdColumn(bottomCellOf(t), heldValue(t, level));
}

// Holds the reference column so that its outflow side, not its centre,
// comes to the reference level; not a column the method holds at the depth
// the supercritical water from upstream gives it, which no level downstream
// reaches. Above a join of a chain the column stays where it is.
void holdMainReferenceColumn() {
  const int t = columnTopCell(iPres, jPres);
  if (t <= 0) return;
  if (SurfaceMethodChoice.method == SurfaceMethod::FroudeWeighted && columnHeldByMethod(iPres, jPres)) return;
  // A block that ends at a join of a chain holds its reference column, the
  // column it shares with the next block, where the exchange of the levels
  // put it: the reference level is the chain's outlet level, which stands
  // below that column by the fall of the reaches downstream.
  if (blockEndsAtJoin()) {
    holdColumn(bottomCellOf(t), heldValue(t, cellTopLevel(t)));
    return;
  }
  const double value = conveyanceMethod() || t != iSurfLocal ? heldValue(t, ZRef) : ZRef - referenceSideLevel();
  holdColumn(bottomCellOf(t), value);
}

int groupSurfaceCell(int s) { return Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]; }

// Holds the bottom cells beside the surfaces of reference group g; a
// surface whose cell has cells below it is left free.
void holdReferenceGroup(int g, double level) {
  if (g < 1 || g >= MaxDischargeGroups) return;
  const DischargeGroup& group = DischargeGroups[g];
  for (int n = 0; n < group.surfaceCount; ++n) {
    const int c = groupSurfaceCell(group.surfaceList[n]);
    if (c <= 0 || Ccellb[c] != 0) continue;
    const int t = topCellOf(c);
    holdColumn(c, heldValue(t, level));
  }
}

// The group discharges as volume fluxes per plan area (m/s) in the bottom
// cells beside their surfaces: inflow groups add, outflow groups remove.
void addGroupDischarges() {
  for (int pass = 0; pass < 2; ++pass) {
    const bool inflow = pass == 0;
    for (int g = 1; g < MaxDischargeGroups; ++g) {
      const DischargeGroup& group = DischargeGroups[g];
      if (group.surfaceCount <= 0 || (group.groupKind == 1) != inflow) continue;
      const double q = GroupDischarge[g] * kWaterVolumePerMass / (1e-30 + group.totalArea);
      for (int n = 0; n < group.surfaceCount; ++n) {
        const int s = group.surfaceList[n];
        const int c = groupSurfaceCell(s);
        if (c <= 0) continue;
        const int b = bottomCellOf(c);
        const double planArea = Fareaz[Csurfb[b]];
        if (std::fabs(planArea) < 1e-30) continue;
        Csource[b] += (inflow ? 1 : -1) * Fareas[s] * q / planArea;
      }
    }
  }
}

// The bottom cells of the columns beside every column's bottom cell, across
// its four sides and its four corners; 0 where there is none. A column's
// value lives at its bottom cell, and the assemblies find a neighbour
// through the links of the top cell or of the bottom cell. Beside a column
// of other cells (a deeper or shallower one, or one the grid gives other
// layers) the link of the bottom cell can lead to no cell, or to a cell
// above the neighbour's bottom, while the top cell's leads to the
// neighbour: read through the bottom cell's link, the solution took 0 for a
// neighbour its equation is coupled to, and pulled the column towards no
// change. Each side is taken from the lowest cell of the column that has a
// link there.
struct ColumnLinks {
  std::vector<int> e, w, n, s, ne, se, nw, sw;
};
ColumnLinks Links;

// The bottom cell of the column that `link` finds first, walking up the
// column from bottom cell b.
template <class Link>
int neighbourColumn(int b, Link link) {
  for (int c = b, steps = 0; c > 0 && steps < NoCells; c = Ccellt[c], ++steps)
    if (const int n = link(c)) return bottomCellOf(n);
  return 0;
}

void linkColumns() {
  const std::size_t size = static_cast<std::size_t>(NoCells) + 1;
  for (std::vector<int>* v : {&Links.e, &Links.w, &Links.n, &Links.s, &Links.ne, &Links.se, &Links.nw, &Links.sw})
    v->assign(size, 0);
  for (int b = 1; b <= NoCells; ++b) {
    if (Ccellb[b] != 0) continue;
    Links.e[b] = neighbourColumn(b, [](int c) { return Ccelle[c]; });
    Links.w[b] = neighbourColumn(b, [](int c) { return Ccellw[c]; });
    Links.n[b] = neighbourColumn(b, [](int c) { return Ccelln[c]; });
    Links.s[b] = neighbourColumn(b, [](int c) { return Ccells[c]; });
    Links.ne[b] = neighbourColumn(b, [](int c) { return diagonalsOf(c).ne; });
    Links.se[b] = neighbourColumn(b, [](int c) { return diagonalsOf(c).se; });
    Links.nw[b] = neighbourColumn(b, [](int c) { return diagonalsOf(c).nw; });
    Links.sw[b] = neighbourColumn(b, [](int c) { return diagonalsOf(c).sw; });
  }
}

double fivePointSum(int c) {
  return Csource[c] + Cae[c] * Cf[Links.e[c]] + Caw[c] * Cf[Links.w[c]] + Can[c] * Cf[Links.n[c]] +
         Cas[c] * Cf[Links.s[c]];
}

// The update of column row c; returns how far it moved.
double updateFivePoint(int c) {
  if (Cap[c] == 0) return 0;
  const double before = Cf[c];
  Cf[c] = fivePointSum(c) / Cap[c];
  return std::fabs(Cf[c] - before);
}

double LatestFivePointRemainder = 0;

void updateNinePoint(int c) {
  if (Cap[c] == 0) return;
  double sum = fivePointSum(c);
  if (Caee.allocated())
    sum += Caee[c] * Cf[Links.ne[c]] + Cass[c] * Cf[Links.se[c]] + Cann[c] * Cf[Links.nw[c]] + Caww[c] * Cf[Links.sw[c]];
  Cf[c] = sum / Cap[c];
}

// The row cell of column (i, j), 0 for a dry column.
int rowCell(int i, int j) {
  const int c = static_cast<int>(GridZ[i][j][0]);
  return isCell(c) ? c : 0;
}

// One sweep over the columns of the level blocks, i and j rising or falling.
void sweepColumns(bool iRising, bool jRising) {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!surfaceLevelBlock(bn)) continue;
    for (int n = 0; n <= b.iLast - b.iFirst; ++n) {
      const int i = iRising ? b.iFirst + n : b.iLast - n;
      for (int m = 0; m <= b.jLast - b.jFirst; ++m) {
        const int j = jRising ? b.jFirst + m : b.jLast - m;
        if (const int c = rowCell(i, j)) updateNinePoint(c);
      }
    }
  }
}

void solveNinePoint() {
  for (int pass = 0; pass < FSets.SurfaceLineSweeps; ++pass) {
    sweepColumns(true, true);
    sweepColumns(true, false);
    sweepColumns(false, true);
    sweepColumns(false, false);
  }
}

void solveFivePoint() {
  if (FSets.NoMultigridLevels > 0 && FSets.SurfacePointSweeps <= kSurfaceSweepsWithMultigrid) solveMultigrid2D();
  double previous = 0, last = 0;
  for (int pass = 0; pass < FSets.SurfacePointSweeps; ++pass) {
    double change = 0;
    for (int bn = 1; bn <= NoBlocks; ++bn) {
      const Block& b = Blocks[bn];
      if (!surfaceLevelBlock(bn)) continue;
      for (int c = b.firstCell; c <= b.lastCell; ++c)
        if (Ccellb[c] == 0) change = std::max(change, updateFivePoint(c));
    }
    for (int bn = NoBlocks; bn >= 1; --bn) {
      const Block& b = Blocks[bn];
      if (!surfaceLevelBlock(bn)) continue;
      for (int c = b.lastCell; c >= b.firstCell; --c)
        if (Ccellb[c] == 0) change = std::max(change, updateFivePoint(c));
    }
    previous = last;
    last = change;
  }
  LatestFivePointRemainder = sweepRemainder(previous, last);
}

void solveLines() {
  for (int pass = 0; pass < 3; ++pass) {
    for (int bn = 1; bn <= NoBlocks; ++bn) {
      const Block& b = Blocks[bn];
      if (!surfaceLevelBlock(bn)) continue;
      for (int i = b.iLast; i >= b.iFirst; --i) {
        for (int j = b.jFirst; j <= b.jLast; ++j)
          if (const int c = rowCell(i, j)) updateFivePoint(c);
        for (int j = b.jLast; j >= b.jFirst; --j)
          if (const int c = rowCell(i, j)) updateFivePoint(c);
      }
    }
  }
}

}  // namespace

Diagonals diagonalsOf(int c) {
  const int n = Ccelln[c], s = Ccells[c], e = Ccelle[c], w = Ccellw[c];
  Diagonals d;
  d.ne = isCell(n) && isCell(Ccelle[n]) ? Ccelle[n] : (isCell(e) ? Ccelln[e] : 0);
  d.nw = isCell(n) && isCell(Ccellw[n]) ? Ccellw[n] : (isCell(w) ? Ccelln[w] : 0);
  d.se = isCell(s) && isCell(Ccelle[s]) ? Ccelle[s] : (isCell(e) ? Ccells[e] : 0);
  d.sw = isCell(s) && isCell(Ccellw[s]) ? Ccellw[s] : (isCell(w) ? Ccells[w] : 0);
  return d;
}

bool surfaceLevelBlock(int bn) {
  return bn >= 1 && bn <= NoBlocks && Blocks[bn].skipFlag == 0 &&
         bn < static_cast<int>(sizeof GSets.BlockSurfaceFlag / sizeof GSets.BlockSurfaceFlag[0]) &&
         GSets.BlockSurfaceFlag[bn] == kBlockSurfaceComputed;
}

void holdSurfaceReferences(SurfaceDriver driver) {
  const bool every = driver == SurfaceDriver::Modular;
  holdMainReferenceColumn();
  if (every && SurfaceRefCell2 > 0) holdReferenceColumn(iPres2, jPres2, ZRef2);
  holdReferenceGroup(GSets.SurfaceRefGroup1, ZRef);
  if (every || SurfaceMethodChoice.method == SurfaceMethod::PressureGradient)
    holdReferenceGroup(GSets.SurfaceRefGroup2, ZRef2);
}

void setSurfaceEquationBoundaries() {
  holdSurfaceReferences(SurfaceDriver::Modular);
  if (conveyanceMethod()) addGroupDischarges();
}

double sweepRemainder(double previous, double last) {
  if (last <= 1e-12) return 0;
  if (!(previous > 0)) return last;
  const double rate = last / previous;
  if (rate >= 1) return 1e30;
  return last * rate / (1 - rate);
}

double fivePointRemainder() { return LatestFivePointRemainder; }

void solveSurfaceEquation(int mode) {
  linkColumns();
  switch (mode) {
    case SurfaceSolveNinePoint: solveNinePoint(); break;
    case SurfaceSolveFivePoint: solveFivePoint(); break;
    case SurfaceSolveLines: solveLines(); break;
    default: break;
  }
}

void computeFroudeDepth(int firstBedCell, int lastBedCell) {
  const bool columnPressure = columnMeanPressure() && Bpres.allocated();
  for (int b = firstBedCell; b <= lastBedCell; ++b) {
    double speedSum = 0, halfDepth = 0, pressureSum = 0;
    int cells = 0;
    forEachCellFrom(Bcellt[b], Ccellt, [&](int c) {
      const double k = Ckdist[c];
      speedSum += (U[c] * U[c] + V[c] * V[c]) * k;
      halfDepth += k;
      pressureSum += Pres[c];
      ++cells;
    });
    // A column without cells (or without height) has no depth, no flow and
    // no pressure.
    Bdepth[b] = 2 * halfDepth;
    Bfroude[b] = halfDepth > 0 ? std::sqrt(speedSum / halfDepth) / std::sqrt(kGravity * 2 * halfDepth) : 0;
    if (columnPressure) Bpres[b] = cells > 0 ? pressureSum / cells : 0;
  }
}

}  // namespace quelm

// The faces of the discharge groups: for each polyline point the nearest
// block-edge segment, and the boundary faces of that column within the
// group's levels.
//
// The search of a group reads the grid and writes only the group's own
// record; the cells to mark and the log text are collected and applied in
// group order afterwards, so a parallel search over the groups neither races
// on Cgroup nor interleaves log lines, and gives the serial result.
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/stop.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

struct GroupSearch {
  std::vector<int> marked;  // cells next to the listed faces, in listing order
  std::string log;
  bool full = false;  // the surface list had no room for a face
};

// The grid points of the block's outline lie in the structured tables.
bool outlineInsideGrid(const Block& b) {
  return b.iFirst >= 1 && b.jFirst >= 1 && b.iFirst <= b.iLast && b.jFirst <= b.jLast &&
         static_cast<std::size_t>(b.iLast) < GridX.rows() && static_cast<std::size_t>(b.jLast) < GridX.cols();
}

struct Choice {
  double best = 1e10;
  int i = 0, j = 0, side = 0;  // column just inside the edge; side 1 s, 2 e, 3 n, 4 w
};

// Segment between grid points (i1, j1) and (i2, j2), belonging to column
// (ci, cj) on side `side`; strictly nearer midpoints win.
void consider(Choice& ch, double px, double py, int i1, int j1, int i2, int j2, int ci, int cj, int side) {
  const double xm = 0.5 * (GridX[i1][j1] + GridX[i2][j2]);
  const double ym = 0.5 * (GridY[i1][j1] + GridY[i2][j2]);
  const double d = std::fabs(px - xm) + std::fabs(py - ym);
  if (d < ch.best) ch = {d, ci, cj, side};
}

const Vec1<int>& sideSurfaces(int side) {
  static const Vec1<int>* const table[5] = {&Csurfs, &Csurfs, &Csurfe, &Csurfn, &Csurfw};
  return *table[side];
}

void searchGroup(int g, GroupSearch& out) {
  DischargeGroup& group = DischargeGroups[g];
  const long room = static_cast<long>(group.surfaceList.size());
  const int points = std::clamp(group.xyCount, 0, MaxGroupPolygonPoints);
  for (int p = 0; p < points && !out.full; ++p) {
    const double px = group.polygonX[p], py = group.polygonY[p];
    Choice ch;
    double tol = 0;
    for (int k = 1; k <= std::min(NoBlocks, MaxBlocks - 1); ++k) {
      const Block& b = Blocks[k];
      if (b.lastCell <= 0 || !outlineInsideGrid(b)) continue;
      const int ia = b.iFirst - 1, ja = b.jFirst - 1;
      tol = 1e-5 * (std::fabs(GridX[ia][ja] - GridX[b.iLast][b.jLast]) +
                    std::fabs(GridY[ia][ja] - GridY[b.iLast][b.jLast]));
      for (int j = b.jFirst; j <= b.jLast; ++j) consider(ch, px, py, ia, j - 1, ia, j, b.iFirst, j, 4);
      for (int j = b.jFirst; j <= b.jLast; ++j) consider(ch, px, py, b.iLast, j - 1, b.iLast, j, b.iLast, j, 2);
      for (int i = b.iFirst; i <= b.iLast; ++i) consider(ch, px, py, i - 1, ja, i, ja, i, b.jFirst, 1);
      for (int i = b.iFirst; i <= b.iLast; ++i) consider(ch, px, py, i - 1, b.jLast, i, b.jLast, i, b.jLast, 3);
    }
    if (!(ch.best < tol) || ch.side == 0) continue;
    int c = topCellOf(columnFirstCell(ch.i, ch.j));
    if (c == 0) continue;
    const Vec1<int>& surface = sideSurfaces(ch.side);
    for (int level = GSets.NoGridK; level >= 2; --level) {
      // A cell without a face on that side (a column of the shared-point
      // grids with fewer cells than levels) adds none: surface 0 is no face.
      if (level >= group.fromLevel && level <= group.toLevel && isSurface(surface[c])) {
        if (group.surfaceCount < 0 || group.surfaceCount >= room) {
          out.full = true;
          break;
        }
        group.surfaceList[group.surfaceCount++] = surface[c];
        out.marked.push_back(c);
      }
      c = Ccellb[c];
      if (!isCell(c)) break;
    }
  }

  const long listed = std::clamp<long>(group.surfaceCount, 0, room);
  double area = 0;
  for (long m = 0; m < listed; ++m)
    if (isSurface(group.surfaceList[m])) area += Fareas[group.surfaceList[m]];
  group.totalArea = area;

  if (listed == 0) {
    appendFormat(out.log, "\nWarning: Zero inflow/outflow area for discharge group no. %d\n", g);
    out.log += "Possible problem: levels in discharge struct below bed\n";
    appendFormat(out.log, "Top level group %d: %d, top node: %d\n", g, group.toLevel, GSets.NoGridK);
    appendFormat(out.log, "Low level group %d: %d\n", g, group.fromLevel);
    const bool third = Bkooi.size() > 3 && Bkooj.size() > 3;
    appendFormat(out.log, "Bkooi[3] = %d, Bkooj[3] = %d\n\n", third ? Bkooi[3] : 0, third ? Bkooj[3] : 0);
  }
  if (FSets.DebugLetter == 'D' && MpiBlock > 0) {
    appendFormat(out.log, "Have interpolated %d surfaces for discharge group %d\n", group.surfaceCount, g);
    for (int m = 0; m < static_cast<int>(listed); ++m) {
      const int f = group.surfaceList[m];
      if (!isSurface(f) || Fcell1[f] != 0 || Fcell2[f] != 0) continue;
      appendFormat(out.log, "Error setting boundary conditions for surface %d %d\n", m, f);
      const int p = Fpoint1[f];
      const bool point = isPoint(p);
      appendFormat(out.log, "Farea = %lf, Ftype1 = %d, Ftype2 = %d, Px1 = %lf, Py1 = %lf\n", Fareas[f], Ftype1[f], Ftype2[f],
              point ? Px[p] : 0.0, point ? Py[p] : 0.0);
    }
  }
}

// Writes what the search of group g collected: its log lines and its marks.
void applyGroup(int g, const GroupSearch& found) {
  if (!found.log.empty()) logWrite("%s", found.log.c_str());
  const int mark = DischargeGroups[g].groupKind == 1 ? g : -g;
  for (int c : found.marked) Cgroup[c] = mark;
  if (found.full)
    stopRun(1, "Error: discharge group %d has more than %ld surfaces\n", g,
            static_cast<long>(DischargeGroups[g].surfaceList.size()));
}

// Faces whose areas add up to less than this (m2) carry no water: the
// discharge spread over them by area gives each nothing.
constexpr double kNoFaceArea = 1e-9;

// A group with faces that have an area: what it is given enters or leaves.
bool carriesWater(const DischargeGroup& group) { return group.surfaceCount > 0 && group.totalArea > kNoFaceArea; }

}  // namespace

void setDischargeGroupSurfaces(int g) {
  if (g < 1 || g >= MaxDischargeGroups) return;
  GroupSearch found;
  searchGroup(g, found);
  applyGroup(g, found);
}

std::vector<int> interpolateDischargeGroups() {
  for (int c = 0; c <= NoCells; ++c) Cgroup[c] = 0;
  std::array<bool, MaxDischargeGroups> active{}, hadFaces{};
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    active[g] = std::fabs(group.discharge) > 1e-20 && group.xyCount > 0;
    hadFaces[g] = group.surfaceCount > 0;
    if (active[g]) DischargeGroups[g].surfaceCount = 0;
  }
  std::array<GroupSearch, MaxDischargeGroups> found;
  if (FSets.NoThreads != 0 && GSets.OmpSwitches[kOmpGroupInterpolation] != kOmpSerial) {
#pragma omp parallel
    {
      const int threads = omp_get_num_threads();
      const int chunk = (MaxDischargeGroups - 1 + threads - 1) / threads;
      const int first = omp_get_thread_num() * chunk + 1;
      for (int g = first; g < first + chunk && g < MaxDischargeGroups; ++g)
        if (active[g]) searchGroup(g, found[g]);
    }
  } else {
    for (int g = 1; g < MaxDischargeGroups; ++g)
      if (active[g]) searchGroup(g, found[g]);
  }
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (active[g]) applyGroup(g, found[g]);
  markGroupFaces();
  GridChangeFlag = 0;
  std::vector<int> lost;
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (active[g] && hadFaces[g] && !carriesWater(DischargeGroups[g])) lost.push_back(g);
  return lost;
}

void stopOnGroupsWithoutFaces(const std::vector<int>& lost) {
  if (lost.empty()) return;
  const DischargeGroup& group = DischargeGroups[lost.front()];
  // An outflow that takes its discharge at once from water at rest drains
  // its columns before the water from upstream reaches them, on any bed.
  const char* advice = group.groupKind == 1
                           ? ""
                           : "A reach started from still water drains at an outflow that takes its discharge at once,\n"
                             "before the water from upstream reaches it: start it from its flow under the fixed\n"
                             "surface (letter R).\n";
  if (group.surfaceCount > 0)
    stopRun(RefusedStatus,
            "Error: discharge group %d is given %g m3/s but its %d faces on the grid rebuilt at iteration %d\n"
            "have no area (%.3g m2): the water of the columns at its polyline has fallen to their bed, so the\n"
            "group's water can neither enter nor leave, and the run would go on as if it did. The run stops.\n%s",
            lost.front(), group.discharge / 1000, group.surfaceCount, Iter, group.totalArea, advice);
  stopRun(RefusedStatus,
          "Error: discharge group %d is given %g m3/s but has no faces on the grid rebuilt at iteration %d:\n"
          "no column at its polyline has cells within its levels %d to %d, so its water can neither enter\n"
          "nor leave. The run stops (see the warning above; a dry column at an inflow or outflow?)\n",
          lost.front(), group.discharge / 1000, Iter, group.fromLevel, group.toLevel);
}

}  // namespace quelm

// Grids made by the grid generator in tests: a block of unit-square columns
// over a given bed, and the structural checks of what the generator built
// (cell volumes, the topology of cells and surfaces, the water volume of the
// columns with cells, a snapshot for comparing two runs).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/cell_access.h"
#include "support/control_values.h"
#include "support/run_case.h"

namespace quelm::test {

using BedShape = std::function<double(int i, int j)>;

// A fresh model of 8 x 8 grid lines and `levels` levels (G 1) with small
// explicit depth thresholds: dry below 0.0005 m, one cell below 0.001 m,
// MinWaterDepth 0.001 m.
inline void allocateDepthModel(int levels) {
  SmallModel m;
  m.gridI = m.gridJ = 8;
  m.gridK = levels;
  allocateSmallModel(m);
  DryDepth = 0.0005;
  OneCellDepth = 0.001;
  FSets.MinWaterDepth = 0.001;
}

// A test of the generator on a fresh model of 8 x 8 grid lines and 11
// levels, in a case folder of its own; log() is the process's log.
class GeneratorCase : public ::testing::Test {
 protected:
  void SetUp() override {
    SmallModel m;
    m.gridI = m.gridJ = 8;
    m.gridK = 11;
    allocateSmallModel(m);
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

  CaseDir dir_;
  InDir in_{dir_};
};

// Block b with columns iFirst..iLast by jFirst..jLast on unit squares (grid
// line (iFirst - 1, jFirst - 1) at (x0, y0)), levels set by the F 64
// algorithm, and every grid line from the bed `bed(i, j)` up to the water
// level `water` in equal steps.
inline void placeBlock(int b, int iFirst, int iLast, int jFirst, int jLast, const BedShape& bed, double water,
                       double x0 = 0, double y0 = 0) {
  placeLevelBlock(
      b, iFirst, iLast, jFirst, jLast, [&](int i, int j) { return LineLevels{bed(i, j), water}; }, x0, y0);
}

struct Vec3 {
  double x, y, z;
};
inline Vec3 pointAt(int p) { return {Px[p], Py[p], Pz[p]}; }

// Volume of a cell from its eight corners: six tetrahedra around the
// diagonal from corner 1 to corner 7, each counted positive (`absolute`) or
// with its sign, which is negative where the cell is turned inside out.
inline double cellVolume(int c, bool absolute = true) {
  static const int tets[6][2] = {{2, 3}, {3, 4}, {4, 8}, {8, 5}, {5, 6}, {6, 2}};
  const Vec3 a = pointAt(cornerPoint(c, 1)), d = pointAt(cornerPoint(c, 7));
  double v = 0;
  for (const auto& t : tets) {
    const Vec3 b = pointAt(cornerPoint(c, t[0])), e = pointAt(cornerPoint(c, t[1]));
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = e.x - a.x, vy = e.y - a.y, vz = e.z - a.z;
    const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
    const double six = ux * (vy * wz - vz * wy) - uy * (vx * wz - vz * wx) + uz * (vx * wy - vy * wx);
    v += (absolute ? std::fabs(six) : six) / 6;
  }
  return v;
}

inline double totalVolume() {
  double v = 0;
  for (int c = 1; c <= NoCells; ++c) v += cellVolume(c);
  return v;
}

// How many of the two vertical edges of the face on side 1..4 of cell c
// have zero height (both ends one point). A face with one is a triangle,
// one with two has no height.
inline int flatEdges(int c, int side) {
  constexpr int edges[5][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {1, 4}};
  int n = 0;
  for (int corner : edges[side]) n += cornerPoint(c, corner) == cornerPoint(c, corner + 4);
  return n;
}
inline bool faceCollapsed(int c, int side) { return flatEdges(c, side) == 2; }

// The topology of a grid built inside one block: every cell's six surfaces
// name it on the side the conventions give (first cell for e, n, t; second
// for s, w, b), a surface between two cells names both, each as the other's
// neighbour on that side, and every number lies in its range. With
// `collapsedFacesOpen` a side face without height has no surface, while
// the cells beside it still name each other.
inline void expectConsistentTopology(bool collapsedFacesOpen = false) {
  constexpr int opposite[7] = {0, 3, 4, 1, 2, 6, 5};
  std::vector<int> claims(NoSurface + 1, 0);
  for (int c = 1; c <= NoCells; ++c) {
    for (int side = 1; side <= 6; ++side) {
      const int f = surfaceOn(c, side);
      if (collapsedFacesOpen && side <= 4 && faceCollapsed(c, side)) {
        EXPECT_EQ(f, 0) << "cell " << c << " side " << side;
        if (const int n = neighbourOn(c, side); n != 0) {
          EXPECT_EQ(neighbourOn(n, opposite[side]), c) << "cell " << c << " side " << side;
          EXPECT_EQ(surfaceOn(n, opposite[side]), 0) << "cell " << c << " side " << side;
        }
        continue;
      }
      ASSERT_GE(f, 1) << "cell " << c << " side " << side;
      ASSERT_LE(f, NoSurface);
      ++claims[f];
      const bool first = side == 2 || side == 3 || side == 6;
      EXPECT_EQ(first ? Fcell1[f] : Fcell2[f], c) << "cell " << c << " side " << side;
      const int n = neighbourOn(c, side);
      EXPECT_EQ(n, first ? Fcell2[f] : Fcell1[f]) << "cell " << c << " side " << side;
      if (n != 0) {
        EXPECT_EQ(neighbourOn(n, opposite[side]), c) << "cell " << c << " side " << side;
        EXPECT_EQ(surfaceOn(n, opposite[side]), f) << "cell " << c << " side " << side;
      }
    }
    for (int corner = 1; corner <= 8; ++corner) {
      EXPECT_GE(cornerPoint(c, corner), 1);
      EXPECT_LE(cornerPoint(c, corner), NoPoints);
    }
  }
  for (int f = 1; f <= NoSurface; ++f) {
    EXPECT_GE(claims[f], 1) << "surface " << f;
    EXPECT_EQ(claims[f], (Fcell1[f] != 0) + (Fcell2[f] != 0)) << "surface " << f;
  }
}

// The cells of column (i, j): numbered upwards from its first cell, each the
// one above the one before.
inline void expectColumn(int i, int j, int cells) {
  EXPECT_EQ(GridNoCells[i][j], cells) << "column " << i << " " << j;
  if (cells == 0) {
    EXPECT_EQ(GridZ[i][j][0], 0.0) << "column " << i << " " << j;
    for (int k = 1; k <= GSets.NoGridK; ++k) EXPECT_EQ(GridCell[i][j][k], 0);
    return;
  }
  const int first = static_cast<int>(GridZ[i][j][0]);
  for (int n = 0; n < cells; ++n) {
    const int k = GSets.NoGridK - cells + 1 + n;
    EXPECT_EQ(GridCell[i][j][k], first + n) << "column " << i << " " << j << " slot " << k;
  }
  EXPECT_EQ(Ccellb[first], 0);
  EXPECT_EQ(Ccellt[first + cells - 1], 0);
}

// Water volume of the columns with cells of block 1 on unit squares: the
// mean corner depth of each (exact for a planar bed).
inline double wetColumnVolume(const Block& k) {
  double v = 0;
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst; i <= k.iLast; ++i)
      if (GridNoCells[i][j] >= 1)
        v += (depthAt(i - 1, j - 1) + depthAt(i, j - 1) + depthAt(i, j) + depthAt(i - 1, j)) / 4;
  return v;
}

// Everything the generator made, for comparing two runs.
struct GridSnapshot {
  std::vector<double> points;
  std::vector<int> cells, faces;
  std::vector<double> firstCells;
  bool operator==(const GridSnapshot&) const = default;
};

inline GridSnapshot snapshot() {
  GridSnapshot g;
  for (int p = 1; p <= NoPoints; ++p) g.points.insert(g.points.end(), {Px[p], Py[p], Pz[p]});
  for (int c = 1; c <= NoCells; ++c) {
    for (int side = 1; side <= 6; ++side) g.cells.insert(g.cells.end(), {surfaceOn(c, side), neighbourOn(c, side)});
    for (int corner = 1; corner <= 8; ++corner) g.cells.push_back(cornerPoint(c, corner));
  }
  for (int f = 1; f <= NoSurface; ++f) g.faces.insert(g.faces.end(), {Fcell1[f], Fcell2[f]});
  for (int i = 0; i <= GSets.NoGridI; ++i)
    for (int j = 0; j <= GSets.NoGridJ; ++j) g.firstCells.push_back(GridZ[i][j][0]);
  return g;
}

}  // namespace quelm::test

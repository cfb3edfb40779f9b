// The stepped column grid (F 64 = 9): point counts, corner levels, slope
// classes with their clean-up, the pairing across plain and step faces, and
// the structure of a grid over a bed step and a sloping bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/cell_access.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::cornerPoint;
using test::neighbourOn;
using test::surfaceOn;

using Levels = test::LineLevels;
using SteppedLevelsAt = std::function<Levels(int i, int j)>;

class SteppedGrid : public ::testing::Test {
 protected:
  void SetUp() override { useLevels(11); }

  // A fresh model of `levels` levels (G 1 third value) with the slope-class
  // arrays of F 64 = 9, and thresholds below every depth used here.
  void useLevels(int levels) {
    test::SmallModel m;
    m.gridI = m.gridJ = 9;
    m.gridK = levels;
    m.maxCells = 3000;
    m.maxSurfaces = 12000;
    m.maxPoints = 8000;
    m.gridAlgorithm = 9;
    test::allocateSmallModel(m);
    DryDepth = 0.0005;
    OneCellDepth = 0.001;
  }

  void placeBlock(int b, int iFirst, int iLast, int jFirst, int jLast, const SteppedLevelsAt& levels) {
    test::placeLevelBlock(b, iFirst, iLast, jFirst, jLast, levels);
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

  test::CaseDir dir_;
  test::InDir in_{dir_};
};

// The cell in place m (1 the bottom cell) of column (i, j), 0 when there is
// none.
int cellOf(int i, int j, int m) {
  return m >= 1 && m <= GridNoCells[i][j] ? static_cast<int>(GridZ[i][j][0]) + m - 1 : 0;
}

struct Point {
  double x, y, z;
};

// Signed volume of the hexahedron of the eight points, from six tetrahedra
// around the diagonal from the first to the seventh; positive for a cell
// whose bottom corners run anticlockwise seen from above, below its top.
double hexVolume(const Point p[9]) {
  static const int tets[6][2] = {{2, 3}, {3, 4}, {4, 8}, {8, 5}, {5, 6}, {6, 2}};
  double v = 0;
  for (const auto& t : tets) {
    const Point &a = p[1], &b = p[t[0]], &e = p[t[1]], &d = p[7];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = e.x - a.x, vy = e.y - a.y, vz = e.z - a.z;
    const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
    v += (ux * (vy * wz - vz * wy) - uy * (vx * wz - vz * wx) + uz * (vx * wy - vy * wx)) / 6;
  }
  return v;
}

Point steppedPointAt(int p) { return {Px[p], Py[p], Pz[p]}; }

double steppedCellVolume(int c) {
  Point p[9];
  for (int corner = 1; corner <= 8; ++corner) p[corner] = steppedPointAt(cornerPoint(c, corner));
  return hexVolume(p);
}

// The water of column (i, j) between the bed and the water level of its
// corner lines (the water level where it lies below the bed).
double waterVolume(int i, int j) {
  Point p[9];
  const int li[5] = {0, i - 1, i, i, i - 1}, lj[5] = {0, j - 1, j - 1, j, j};
  for (int c = 1; c <= 4; ++c) {
    const double zs = GridZ[li[c]][lj[c]][GSets.NoGridK], zb = std::min(GridZ[li[c]][lj[c]][1], zs);
    p[c] = {GridX[li[c]][lj[c]], GridY[li[c]][lj[c]], zb};
    p[c + 4] = {GridX[li[c]][lj[c]], GridY[li[c]][lj[c]], zs};
  }
  return hexVolume(p);
}

// The space from the bottom of column (i, j)'s bottom cell to the top of its
// top cell.
double columnSpan(int i, int j) {
  Point p[9];
  const int bottom = cellOf(i, j, 1), top = cellOf(i, j, GridNoCells[i][j]);
  for (int c = 1; c <= 4; ++c) {
    p[c] = steppedPointAt(cornerPoint(bottom, c));
    p[c + 4] = steppedPointAt(cornerPoint(top, c + 4));
  }
  return hexVolume(p);
}

double columnCellVolume(int i, int j) {
  double v = 0;
  for (int m = 1; m <= GridNoCells[i][j]; ++m) v += steppedCellVolume(cellOf(i, j, m));
  return v;
}

// The links of the grid: every side of every cell has a surface that names
// the cell on that side's place (first cell for e, n, t; second for s, w,
// b); two cells that name each other as neighbours share the surface
// between them; a surface names a second cell only where its cells are
// neighbours. Returns the number of cell sides whose neighbour does not
// name the cell back.
int checkLinks() {
  constexpr int opposite[7] = {0, 3, 4, 1, 2, 6, 5};
  int oneSided = 0;
  for (int c = 1; c <= NoCells; ++c) {
    for (int side = 1; side <= 6; ++side) {
      const int f = surfaceOn(c, side);
      EXPECT_TRUE(f >= 1 && f <= NoSurface) << "cell " << c << " side " << side;
      if (f < 1 || f > NoSurface) continue;
      const bool first = side == 2 || side == 3 || side == 6;
      EXPECT_EQ(first ? Fcell1[f] : Fcell2[f], c) << "cell " << c << " side " << side;
      const int n = neighbourOn(c, side), other = first ? Fcell2[f] : Fcell1[f];
      if (n == 0) {
        EXPECT_EQ(other, 0) << "cell " << c << " side " << side;
      } else if (neighbourOn(n, opposite[side]) != c) {
        ++oneSided;
      } else {
        EXPECT_EQ(surfaceOn(n, opposite[side]), f) << "cell " << c << " side " << side;
        EXPECT_EQ(other, n) << "cell " << c << " side " << side;
      }
    }
  }
  return oneSided;
}

// --- Counts and corner levels ----------------------------------------------------

TEST_F(SteppedGrid, PointCountsFollowTheDepthAndStayInTheLevels) {
  // Lines i = 1..4 of depth 1, 1/2, half the one-cell depth and half the
  // dry depth; block 2 beside it is three times as deep but is left out of the
  // search for the greatest depth.
  DryDepth = 0.01;
  OneCellDepth = 0.1;
  const double depth[5] = {0, 1.0, 0.5, 0.05, 0.005};
  placeBlock(1, 2, 4, 2, 2, [&](int i, int) { return Levels{0, depth[std::max(i, 1)]}; });
  placeBlock(2, 7, 8, 2, 2, [](int, int) { return Levels{0, 3}; });
  Blocks[2].skipFlag = 1;
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_DOUBLE_EQ(GenerationMaxDepth, 1.0);
  const int points[5] = {0, 11, 7, 2, 1};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(GridNoPoints[i][2], points[i]) << "line " << i;
  // A column has one cell fewer than its richest corner line has points.
  EXPECT_EQ(GridNoCells[2][2], 10);
  EXPECT_EQ(GridNoCells[3][2], 6);
  EXPECT_EQ(GridNoCells[4][2], 1);
  EXPECT_EQ(GridNoPoints[7][2], GSets.NoGridK);
  EXPECT_EQ(GridNoCells[8][2], GSets.NoGridK - 1);

  // Without water in any counted block the skipped block's wet lines count
  // as deep as the greatest depth.
  SetUp();
  placeBlock(1, 2, 4, 2, 2, [](int, int) { return Levels{0, 0}; });
  placeBlock(2, 7, 8, 2, 2, [](int, int) { return Levels{0, 3}; });
  Blocks[2].skipFlag = 1;
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(GridNoPoints[2][2], 1);
  EXPECT_EQ(GridNoPoints[7][2], GSets.NoGridK);
  EXPECT_EQ(GridNoCells[2][2], 0);
}

TEST(SteppedCornerFraction, PlacesTheCellsOfAColumnOnEachKindOfLine) {
  // Fractions of the bottom and top corner of every cell of a column of
  // `cells` cells, bottom cell first, on a line of `points` points.
  struct Case {
    const char* name;
    int points, mark, smallest;
    bool step;
    int cells;
    std::vector<std::pair<double, double>> f;
  };
  const double third = 1.0 / 3;
  const Case cases[] = {
      // Bottom and top cell span the whole depth, the cells between lie at
      // the surface.
      {"two points", 2, 0, 0, false, 4, {{1, 0}, {0, 0}, {0, 0}, {1, 0}}},
      {"two points, two cells", 2, 0, 0, false, 2, {{1, 0}, {1, 0}}},
      // Cells 4, 3 and 2 on the three layers, cell 1 on the lowest as well.
      {"four points", 4, 0, 0, false, 4, {{1, 2 * third}, {1, 2 * third}, {2 * third, third}, {third, 0}}},
      // A dry line holds only the bottom of the bottom cell on the bed.
      {"dry line", 1, 0, 0, false, 3, {{1, 0}, {0, 0}, {0, 0}}},
      // The dry loose end of a step line, left with no point.
      {"dry loose end", 0, 1, 0, false, 3, {{0, 0}, {0, 0}, {0, 0}}},
      // The loose end of a step line holds the surplus cells on the bed.
      {"loose end", 3, 1, 0, false, 4, {{1, 1}, {1, 1}, {1, 0.5}, {0.5, 0}}},
      // On a step, the deep column goes on below the bed by at most the
      // smallest class: 2 layers for the bottom cell, 1 for the others.
      {"step", 3, 2, 2, true, 5, {{2, 1.5}, {1.5, 1.5}, {1.5, 1}, {1, 0.5}, {0.5, 0}}},
      {"step of the column's own depth", 3, 2, 3, true, 4, {{2, 1.5}, {1.5, 1}, {1, 0.5}, {0.5, 0}}},
      // A mark 2 without the step condition, or a mark of 3, leaves the
      // fractions as they come.
      {"mark 2, no step", 3, 2, 2, false, 4, {{2, 1.5}, {1.5, 1}, {1, 0.5}, {0.5, 0}}},
      {"mark 3", 3, 3, 2, true, 4, {{2, 1.5}, {1.5, 1}, {1, 0.5}, {0.5, 0}}},
      {"smallest class 1", 3, 2, 1, true, 4, {{2, 1.5}, {1.5, 1}, {1, 0.5}, {0.5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int m = 1; m <= c.cells; ++m) {
      const int below = c.cells - m + 1;  // layers from the surface to the cell's bottom
      EXPECT_NEAR(steppedCornerFraction(below, m, false, c.points, c.mark, c.smallest, c.step), c.f[m - 1].first, 1e-12)
          << "cell " << m << " bottom";
      EXPECT_NEAR(steppedCornerFraction(below - 1, m, true, c.points, c.mark, c.smallest, c.step), c.f[m - 1].second,
                  1e-12)
          << "cell " << m << " top";
    }
  }
}

// --- Slope classes and pairing -----------------------------------------------------

TEST_F(SteppedGrid, AFaceIsAStepWhereTheBedFallsTowardTheDeeperColumnPastTheSignedThreshold) {
  struct Case {
    const char* name;
    bool eastDeep;
    double shallowBed, rise, threshold;
    bool step;
  };
  // Two columns: the deep line (1 m, 11 points) is line 1 or, mirrored,
  // line 3; the others are 0.25 m deep (5 points), so the column beside the
  // deep line has 10 cells and the other 4. The bed of the deep line lies at
  // `rise`, the others at `shallowBed`; the slope is a quarter of the bed's
  // rise from line 1 to line 3.
  const Case cases[] = {
      {"bed falls west to the deeper column", false, 0.75, 0, 0, true},
      {"bed falls east to the deeper column", true, 0.75, 0, 0, true},
      {"bed rises slightly toward the deeper west column", false, 0, 0.1, 0, false},
      {"... with a threshold below that slope", false, 0, 0.1, -0.05, true},
      {"bed rises slightly toward the deeper east column", true, 0, 0.1, 0, false},
      {"... with a threshold above that slope", true, 0, 0.1, 0.05, true},
      {"flat bed, negative threshold, deeper west", false, 0, 0, -0.01, true},
      {"flat bed, positive threshold, deeper west", false, 0, 0, 0.01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FSets.SlopeClassThreshold = c.threshold;
    const int deep = c.eastDeep ? 3 : 2, shallow = c.eastDeep ? 2 : 3;
    placeBlock(1, 2, 3, 2, 2, [&](int i, int) {
      const bool deepLine = i == (c.eastDeep ? 3 : 1);
      const double bed = deepLine ? c.rise : c.shallowBed;
      return Levels{bed, bed + (deepLine ? 1.0 : 0.25)};
    });
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(GridNoCells[deep][2], 10);
    ASSERT_EQ(GridNoCells[shallow][2], 4);
    const int d = GridNoCells[3][2] - GridNoCells[2][2];
    EXPECT_EQ(GridSlopeClassI[2][2], c.step ? d : 0);
  }
}

TEST_F(SteppedGrid, ColumnsPairFromTheBottomAcrossAPlainFaceAndFromTheTopAcrossAStep) {
  // Six levels; line i = 1 1 m deep (6 points), the others 0.5 m (4
  // points), the bed falling toward line 1: column (2, 2) has 5 cells,
  // column (3, 2) 3. East neighbours of the 5 cells from the bottom up, as
  // places in column (3, 2) (0 none). F 232 first value 2 admits no class
  // for a difference of 2.
  const struct {
    int maxClass;
    int east[5];
  } cases[] = {{2, {1, 0, 0, 2, 3}}, {1, {0, 0, 1, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxClass);
    useLevels(6);
    FSets.MaxSlopeClass = c.maxClass;
    placeBlock(1, 2, 4, 2, 3, [](int i, int) { return i == 1 ? Levels{0, 1} : Levels{0.5, 1}; });
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(GridNoCells[2][2], 5);
    ASSERT_EQ(GridNoCells[3][2], 3);
    EXPECT_EQ(GridSlopeClassI[2][2], c.maxClass == 1 ? -2 : 0);
    for (int m = 1; m <= 5; ++m) {
      EXPECT_EQ(Ccelle[cellOf(2, 2, m)], cellOf(3, 2, c.east[m - 1])) << "cell " << m;
      if (c.east[m - 1] != 0) {
        EXPECT_EQ(Ccellw[cellOf(3, 2, c.east[m - 1])], cellOf(2, 2, m)) << "cell " << m;
      }
    }
    EXPECT_EQ(checkLinks(), 0);
  }
}

TEST_F(SteppedGrid, ALoneStepFaceIsRemovedByTheCleanUpOnly) {
  // 4 x 4 columns over a bed that falls toward growing j, so that only
  // faces toward a deeper north column can be steps. Lines (4, 4) and (5, 2)
  // are 1 m deep (11 points), the others 0.3 m (6 points): the columns
  // around them have 10 cells, the others 5, and only the north face of
  // column (4, 3), between the interior lines (3, 3) and (4, 3), separates
  // a deeper north column from its south neighbour.
  for (int cleanUp : {0, 1}) {
    SCOPED_TRACE(cleanUp);
    SetUp();
    FSets.StepFaceCleanUp = cleanUp;
    placeBlock(1, 2, 5, 2, 5, [](int i, int j) {
      const double bed = -0.1 * j;
      const bool deep = (i == 4 && j == 4) || (i == 5 && j == 2);
      return Levels{bed, bed + (deep ? 1.0 : 0.3)};
    });
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(GridNoCells[4][3], 5);
    ASSERT_EQ(GridNoCells[4][4], 10);
    int steps = 0;
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) steps += (GridSlopeClassI[i][j] != 0) + (GridSlopeClassJ[i][j] != 0);
    EXPECT_EQ(steps, cleanUp ? 0 : 1);
    EXPECT_EQ(GridSlopeClassJ[4][3], cleanUp ? 0 : 5);
    // The loose ends keep their mark and give up a point without the
    // clean-up.
    for (int i : {3, 4}) {
      EXPECT_EQ(GridColumnMark[i][3], cleanUp ? 0 : 1) << "line " << i;
      EXPECT_EQ(GridNoPoints[i][3], cleanUp ? 6 : 5) << "line " << i;
    }
    EXPECT_EQ(checkLinks(), 0);
  }
}

// --- Blocks ------------------------------------------------------------------------

TEST_F(SteppedGrid, BlocksWithoutZLevelsAndLayerBlocksGetNoCells) {
  // Block 1 has no z levels, block 2 is a groundwater block, block 3 is
  // built; its cells are numbered from 1.
  const SteppedLevelsAt water = [](int, int) { return Levels{0, 1}; };
  placeBlock(1, 2, 3, 2, 3, water);
  Blocks[1].zLevelFlag = 0;
  Blocks[1].uniformLevels = 3;
  placeBlock(2, 6, 7, 2, 3, water);
  Blocks[2].lowerLayerFlag = 1;
  placeBlock(3, 2, 3, 6, 7, water);
  ASSERT_EQ(Unstructure(), 1);
  for (int i = 2; i <= 7; ++i) {
    for (int j = 2; j <= 3; ++j) {
      EXPECT_EQ(GridNoCells[i][j], 0) << i << " " << j;
      EXPECT_EQ(GridZ[i][j][0], 0.0) << i << " " << j;
    }
  }
  EXPECT_EQ(Blocks[1].firstCell, Blocks[1].lastCell + 1);
  EXPECT_EQ(Blocks[3].firstCell, 1);
  EXPECT_EQ(NoCells, 40);
  // Nothing was written to the sentinel cell and surface.
  EXPECT_EQ(Cpoint1[0] + Cpoint8[0] + Csurfs[0] + Csurft[0] + Ccellt[0] + Fcell1[0] + Fcell2[0], 0);
  const std::string text = log();
  const std::string line = "Block 1 has zLevelFlag 0: the F 64 = 9 grid builds cells only in blocks with zLevelFlag 1\n";
  EXPECT_NE(text.find(line), std::string::npos);
  EXPECT_EQ(text.find(line), text.rfind(line));
  EXPECT_EQ(text.find("Block 2 has"), std::string::npos);
  EXPECT_EQ(checkLinks(), 0);
}

TEST_F(SteppedGrid, FullArraysAreReportedBeforeACellIsBuiltPastThem) {
  test::SmallModel m;
  m.gridI = m.gridJ = 9;
  m.gridK = 11;
  m.maxPoints = 100;
  m.gridAlgorithm = 9;
  test::allocateSmallModel(m);
  placeBlock(1, 2, 4, 2, 3, [](int, int) { return Levels{0, 1}; });
  const int result = Unstructure();
  EXPECT_LT(result, 0);
  EXPECT_EQ(result, -std::max({NoCells, NoSurface, NoPoints}));
  EXPECT_LE(NoPoints, FSets.MaxPoints - 1);
  EXPECT_NE(dir_.read("rezizo").find("Error: Unstructured arrays are too small."), std::string::npos);
}

// --- A bed step and a sloping bank ----------------------------------------------------

TEST_F(SteppedGrid, ABedStepAndASlopingBankGiveAClosedGridThatFillsTheWater) {
  // 6 x 4 columns; the bed rises by 0.5 m over column i = 4 (a step between
  // lines 3 and 4) and from line j = 3 on by 0.25 m a line toward the north
  // bank, which is dry on its outer line beyond the step. Water at 1 m.
  const SteppedLevelsAt levels = [](int i, int j) {
    const double step = i >= 4 ? 0.5 : 0.0, bank = std::max(0, j - 2) * 0.25;
    return Levels{step + bank, 1.0};
  };
  for (int cleanUp : {0, 1}) {
    SCOPED_TRACE(cleanUp);
    SetUp();
    FSets.StepFaceCleanUp = cleanUp;
    placeBlock(1, 2, 7, 2, 5, levels);
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_GT(NoCells, 0);
    // The step: columns i = 4 and 5 of the first row are 2 or more cells
    // apart across a step face.
    ASSERT_LE(GridSlopeClassI[4][2], -2);

    double smallest = 1e30;
    for (int c = 1; c <= NoCells; ++c) smallest = std::min(smallest, steppedCellVolume(c));
    EXPECT_GE(smallest, -1e-12);
    EXPECT_EQ(checkLinks(), 0);

    // Each column's cells stack without gap or overlap from the bottom of
    // its bottom cell to the top of its top cell. Where that bottom lies on
    // the bed, the column holds the water above it; the columns on the
    // deep side of a step reach below the shallow side's bed.
    int onBed = 0, belowBed = 0;
    double cellSum = 0, water = 0;
    const Block& k = Blocks[1];
    for (int j = k.jFirst; j <= k.jLast; ++j) {
      for (int i = k.iFirst; i <= k.iLast; ++i) {
        if (GridNoCells[i][j] == 0) continue;
        const double v = columnCellVolume(i, j), span = columnSpan(i, j), w = waterVolume(i, j);
        EXPECT_NEAR(v, span, 1e-9 * std::max(span, 1e-3)) << "column " << i << " " << j;
        cellSum += v;
        water += w;
        if (std::fabs(v - w) <= 1e-9 * std::max(w, 1e-3)) {
          ++onBed;
        } else {
          EXPECT_GT(v, w) << "column " << i << " " << j;
          ++belowBed;
          const bool besideStep = GridSlopeClassI[i][j] != 0 || GridSlopeClassI[i - 1][j] != 0 ||
                                  GridSlopeClassJ[i][j] != 0 || GridSlopeClassJ[i][j - 1] != 0;
          EXPECT_TRUE(besideStep) << "column " << i << " " << j;
        }
      }
    }
    EXPECT_GT(onBed, 0);
    EXPECT_GT(belowBed, 0);
    EXPECT_GE(cellSum, water);
  }
}

}  // namespace
}  // namespace quelm::test

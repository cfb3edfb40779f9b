#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "export/export.h"
#include "export/tecplot_reader.h"
#include "export/viewer_box.h"
#include "io/result_box.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "support/run_case.h"
#include "support/text_lines.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::cellsAtPoint;
using test::pointAt;
using test::readTecplot;
using test::TecplotFile;
using test::textLines;

void setTecplotEntries(std::initializer_list<OutputVariableRec> entries) {
  NoOutputVariables = 0;
  for (const OutputVariableRec& e : entries) OutputVariable[NoOutputVariables++] = e;
}

// Reads a written file and fails the test on every fault the reader finds.
TecplotFile readChecked(const test::CaseDir& dir, const std::string& name) {
  const TecplotFile t = readTecplot(dir.read(name));
  for (const std::string& e : t.errors) ADD_FAILURE() << name << ": " << e;
  return t;
}

std::string fixed(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%lf", v);
  return text;
}

// ---- Plan-view file ----------------------------------------------------------------

class TecplotPlan : public test::InCaseDir {};

// The zone counts the points written, wherever the block begins.
TEST_F(TecplotPlan, ZoneMatchesItsPointLines) {
  struct Case {
    int iFirst, jFirst, nI, nJ;
    const char* zone;
  } const cases[] = {
      {2, 2, 10, 5, "ZONE I=12,J=7,F=POINT,DT=(DOUBLE DOUBLE DOUBLE SINGLE SINGLE SINGLE SINGLE)"},
      {3, 2, 4, 3, "ZONE I=6,J=5,F=POINT,DT=(DOUBLE DOUBLE DOUBLE SINGLE SINGLE SINGLE SINGLE)"},
      {2, 4, 3, 2, "ZONE I=5,J=4,F=POINT,DT=(DOUBLE DOUBLE DOUBLE SINGLE SINGLE SINGLE SINGLE)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    BoxBlock b;
    b.iFirst = c.iFirst;
    b.jFirst = c.jFirst;
    b.nI = c.nI;
    b.nJ = c.nJ;
    b.nK = 2;
    b.x0 = 10;
    b.y0 = 20;
    test::buildViewerBlocks({b}, 12, 8, 3);
    for (int cell = 1; cell <= NoCells; ++cell) U[cell] = 0.5, V[cell] = -0.25;
    setTecplotEntries({{2, 0, 'k'}, {0, 0, 'z'}});
    writeTecplot2D(1, 0);
    const TecplotFile t = readChecked(dir_, "tecplot2.dat");
    EXPECT_EQ(textLines(dir_.read("tecplot2.dat"))[2], c.zone);
    EXPECT_EQ(t.points.size(), static_cast<size_t>((c.nI + 2) * (c.nJ + 2)));
    ASSERT_FALSE(t.points.empty());
    // The first line is the block's south-west grid point; X3 the centre of
    // the top cell (P 3 level 2).
    EXPECT_EQ(t.points[0], (std::vector<double>{10, 20, 1.5, 0.5, -0.25, 0, 0}));
    EXPECT_TRUE(t.hasSolutionTime);
  }
}

// Every cell letter takes the cell at the plan's level (P 3) of the nearest
// block column, as Ux and Uy do, and its label prints that level, which the
// title names; N and m the bottom cell; the grid letters the mean of the
// grid points around the point; X3 follows the plan's level.
TEST_F(TecplotPlan, ValuesAtThePlanLevel) {
  test::buildViewerBox(10, 5, 2);
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) GridZ[i][j][1] = i + 100.0 * j;
  for (int c = 1; c <= NoCells; ++c) Ck[c] = c, U[c] = 0.01 * c, V[c] = -0.02 * c;
  std::strcpy(TSets.Title, " channel");
  std::strcpy(WrittenFromText, "written by the test");
  setTecplotEntries({{3, 0, 'k'}, {1, 0, 'k'}, {0, 0, 'm'}, {0, 0, 'z'}, {0, 0, 'g'}, {4, 2, 'w'}, {1, 0, 'V'}});
  writeTecplot2D(1, 1);
  const std::vector<std::string> l = textLines(dir_.read("tecplot2_n1.dat"));
  EXPECT_EQ(l[0], "TITLE = \"PLAN-2_channel written by the test, level 2\"");
  EXPECT_EQ(l[1], "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"Turbulent k 2 \",\"Turbulent k 2 \",\"Bed shear\","
                  "\"Bed level\",\"Error\",\"Uz 2 \",\"Horiz. velocity\"");
  EXPECT_EQ(OutputLayer, 0);  // the last entry's level less 1
  EXPECT_EQ(OutputSize, 0);

  // Plan point (2, 2): column (2, 2) of two cells.
  const int bottom = columnFirstCell(2, 2), top = bottom + 1;
  TecplotFile t = readChecked(dir_, "tecplot2_n1.dat");
  ASSERT_EQ(t.points.size(), 84u);
  const std::vector<double> expected = {0.5,         0.5,         1.5,   U[top], V[top], double(top), double(top),
                                        300.0 * bottom, 151.5, 0,      0,      std::hypot(U[top], V[top])};
  for (size_t n = 0; n < expected.size(); ++n) EXPECT_NEAR(t.points[13][n], expected[n], 1e-6) << n;

  // Above the grid X3 is the water level, with the values of the top cell;
  // at level 1 the bed level and the bottom cell, for every column.
  for (auto [level, z, cell] : {std::tuple{4, 2.0, top}, std::tuple{1, 151.5, bottom}}) {
    SCOPED_TRACE(level);
    PSets.PlotLevel = level;
    writeTecplot2D(1, 1);
    t = readChecked(dir_, "tecplot2_n1.dat");
    EXPECT_NE(t.title.find(", level " + std::to_string(level)), std::string::npos) << t.title;
    EXPECT_NEAR(t.points[13][2], z, 1e-6);
    EXPECT_NEAR(t.points[13][3], U[cell], 1e-6);
    EXPECT_NEAR(t.points[13][5], Ck[cell], 1e-6);
    EXPECT_NEAR(t.points[13][7], 300.0 * bottom, 1e-6);
    // The speed agrees with Ux and Uy on every line.
    for (const std::vector<double>& row : t.points) EXPECT_NEAR(row[11], std::hypot(row[3], row[4]), 2e-6);
  }
  PSets.PlotLevel = 2;
}

// ---- Finite-element file ------------------------------------------------------------

// Three by three columns of three cells of 1 m on a grid of exactly their
// lines: nodes on x, y, z = 0..3.
class TecplotCells : public test::InCaseDir {
 protected:
  void SetUp() override {
    test::buildViewerBox(3, 3, 3, 1, 4, 4);
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = 0.1 * c;
      V[c] = -0.01 * c * c;
      Ck[c] = 0.5 + 0.001 * c;
    }
  }
};

TEST_F(TecplotCells, BricksWithNodeMeansOfTheirCells) {
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) GridZ[i][j][1] = 0.5 * i + 0.01 * j;
  GroupDischarge[1] = 2500;
  setTecplotEntries({{0, 0, 'k'}, {0, 0, 'z'}});
  writeTecplotFE(1);
  GroupDischarge[1] = 0;
  const TecplotFile t = readChecked(dir_, "tecplfe.dat");
  const std::vector<std::string> l = textLines(dir_.read("tecplfe.dat"));
  EXPECT_EQ(l[1], "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"No\",\"Turbulent k 0 \",\"Bed level\"");
  EXPECT_EQ(l[2], "ZONE T=\"Discharge: 2500.000000 l/s, time: 0.000000 sec\" N=64,E=27,F=FEPOINT, ET=BRICK, DT=(DOUBLE DOUBLE DOUBLE SINGLE SINGLE SINGLE SINGLE SINGLE)");
  ASSERT_EQ(t.points.size(), 64u);
  ASSERT_EQ(t.elements.size(), 27u);

  for (int p = 1; p <= NoPoints; ++p) {
    SCOPED_TRACE(p);
    const std::vector<double>& node = t.points[p - 1];
    const std::vector<int> cells = cellsAtPoint(p);
    double u = 0, v = 0, k = 0;
    for (int c : cells) u += U[c], v += V[c], k += Ck[c];
    const double n = cells.size();
    EXPECT_EQ(node[0], Px[p]);
    EXPECT_EQ(node[2], Pz[p]);
    EXPECT_NEAR(node[3], u / n, 1e-6);
    EXPECT_NEAR(node[4], v / n, 1e-6);
    EXPECT_EQ(node[5], 0);  // one ordinary block
    EXPECT_NEAR(node[6], k / n, 1e-6);
    // The bed level of the grid point the node stands on, at every level.
    EXPECT_NEAR(node[7], 0.5 * (Px[p] + 1) + 0.01 * (Py[p] + 1), 1e-6);
  }
  EXPECT_EQ(cellsAtPoint(pointAt(1, 2, 1)).size(), 8u);  // inside the water
  EXPECT_EQ(cellsAtPoint(pointAt(1, 2, 0)).size(), 4u);  // on the bed
  EXPECT_EQ(cellsAtPoint(pointAt(0, 0, 0)).size(), 1u);  // a domain corner at the bed
  for (int c = 1; c <= NoCells; ++c)
    EXPECT_EQ(t.elements[c - 1], (std::array<int, 8>{Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c], Cpoint5[c],
                                                     Cpoint6[c], Cpoint7[c], Cpoint8[c]}));
}

// A node off the grid points takes the grid letters between the two
// nearest, weighted by the distances; a node far from the grid still takes
// the nearest ones.
TEST_F(TecplotCells, GridLettersBetweenTheNearestGridPoints) {
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) GridZ[i][j][1] = i + 100.0 * j;
  const int midway = pointAt(1, 2, 3), far = pointAt(2, 2, 3), third = pointAt(3, 3, 3);
  Px[midway] = 1.5;  // between grid points (2, 3) and (3, 3)
  Px[far] = 5000;
  Py[far] = 1;
  Px[third] = 2.25;  // a quarter of the way from (3, 4) to (4, 4)
  setTecplotEntries({{0, 0, 'z'}});
  writeTecplotFE(1);
  const TecplotFile t = readChecked(dir_, "tecplfe.dat");
  EXPECT_NEAR(t.points[midway - 1][6], (302 + 303) / 2.0, 1e-6);
  EXPECT_NEAR(t.points[third - 1][6], 0.75 * 403 + 0.25 * 404, 1e-6);
  // Nearest (4, 2) at 4997 m, then (3, 2) at 4998 m.
  const double w = 4997.0 / (4997 + 4998);
  EXPECT_NEAR(t.points[far - 1][6], (1 - w) * 204 + w * 203, 1e-4);  // seven digits
  EXPECT_NEAR(t.points[pointAt(0, 0, 0) - 1][6], 101, 1e-6);
}

// The label of letter a prints the layer an earlier plot writer left; this
// writer sets only OutputSize.
TEST_F(TecplotCells, LabelsAndTheValuesLeftForOtherWriters) {
  struct Case {
    double fraction;
    int layerLeft;
    const char* label;
  } const cases[] = {
      {0.5, 1, "D50 layer 2"},  // before any other writer
      {0.29, 1, "D28 layer 2"},
      {0.05, 4, "D 5 layer 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FSets.DxxFraction = c.fraction;
    OutputLayer = c.layerLeft;
    setTecplotEntries({{2, 0, 'a'}, {4, 2, 'c'}, {1, 0, 'q'}, {0, 0, 'g'}, {0, 0, 'I'}, {3, 1, 'p'}});
    writeTecplotFE(1);
    const std::vector<std::string> l = textLines(dir_.read("tecplfe.dat"));
    EXPECT_EQ(l[1], std::string("VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"No\",\"") + c.label +
                        "\",\"Sediment conc. lev 4 size 2\",\"Water Quality 1 \",\"Water_level\","
                        "\"Eddy-viscosity-vert 0 \",\"Pressure_3 \"");
    EXPECT_EQ(OutputLayer, c.layerLeft);
    EXPECT_EQ(OutputSize, 1);
  }
  FSets.DxxFraction = 0.5;
}

// Values the run cannot give are written as 0, with a log line per field,
// in both files.
TEST_F(TecplotCells, UnallocatedLettersAndNonFiniteValuesBecomeZero) {
  Cporosity.reset();
  FSets.NoComponents = 0;
  Ck[14] = std::numeric_limits<double>::quiet_NaN();
  U[14] = std::numeric_limits<double>::infinity();
  setTecplotEntries({{0, 0, 'P'}, {0, 2, 'q'}, {2, 0, 'k'}});
  writeTecplotFE(1);
  writeTecplot2D(1, 0);
  for (auto [name, porosity] : {std::pair{"tecplfe.dat", "Porosity 0 "}, std::pair{"tecplot2.dat", "Porosity 2 "}}) {
    SCOPED_TRACE(name);
    readChecked(dir_, name);  // every number finite
    const std::string lg = log();
    const std::string file = std::string(name) + ": ";
    EXPECT_NE(lg.find(file + "the run keeps no data for G 24 entry 0 (letter P); field " + porosity + " written as 0"),
              std::string::npos);
    EXPECT_NE(lg.find(file + "the run keeps no data for G 24 entry 1 (letter q)"), std::string::npos);
  }
  // Cell 14, in the middle of the box, has eight corner nodes; the plan
  // shows it at one point, at level 2 of column (3, 3).
  EXPECT_NE(log().find("tecplfe.dat: 8 values of field Turbulent k 2  are not finite"), std::string::npos);
  EXPECT_NE(log().find("tecplot2.dat: 1 values of field Turbulent k 2  are not finite"), std::string::npos);
  EXPECT_NE(log().find("tecplfe.dat: 8 values of field X1 X2 X3 Ux Uy are not finite"), std::string::npos);
  EXPECT_NE(log().find("tecplot2.dat: 1 values of field X1 X2 X3 Ux Uy are not finite"), std::string::npos);
}

// ---- Zones of F 268 -----------------------------------------------------------------

// Four blocks of one column of two cells, apart in the structured grid: 12
// points and 2 cells each.
class TecplotZones : public test::InCaseDir {
 protected:
  void build(std::initializer_list<int> nested) {
    std::vector<BoxBlock> blocks(4);
    for (int b = 0; b < 4; ++b) {
      blocks[b].block = b + 1;
      blocks[b].iFirst = 2 + 3 * b;
      blocks[b].nK = 2;
      blocks[b].x0 = 10.0 * b;
    }
    test::buildViewerBlocks({blocks[0], blocks[1], blocks[2], blocks[3]}, 13, 4, 3);
    for (int b : nested) Blocks[b].nestLevel = 1;
  }
};

TEST_F(TecplotZones, BlocksChosenByF268) {
  struct Case {
    const char* name;
    int plotBlock;
    std::initializer_list<int> nested;
    bool stray;  // the first cell of block 3 takes a corner of block 1
    int firstNode, nodes, firstCell, cells;
    int flagAbove;  // nodes above this one carry block flag 1
    const char* logged;
  } const cases[] = {
      {"all blocks", 0, {3, 4}, false, 1, 48, 1, 8, 24, nullptr},
      {"ordinary blocks", 1, {3, 4}, false, 1, 24, 1, 4, 24, nullptr},
      {"nested blocks", 2, {3, 4}, false, 25, 24, 5, 4, 24, nullptr},
      {"last run of nested blocks", 2, {2, 4}, false, 37, 12, 7, 2, 36, nullptr},
      {"no nested block", 2, {}, false, 1, 48, 1, 8, 48, "F 268 = 2 but no block is nested"},
      {"no ordinary block", 1, {1, 2, 3, 4}, false, 1, 48, 1, 8, 0, "F 268 = 1 but no block has nesting level 0"},
      {"F 268 out of range", 7, {3, 4}, false, 1, 48, 1, 8, 24, "F 268 = 7 is not 0, 1 or 2"},
      {"a corner outside the zone", 2, {3, 4}, true, 1, 48, 1, 8, 24,
       "cell 5 of the Tecplot cell file has a corner outside nodes 25..48; the file holds all blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.nested);
    if (c.stray) Cpoint1[5] = 1;
    for (int p = 1; p <= NoPoints; ++p) Px[p] += 0.001 * p;  // tells the node lines apart
    FSets.PlotBlock = c.plotBlock;
    setTecplotEntries({{0, 0, 'k'}});
    const size_t logBefore = log().size();
    writeTecplotFE(1);
    const TecplotFile t = readChecked(dir_, "tecplfe.dat");
    EXPECT_EQ(t.count("N"), c.nodes);
    EXPECT_EQ(t.count("E"), c.cells);
    ASSERT_EQ(t.points.size(), static_cast<size_t>(c.nodes));
    ASSERT_EQ(t.elements.size(), static_cast<size_t>(c.cells));
    for (int n = 0; n < c.nodes; ++n) {
      const int p = c.firstNode + n;
      EXPECT_EQ(fixed(t.points[n][0]), fixed(Px[p])) << p;
      EXPECT_EQ(t.points[n][5], p > c.flagAbove ? 1 : 0) << p;
    }
    const int cell = c.firstCell, offset = c.firstNode - 1;
    EXPECT_EQ(t.elements[0][0], Cpoint1[cell] - offset);
    EXPECT_EQ(t.elements[0][6], Cpoint7[cell] - offset);
    const std::string added = log().substr(logBefore);
    if (c.logged)
      EXPECT_NE(added.find(c.logged), std::string::npos) << added;
    else
      EXPECT_EQ(added.find("Tecplot cell file"), std::string::npos) << added;
  }
  FSets.PlotBlock = 0;
}

// Two blocks side by side whose joint the structured grid does not show:
// block 2 lies elsewhere in the grid, and only the neighbour links and the
// joined surfaces connect the coincident points. The coincident points of
// the joint are one node, written once, which takes the cells of both
// blocks; the element lines of both blocks name it.
TEST_F(TecplotZones, JointNodesTakeTheCellsOfBothBlocks) {
  BoxBlock west, east;
  west.nI = east.nI = 2;
  west.nJ = east.nJ = 2;
  west.nK = east.nK = 2;
  east.block = 2;
  east.iFirst = 7;
  east.x0 = 2;
  test::buildViewerBlocks({west, east}, 9, 4, 3);
  for (int c = 1; c <= NoCells; ++c) U[c] = c;
  // Neighbour links across the joint: east column 3 of block 1 and west
  // column 7 of block 2.
  for (int j = 2; j <= 3; ++j)
    for (int k = 0; k < 2; ++k) {
      const int w = columnFirstCell(3, j) + k, e = columnFirstCell(7, j) + k;
      Ccelle[w] = e;
      Ccellw[e] = w;
    }
  setTecplotEntries({});
  writeTecplotFE(1);
  const TecplotFile t = readChecked(dir_, "tecplfe.dat");
  // The nine points of the joint (3 x 3 on x = 2) are written once.
  ASSERT_EQ(t.points.size(), static_cast<size_t>(NoPoints - 9));
  std::vector<std::array<double, 3>> seen;
  for (const std::vector<double>& node : t.points) {
    const std::array<double, 3> at{node[0], node[1], node[2]};
    EXPECT_EQ(std::count(seen.begin(), seen.end(), at), 0) << at[0] << " " << at[1] << " " << at[2];
    seen.push_back(at);
  }

  // The joint node at y = 1, z = 1: the two lower and two upper cells of
  // both blocks' columns at the joint.
  const int joint = pointAt(2, 1, 1);
  ASSERT_NE(joint, 0);
  ASSERT_LE(joint, Blocks[1].lastPoint);
  int node = 0;
  for (size_t n = 0; n < t.points.size(); ++n)
    if (t.points[n][0] == 2 && t.points[n][1] == 1 && t.points[n][2] == 1) node = n + 1;
  ASSERT_NE(node, 0);
  double sum = 0;
  for (int column : {columnFirstCell(3, 2), columnFirstCell(3, 3), columnFirstCell(7, 2), columnFirstCell(7, 3)})
    sum += U[column] + U[column + 1];
  EXPECT_NEAR(t.points[node - 1][3], sum / 8, 1e-6);
  int named = 0;
  for (const std::array<int, 8>& e : t.elements) named += static_cast<int>(std::count(e.begin(), e.end(), node));
  EXPECT_EQ(named, 8);
}

// ---- File names ---------------------------------------------------------------------

// Three blocks of one column of one cell.
class TecplotNames : public test::InCaseDir {
 protected:
  void SetUp() override {
    std::vector<BoxBlock> blocks(3);
    for (int b = 0; b < 3; ++b) {
      blocks[b].block = b + 1;
      blocks[b].iFirst = 2 + 3 * b;
    }
    test::buildViewerBlocks({blocks[0], blocks[1], blocks[2]}, 10, 4, 2);
  }
  void TearDown() override {
    PSets.ResultInterval = PSets.DebugResultIter = MpiBlock = 0;
  }
};

TEST_F(TecplotNames, PlainNumberedAndBlockModeNames) {
  struct Case {
    const char* name;
    int resultInterval, debugIter, mpiBlock;
    int existing;  // numbered files already there
    bool plan;
    int block;
    const char* file;
  } const cases[] = {
      {"plan", 0, 0, 0, 0, true, 0, "tecplot2.dat"},
      {"block plan", 0, 0, 0, 0, true, 2, "tecplot2_n2.dat"},
      {"block plan in block mode", 0, 0, 3, 0, true, 2, "tecplot2_n2.mpi3.dat"},
      {"plan in block mode", 0, 0, 3, 0, true, 0, "tecplot2.mpi3.dat"},
      {"plan numbered by P 15", 0, 1, 0, 4, true, 0, "tec2_00004.dat"},
      {"plan numbered in block mode", 5, 0, 3, 2, true, 0, "tec2.mpi3.00002.dat"},
      {"block plan numbered", 5, 0, 0, 0, true, 3, "tec2_n3_00000.dat"},
      {"block plan numbered in block mode", 5, 0, 3, 0, true, 3, "tec2_n3_00000.dat"},
      {"cells", 0, 0, 0, 0, false, 0, "tecplfe.dat"},
      {"cells in block mode", 0, 0, 3, 0, false, 0, "tecplfe.mpi3.dat"},
      {"cells numbered", 0, 1, 0, 12, false, 0, "tec3_00012.dat"},
      {"cells numbered in block mode", 5, 0, 3, 0, false, 0, "tec3_00000.dat"},
  };
  setTecplotEntries({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::prepareNameCase(dir_, c.resultInterval, c.debugIter, c.mpiBlock, c.file, c.existing);
    if (c.plan)
      writeTecplot2D(1, c.block);
    else
      writeTecplotFE(1);
    ASSERT_TRUE(dir_.exists(c.file));
    readChecked(dir_, c.file);
  }

  // Every call of a numbered block plan adds a file.
  test::removeCaseFiles(dir_);
  PSets.ResultInterval = 5;
  MpiBlock = 0;
  writeTecplot2D(1, 3);
  writeTecplot2D(1, 3);
  EXPECT_TRUE(dir_.exists("tec2_n3_00000.dat"));
  EXPECT_TRUE(dir_.exists("tec2_n3_00001.dat"));
}

// Past 99999 the running number takes a sixth digit.
TEST_F(TecplotNames, SixDigitNumber) {
  PSets.ResultInterval = 1;
  test::createNumberedFiles("tec2_00000.dat", 100000);
  setTecplotEntries({});
  writeTecplot2D(1, 0);
  EXPECT_TRUE(dir_.exists("tec2_100000.dat"));
}

TEST_F(TecplotNames, FileThatCannotBeOpenedEndsTheProcess) {
  std::filesystem::create_directory(dir_.path() / "tecplot2.dat");
  std::filesystem::create_directory(dir_.path() / "tecplfe.dat");
  EXPECT_EXIT(writeTecplot2D(1, 0), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_EXIT(writeTecplotFE(1), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_NE(log().find("cannot open file 'tecplot2.dat' "), std::string::npos);
  EXPECT_NE(log().find("cannot open file 'tecplfe.dat' "), std::string::npos);
}

// ---- A run --------------------------------------------------------------------------

// Letters U, W and M on the straight channel (10 x 3 columns of 4 cells,
// 220 points): both files read back whole, and every node's velocity is the
// mean of the velocities, in the Tuplo cell file, of the elements that have
// the node as a corner: eight inside the water, four on the bed, one at a
// corner of the domain at the bed.
TEST(TecplotRun, ChannelNodesAverageTheirElements) {
  test::CaseDir dir;
  std::string control = test::readSourceFile("tests/fixtures/channel/control");
  const size_t letters = control.find("F 2 U\n");
  ASSERT_NE(letters, std::string::npos);
  control.replace(letters, 6, "F 2 UWM\n");
  dir.write("control", control + "K 1 20\nF 329 1 0 1 0 1 0 0 0 1\nG 24 3 k 2 0 V 0 0 z 0 0\n");
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  const test::RunResult run = test::runEngine(dir);
  ASSERT_EQ(run.exitCode, 1) << run.output;

  const TecplotFile plan = readChecked(dir, "tecplot2.dat");
  EXPECT_EQ(plan.count("I"), 12);
  EXPECT_EQ(plan.count("J"), 5);
  EXPECT_EQ(plan.variables.size(), 8u);

  const TecplotFile t = readChecked(dir, "tecplfe.dat");
  ASSERT_EQ(t.points.size(), 220u);
  ASSERT_EQ(t.elements.size(), 120u);
  std::vector<double> cellU;
  for (const std::string& line : textLines(dir.read("TuploPkt.dat"))) cellU.push_back(std::stod(test::lineWords(line)[3]));
  ASSERT_EQ(cellU.size(), 120u);
  std::vector<double> sum(221, 0.0);
  std::vector<int> count(221, 0);
  for (size_t e = 0; e < t.elements.size(); ++e)
    for (int node : t.elements[e]) {
      sum[node] += cellU[e];
      ++count[node];
    }
  std::vector<int> nodesWith(9, 0);  // nodes by the number of their elements
  double largest = 0;
  for (int n = 1; n <= 220; ++n) {
    SCOPED_TRACE(n);
    ASSERT_GT(count[n], 0);
    ASSERT_LE(count[n], 8);
    ++nodesWith[count[n]];
    const std::vector<double>& node = t.points[n - 1];
    EXPECT_NEAR(node[3], sum[n] / count[n], 2e-6);
    // The mean speed of the cells is at least the size of their mean U.
    EXPECT_GE(node[7] + 2e-6, std::fabs(node[3]));
    largest = std::max(largest, node[3]);
  }
  // 11 x 4 grid lines of 5 points: 9 x 2 x 3 inside, the corners of the
  // domain at the bed and the surface.
  EXPECT_EQ(nodesWith[8], 54);
  EXPECT_EQ(nodesWith[1], 8);
  EXPECT_GT(largest, 0.01);  // the water flows down the channel
}

// Results written before anything is computed hold the start values: a
// component's G 41 profile (0.003 at the surface z = 1 m, 0.001 at the bed),
// at each node the mean of its cells' values at their centres.
TEST(TecplotOfARun, StartProfileWrittenBeforeAnyComputation) {
  CaseDir dir("tecplot-start-profile");
  std::string control = readSourceFile("tests/fixtures/channel/control");
  control.replace(control.find("F 2 U\n"), 6, "F 50 1\nG 41 0 2 1 0.003 0 0.001\nG 24 1 q 0 0\nF 48 9\nF 2 UM\n");
  dir.write("control", control);
  dir.write("unstruc", readSourceFile("tests/fixtures/channel/unstruc"));
  ASSERT_EQ(test::runEngine(dir).exitCode, 1) << dir.read("rezizo.mpi1");
  double low = 1, high = 0;
  int nodes = 0;
  for (const std::string& line : test::textLines(dir.read("tecplfe.dat"))) {
    std::vector<double> v;
    std::istringstream in(line);
    for (double x; in >> x;) v.push_back(x);
    if (v.size() != 7) continue;
    ++nodes;
    low = std::min(low, v[6]);
    high = std::max(high, v[6]);
  }
  ASSERT_GT(nodes, 0);
  // Bed nodes hold the bottom cells' values, surface nodes the top cells':
  // within the profile's range, and most of it.
  EXPECT_GT(low, 0.001);
  EXPECT_LT(low, 0.0014);
  EXPECT_LT(high, 0.003);
  EXPECT_GT(high, 0.0026);
}

}  // namespace
}  // namespace quelm::test

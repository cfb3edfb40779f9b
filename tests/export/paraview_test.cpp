#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "export/export.h"
#include "export/viewer_box.h"
#include "io/result_box.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "solver/solver.h"
#include "support/text_lines.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::cellsAtPoint;
using test::lineWords;
using test::pointAt;
using test::textLines;

// The index of the first line equal to `text` at or after `from`.
size_t find(const std::vector<std::string>& l, const std::string& text, size_t from = 0) {
  for (size_t n = from; n < l.size(); ++n)
    if (l[n] == text) return n;
  ADD_FAILURE() << "no line '" << text << "'";
  return l.size();
}

void setEntries(std::initializer_list<OutputVariableRec> entries) {
  NoOutputVariables = 0;
  for (const OutputVariableRec& e : entries) OutputVariable[NoOutputVariables++] = e;
}

// ---- Plan-view file ----------------------------------------------------------------

// A block with columns 2..11 by 2..6, 2 m deep in two layers.
class PlanFile : public test::InCaseDir {
 protected:
  void SetUp() override {
    test::buildViewerBox(10, 5, 2);
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = 0.5;
      V[c] = -0.25;
      W[c] = 0.125;
    }
  }
};

TEST_F(PlanFile, OneLayerOfPointsWithRowsOfValuesAndVectors) {
  setEntries({{2, 0, 'k'}, {0, 0, 'z'}});
  writeParaView2D(1, 1);
  const std::vector<std::string> l = textLines(dir_.read("ParaView2_n1.vtk"));
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[0], "# vtk DataFile Version 2.0");
  EXPECT_EQ(l[1].substr(0, 8), "QUELM 2 ");
  EXPECT_NE(l[1].find(" 0.000000 seconds. Cell values and velocities at level " + std::to_string(PSets.PlotLevel) +
                      " (P 3), points on the bed."),
            std::string::npos);
  EXPECT_EQ(l[2], "ASCII");
  EXPECT_EQ(l[3], "DATASET STRUCTURED_GRID");
  EXPECT_EQ(l[4], "DIMENSIONS 12 7 1");
  EXPECT_EQ(l[5], "POINTS 84 double");
  // The first point is the block's south-west grid point, on the bed.
  EXPECT_EQ(l[6], "0.000000 0.000000 0.000000");
  EXPECT_EQ(l[6 + 84], "");
  EXPECT_EQ(l[6 + 85], "POINT_DATA 84");
  size_t at = 6 + 86;
  for (const char* field : {"SCALARS Turbulent_k_2 float", "SCALARS z float"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(l[at], "");
    ++at;
    if (std::string(field) == "SCALARS z float") {
      EXPECT_EQ(l[at], "SCALARS Bed_level float");
    } else {
      EXPECT_EQ(l[at], field);
    }
    EXPECT_EQ(l[at + 1], "LOOKUP_TABLE default");
    for (int row = 0; row < 7; ++row) EXPECT_EQ(lineWords(l[at + 2 + row]).size(), 12u);
    at += 2 + 7;
  }
  EXPECT_EQ(l[at], "");
  EXPECT_EQ(l[at + 1], "VECTORS Velocities float");
  EXPECT_EQ(l.size(), at + 2 + 84);
  // Vectors come from the nearest column of the block, as the scalars do:
  // the points of the ring round the block show the flow at its edges.
  for (int n = 0; n < 84; ++n) EXPECT_EQ(l[at + 2 + n], "0.500000 -0.250000 0.125000") << n;
}

// Structured values are the mean of the grid points around a plan point;
// cell values those of the nearest column of the block, at the plot level.
TEST_F(PlanFile, CornerMeansNearestColumnsAndNumberForms) {
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) GridZ[i][j][1] = i + 100.0 * j;
  const int bottom = columnFirstCell(2, 2), upper = Ccellt[columnFirstCell(3, 2)];
  Ck[bottom] = 3e-15;
  Ck[Ccellt[bottom]] = 0.25;
  Ck[upper] = 1.5e8;
  PSets.PlotLevel = 2;
  setEntries({{0, 0, 'z'}, {5, 0, 'k'}});
  writeParaView2D(0, 1);
  const std::vector<std::string> l = textLines(dir_.read("ParaView2_n1.vtk"));
  const size_t z = find(l, "SCALARS Bed_level float") + 2;
  // Row j = 1 (the south boundary line): the corner point (1, 1) itself,
  // then the means of the two ends of each boundary segment.
  const std::vector<std::string> south = lineWords(l[z]);
  EXPECT_EQ(south[0], "101");
  EXPECT_EQ(south[1], "101.5");
  // Row j = 2: the first inner row, means of four grid points.
  EXPECT_EQ(lineWords(l[z + 1])[1], "151.5");
  EXPECT_EQ(lineWords(l[z + 1])[0], "151");
  // The points take the plan on the bed.
  EXPECT_EQ(l[6 + 12 + 1], "0.500000 0.500000 151.500000");

  // The entry of level 5 shows the cells of the plot level 2, and is named
  // by the level it shows.
  const size_t k = find(l, "SCALARS Turbulent_k_2 float") + 2;
  // Point (1, 1) and (2, 1) take column (2, 2); (3, 1) column (3, 2).
  EXPECT_EQ(l[k].substr(0, 18), " 0.25 0.25 1.5e+08");
  Ck[Ccellt[bottom]] = 3e-15;
  writeParaView2D(0, 1);
  EXPECT_EQ(textLines(dir_.read("ParaView2_n1.vtk"))[k].substr(0, 9), " 0.0 0.0 ");
}

// A bed quantity chosen by P 4 fills every field when the grid has bed cells.
TEST_F(PlanFile, BedQuantityFillsEveryField) {
  Plot2DLetter = 'r';
  for (int b = 1; b <= NoBedCells; ++b) Broughness[b] = 0.03;
  setEntries({{1, 0, 'k'}, {0, 0, 'z'}});
  writeParaView2D(0, 1);
  const std::vector<std::string> l = textLines(dir_.read("ParaView2_n1.vtk"));
  EXPECT_EQ(lineWords(l[find(l, "SCALARS Turbulent_k_1 float") + 4])[3], "0.03");
  EXPECT_EQ(lineWords(l[find(l, "SCALARS Bed_level float") + 4])[3], "0.03");
}

// ---- Three-dimensional file ---------------------------------------------------------

// Three by three columns of three cells of 1 m: points on the grid lines
// x, y, z = 0..3.
class CellFile : public test::InCaseDir {
 protected:
  void SetUp() override {
    test::buildViewerBox(3, 3, 3);
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = 0.1 * c;
      V[c] = -0.01 * c * c;
      W[c] = 0.001 * (c % 5);
      Ck[c] = 0.5 + 0.001 * c;
    }
  }
};

TEST_F(CellFile, HexahedraWithPointMeansOfTheirCells) {
  setEntries({{0, 0, 'k'}, {0, 0, 'z'}});
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) GridZ[i][j][1] = 0.5 * i + 0.01 * j;
  writeParaView3D(1);
  const std::vector<std::string> l = textLines(dir_.read("ParaView3U.vtk"));
  ASSERT_EQ(NoPoints, 64);
  ASSERT_EQ(NoCells, 27);
  EXPECT_EQ(l[0], "# vtk DataFile Version 2.0");
  EXPECT_EQ(l[1].substr(l[1].size() - 17), " 0.000000 seconds");
  EXPECT_EQ(l[3], "DATASET UNSTRUCTURED_GRID");
  EXPECT_EQ(l[4], "POINTS 64 double");
  EXPECT_EQ(l[5 + 64], "");
  EXPECT_EQ(l[5 + 65], "CELLS 27 243");
  EXPECT_EQ(l[5 + 66], "8 " + std::to_string(Cpoint1[1] - 1) + " " + std::to_string(Cpoint2[1] - 1) + " " +
                           std::to_string(Cpoint3[1] - 1) + " " + std::to_string(Cpoint4[1] - 1) + " " +
                           std::to_string(Cpoint5[1] - 1) + " " + std::to_string(Cpoint6[1] - 1) + " " +
                           std::to_string(Cpoint7[1] - 1) + " " + std::to_string(Cpoint8[1] - 1));
  const size_t types = 5 + 66 + 27;
  EXPECT_EQ(l[types], "CELL_TYPES 27");
  EXPECT_EQ(l[types + 1], "12");
  EXPECT_EQ(l[types + 28], "POINT_DATA 64");
  EXPECT_EQ(l[types + 29], "VECTORS Velocity float");
  const size_t velocity = types + 30;
  const size_t k = find(l, "SCALARS Turbulent_k float") + 2;
  EXPECT_EQ(l[k - 3], "");
  const size_t z = find(l, "SCALARS Bed_level float") + 2;
  EXPECT_EQ(l.size(), z + 64);

  for (int p = 1; p <= NoPoints; ++p) {
    SCOPED_TRACE(p);
    const std::vector<int> cells = cellsAtPoint(p);
    double u = 0, v = 0, w = 0, kk = 0;
    for (int c : cells) u += U[c], v += V[c], w += W[c], kk += Ck[c];
    const double n = cells.size();
    const std::vector<std::string> vel = lineWords(l[velocity + p - 1]);
    EXPECT_NEAR(std::stod(vel[0]), u / n, 1e-6);
    EXPECT_NEAR(std::stod(vel[1]), v / n, 1e-6);
    EXPECT_NEAR(std::stod(vel[2]), w / n, 1e-6);
    EXPECT_NEAR(std::stod(l[k + p - 1]), kk / n, 1e-6);
    // The bed level of the grid line the point stands on, at every level.
    const int i = static_cast<int>(Px[p]) + 1, j = static_cast<int>(Py[p]) + 1;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%lf", 0.5 * i + 0.01 * j);
    EXPECT_EQ(l[z + p - 1], expected);
  }
  EXPECT_EQ(cellsAtPoint(pointAt(1, 2, 1)).size(), 8u);  // inside the water
  EXPECT_EQ(cellsAtPoint(pointAt(1, 2, 0)).size(), 4u);  // on the bed
  EXPECT_EQ(cellsAtPoint(pointAt(0, 0, 0)).size(), 1u);  // a domain corner at the bed
}

// A grid placed in survey coordinates (a national grid's easting and
// northing) is written to the millimetre and declared double, so that a
// reader keeps it (in single precision the northing moves by 0.1 m).
TEST_F(CellFile, SurveyCoordinatesKeepTheirMillimetres) {
  const double east = 351234.567, north = 5432109.876;
  for (int p = 1; p <= NoPoints; ++p) Px[p] += east, Py[p] += north;
  setEntries({});
  writeParaView3D(1);
  const std::vector<std::string> l = textLines(dir_.read("ParaView3U.vtk"));
  ASSERT_EQ(l[4], "POINTS 64 double");
  for (int p = 1; p <= NoPoints; ++p) {
    const std::vector<std::string> xyz = lineWords(l[4 + p]);
    EXPECT_NEAR(std::stod(xyz[0]), Px[p], 1e-6);
    EXPECT_NEAR(std::stod(xyz[1]), Py[p], 1e-6);
    EXPECT_GT(std::abs(static_cast<float>(Py[p]) - Py[p]), 1e-3);  // what single precision would lose
  }
}

// Every field name is one word, and no name occurs twice in one file.
TEST_F(CellFile, NamesStayOneWordAndUnique) {
  FSets.DxxFraction = 0.05;
  setEntries({{0, 0, 'G'}, {0, 0, 'I'}, {0, 0, 'k'}, {0, 0, 'k'}, {2, 0, 'a'}, {0, 1, 'c'}, {0, 0, 'g'}});
  writeParaView3D(1);
  const std::string text = dir_.read("ParaView3U.vtk");
  for (const char* name : {"Yield_ratio", "Eddy-viscosity-vert", "Turbulent_k", "Turbulent_k_3", "D05_level2",
                           "Sediment_conc_size_1", "Error"})
    EXPECT_NE(text.find(std::string("\nSCALARS ") + name + " float\n"), std::string::npos) << name;
  EXPECT_NE(log().find("field name Turbulent_k is used by an earlier G 24 entry; entry 3 written as Turbulent_k_3"),
            std::string::npos);
  EXPECT_EQ(OutputLayer, 0);  // the last entry's level less 1, at least 0
  EXPECT_EQ(OutputSize, 0);
}

// Values the run cannot give are written as 0, with a log line per field.
TEST_F(CellFile, UnallocatedLettersAndNonFiniteValuesBecomeZero) {
  Cporosity.reset();
  FSets.NoComponents = 0;
  Ck[14] = std::numeric_limits<double>::quiet_NaN();
  U[14] = std::numeric_limits<double>::infinity();
  setEntries({{0, 0, 'P'}, {0, 2, 'q'}, {0, 0, 'k'}});
  writeParaView3D(1);
  const std::string text = dir_.read("ParaView3U.vtk");
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_NE(text.find("SCALARS Water_Quality_2  float\n"), std::string::npos);
  const std::string lg = log();
  EXPECT_NE(lg.find("ParaView3U.vtk: the run keeps no data for G 24 entry 0 (letter P); field Porosity written as 0"),
            std::string::npos);
  EXPECT_NE(lg.find("G 24 entry 1 (letter q)"), std::string::npos);
  EXPECT_NE(lg.find("ParaView3U.vtk: 8 values of field Turbulent_k are not finite; written as 0"), std::string::npos);
  EXPECT_NE(lg.find("values of field Velocity are not finite"), std::string::npos);
}

// The files hold the 27 cells of the grid and the points the means of those
// cells alone, whatever blocks a solution appended after it (cells 28..36,
// whose values are 100).
void expectOnlyTheGridShown(const std::string& paraView, const std::string& tecplot) {
  ASSERT_EQ(NoCells, 36);
  const std::vector<std::string> l = textLines(paraView);
  EXPECT_EQ(l[5 + 65], "CELLS 27 243");
  EXPECT_EQ(l[5 + 66 + 27], "CELL_TYPES 27");
  const size_t velocity = 5 + 66 + 27 + 30;
  const size_t k = find(l, "SCALARS Turbulent_k float") + 2;
  for (int p = 1; p <= 64; ++p) {
    SCOPED_TRACE(p);
    double u = 0, kk = 0, n = 0;
    for (int c : cellsAtPoint(p))
      if (c <= 27) u += U[c], kk += Ck[c], ++n;
    EXPECT_NEAR(std::stod(lineWords(l[velocity + p - 1])[0]), u / n, 1e-6);
    EXPECT_NEAR(std::stod(l[k + p - 1]), kk / n, 1e-6);
  }
  EXPECT_NE(tecplot.find("N=64,E=27,F=FEPOINT"), std::string::npos);
}

void writeBothViews() {
  for (int c = 28; c <= NoCells; ++c) U[c] = 100, Ck[c] = 100;
  setEntries({{0, 0, 'k'}});
  writeParaView3D(1);
  writeTecplotFE(1);
}

// The coarse levels of F 152 are appended after the grid as blocks over the
// same points.
TEST_F(CellFile, CoarseLevelsOfTheMultiLevelSolutionAreNotShown) {
  FSets.NoFlowLevels = 2;
  CmgLinks.reset();
  CmgLinks.allocate(FSets.MaxCeller + 2, 2);
  NoBlocks3D = NoBlocks, NoCells3D = NoCells, NoSurface3D = NoSurface;
  buildGridLevels(2);
  writeBothViews();
  expectOnlyTheGridShown(dir_.read("ParaView3U.vtk"), dir_.read("tecplfe.dat"));
  FSets.NoFlowLevels = 0;
}

// The depth-averaged layer (F 68, F 311) is the last block: one cell from
// the bed to the surface over each column, whose water the grid's cells
// already hold. Shown, it held the water twice.
TEST_F(CellFile, DepthAveragedLayerIsNotShown) {
  NoBlocks3D = NoBlocks, NoCells3D = NoCells, NoSurface3D = NoSurface;
  Block& layer = Blocks[NoBlocks + 1];
  layer = Block{};
  layer.blockType = 1;
  layer.firstCell = NoCells + 1;
  for (int bottom = 1; bottom <= 27; bottom += 3) {
    const int top = bottom + 2, c = ++NoCells;
    ASSERT_EQ(Ccellt[top], 0);
    for (auto* corner : {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4}) (*corner)[c] = (*corner)[bottom];
    for (auto* corner : {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8}) (*corner)[c] = (*corner)[top];
  }
  layer.lastCell = NoCells;
  ++NoBlocks;
  writeBothViews();
  expectOnlyTheGridShown(dir_.read("ParaView3U.vtk"), dir_.read("tecplfe.dat"));
}

// ---- File names ---------------------------------------------------------------------

class ViewerNames : public test::InCaseDir {
 protected:
  void SetUp() override { test::buildViewerBox(1, 1, 1); }
};

TEST_F(ViewerNames, PlainNumberedAndBlockModeNames) {
  struct Case {
    const char* name;
    int resultInterval, debugIter, mpiBlock;
    int existing;  // numbered files already there
    bool plan;
    int request, block;
    const char* file;
  } const cases[] = {
      {"3D plain", 0, 0, 0, 0, false, 1, 0, "ParaView3U.vtk"},
      {"3D plain in block mode", 0, 0, 3, 0, false, 1, 0, "ParaView3U.mpi3.dat"},
      {"3D numbered by P 15", 0, 1, 0, 12, false, 1, 0, "paru3_00012.vtk"},
      {"3D numbered in block mode", 5, 0, 3, 7, false, 1, 0, "paru.mpi3.00007.vtk"},
      {"plan of a result write", 0, 0, 0, 0, true, 1, 0, "ParaView2.vtk"},
      {"plan without request", 0, 0, 0, 0, true, 0, 0, "ParaView2.vtk"},
      {"plan numbered by P 10", 10, 0, 0, 2, true, 1, 0, "pav2_00002.vtk"},
      {"plan in block mode", 0, 0, 2, 3, true, 1, 0, "ParaView2.mpi2.vtk"},
      {"plan numbered in block mode", 10, 0, 2, 3, true, 1, 0, "pav2.mpi2.00003.vtk"},
      {"plan, P 15 numbers no plan", 0, 4, 2, 0, true, 0, 0, "ParaView2.mpi2.vtk"},
      {"block plan", 0, 0, 2, 0, true, 1, 1, "ParaView2_n1.mpi2.vtk"},
      {"block plan numbered", 10, 0, 2, 1, true, 1, 1, "pav2_n1_00001.vtk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::prepareNameCase(dir_, c.resultInterval, c.debugIter, c.mpiBlock, c.file, c.existing);
    if (c.plan)
      writeParaView2D(c.request, c.block);
    else
      writeParaView3D(c.request);
    EXPECT_TRUE(dir_.exists(c.file));
    EXPECT_NE(dir_.read(c.file).find("# vtk DataFile Version 2.0\n"), std::string::npos);
  }
  MpiBlock = 0;
}

// Past 99999 the running number takes a sixth digit.
TEST_F(ViewerNames, SixDigitNumber) {
  PSets.ResultInterval = 1;
  test::createNumberedFiles("paru3_00000.vtk", 100000);
  writeParaView3D(1);
  EXPECT_TRUE(dir_.exists("paru3_100000.vtk"));
}

TEST_F(ViewerNames, FileThatCannotBeOpenedEndsTheProcess) {
  std::filesystem::create_directory(dir_.path() / "ParaView3U.vtk");
  std::filesystem::create_directory(dir_.path() / "ParaView2_n1.vtk");
  EXPECT_EXIT(writeParaView3D(1), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_EXIT(writeParaView2D(1, 1), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_NE(log().find("cannot open file 'ParaView3U.vtk' "), std::string::npos);
  EXPECT_NE(log().find("cannot open file 'ParaView2_n1.vtk' "), std::string::npos);
}

}  // namespace
}  // namespace quelm::test

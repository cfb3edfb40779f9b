#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engined2/driver.h"
#include "export/export.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;
using test::InDir;

const char* const CaseFiles[8] = {"blockMeshDict", "alpha1", "U", "k", "epsilon", "nut", "p_rgh", "levels"};

// A face as written: four point numbers from 0.
using Face = std::array<int, 4>;

// What a test reads back from blockMeshDict.
struct MeshDict {
  int hexes = 0;
  std::vector<std::string> heads;  // patch head lines, in order
  std::map<std::string, std::vector<Face>> patches;
};

MeshDict readMeshDict(const std::string& text) {
  MeshDict d;
  std::istringstream in(text);
  bool inPatches = false;
  std::string current;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("     hex (", 0) == 0) ++d.hexes;
    if (line.rfind("patches", 0) == 0) {
      inPatches = true;
      continue;
    }
    if (line.rfind("mergePatchPairs", 0) == 0) inPatches = false;
    if (!inPatches || line.size() < 9) continue;
    Face f;
    if (std::sscanf(line.c_str(), " (%d %d %d %d)", &f[0], &f[1], &f[2], &f[3]) == 4) {
      d.patches[current].push_back(f);
    } else if (line[8] != '(' && line[8] != ')') {
      d.heads.push_back(line.substr(8));
      std::istringstream words(line);
      std::string type;
      words >> type >> current;
      d.patches[current];
    }
  }
  return d;
}

// The corners of cell c on a side, as the writer lists them (from 0).
Face cellFace(int c, std::array<int, 4> corners) {
  const Vec1<int>* p[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  Face f;
  for (int n = 0; n < 4; ++n) f[n] = (*p[corners[n]])[c] - 1;
  return f;
}
constexpr std::array<int, 4> WestSide{1, 5, 8, 4}, EastSide{2, 3, 7, 6}, SouthSide{1, 2, 6, 5},
    TopSide{5, 6, 7, 8};

Face sorted(Face f) {
  std::sort(f.begin(), f.end());
  return f;
}

// The patch that holds the face, "" when none.
std::string patchOf(const MeshDict& d, const Face& face) {
  for (const auto& [name, faces] : d.patches)
    for (const Face& f : faces)
      if (sorted(f) == sorted(face)) return name;
  return "";
}

class OpenFoamCase : public ::testing::Test {
 protected:
  void SetUp() override {
    test::allocateSmallModel();
    std::snprintf(TSets.Title, sizeof TSets.Title, " test channel");
  }
  static std::string testName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return "openfoam-" + name;
  }

  // A channel block of nI x nJ columns of nK cells dz high from z0, 1 m
  // wide columns 2 m long. With ends, the west and east faces of its first
  // and last columns are the surfaces of discharge groups 1 and 2, as F 314
  // makes them, and so no walls; without, they are walls.
  void buildChannel(int nI, int nJ, int nK, double z0 = 0, double dz = 1, bool ends = true) {
    grid_ = BoxBlock{.nI = nI, .nJ = nJ, .nK = nK, .z0 = z0, .dx = 2, .dz = dz};
    ASSERT_TRUE(test::buildBox(grid_));
    if (ends) {
      addGroup(1, Blocks[1].iFirst, Csurfw);
      addGroup(2, Blocks[1].iLast, Csurfe);
    }
    metric();
  }
  static void addGroup(int g, int i, const Vec1<int>& side) {
    DischargeGroup& group = DischargeGroups[g];
    group.surfaceCount = 0;
    for (int j = Blocks[1].jFirst; j <= Blocks[1].jLast; ++j)
      for (int k = 1; k <= GSets.NoGridK && GridCell[i][j][k] > 0; ++k) group.surfaceList[group.surfaceCount++] = side[GridCell[i][j][k]];
  }
  // Cell (i, j, k) counted from the block's first column.
  int cell(int i, int j, int k) const { return GridCell[grid_.iFirst + i - 1][grid_.jFirst + j - 1][k]; }

  MeshDict meshDict() const { return readMeshDict(dir_.read("blockMeshDict")); }

  CaseDir dir_{testName()};
  InDir in_{dir_};
  BoxBlock grid_;
};

// Defaults: the whole west side is the inlet and the whole east side
// outlet1; no outlet2 or freeSides patch or entry; every boundary face of
// the mesh in exactly one patch.
TEST_F(OpenFoamCase, DefaultsTakeTheEndsOfBlock1) {
  buildChannel(3, 2, 2);
  writeOpenFoamCase();
  for (const char* name : CaseFiles) EXPECT_TRUE(dir_.exists(name)) << name;

  const MeshDict d = meshDict();
  EXPECT_EQ(d.hexes, NoCells);
  EXPECT_EQ(d.heads, (std::vector<std::string>{"symmetry freeSurface", "patch inlet", "patch outlet1",
                                               "wall fixedBedSides "}));
  std::vector<Face> inlet, outlet, surface;
  for (int j = 1; j <= 2; ++j)
    for (int k = 1; k <= 2; ++k) {
      inlet.push_back(cellFace(cell(1, j, k), WestSide));
      outlet.push_back(cellFace(cell(3, j, k), EastSide));
    }
  for (int c = 1; c <= NoCells; ++c)
    if (Ccellt[c] == 0) surface.push_back(cellFace(c, TopSide));
  EXPECT_EQ(d.patches.at("inlet"), inlet);
  EXPECT_EQ(d.patches.at("outlet1"), outlet);
  EXPECT_EQ(d.patches.at("freeSurface"), surface);

  // 3 x 2 columns of 2 cells: 6 top, 6 bed, 2 x 6 side and 2 x 4 end faces.
  std::set<Face> all;
  size_t listed = 0;
  for (const auto& [name, faces] : d.patches) {
    listed += faces.size();
    for (const Face& f : faces) all.insert(sorted(f));
  }
  EXPECT_EQ(listed, 32u);
  EXPECT_EQ(all.size(), 32u);
  EXPECT_EQ(d.patches.at("fixedBedSides").size(), 32u - 6 - 4 - 4);

  for (const char* field : {"alpha1", "U", "k", "epsilon", "nut", "p_rgh"}) {
    const std::string text = dir_.read(field);
    EXPECT_EQ(text.find("outlet2"), std::string::npos) << field;
    EXPECT_EQ(text.find("freeSides"), std::string::npos) << field;
    EXPECT_NE(text.find("    freeSurface\n    {\n        type            symmetry;\n    }\n"), std::string::npos) << field;
    EXPECT_NE(text.find("    defaultFaces\n    {\n        type            empty;\n    }\n}\n"), std::string::npos) << field;
  }
  // Inlet area of the U head: two columns 1 m wide and 2 m deep.
  double ax = 0, ay = 0;
  const std::string u = dir_.read("U");
  ASSERT_EQ(std::sscanf(u.c_str() + u.find("/* Inlet"), "/* Inlet area_x: %lf m2, area_y: %lf", &ax, &ay), 2);
  EXPECT_NEAR(std::fabs(ax), 4.0, 1e-9);
  EXPECT_NEAR(ay, 0.0, 1e-9);
  // Each end's mean outward normal and its area along it.
  EXPECT_NE(u.find("/* Patch inlet: area 4.000000000 m2 along its mean outward normal (-1.000000000 0.000000000 "
                   "0.000000000) */\n/* Patch outlet1: area 4.000000000 m2 along its mean outward normal "
                   "(1.000000000 0.000000000 0.000000000) */\n\nFoamFile"),
            std::string::npos)
      << u;
}

// Wall faces at the ends (no discharge group there) are no inlet or outlet:
// they join fixedBedSides, so that no face is left to the default patch.
TEST_F(OpenFoamCase, WallFacesAtTheEndsJoinTheWalls) {
  buildChannel(2, 1, 1, 0, 1, false);
  writeOpenFoamCase();
  const MeshDict d = meshDict();
  EXPECT_TRUE(d.patches.at("inlet").empty());
  EXPECT_TRUE(d.patches.at("outlet1").empty());
  EXPECT_EQ(patchOf(d, cellFace(cell(1, 1, 1), WestSide)), "fixedBedSides");
  EXPECT_EQ(patchOf(d, cellFace(cell(2, 1, 1), EastSide)), "fixedBedSides");
  EXPECT_EQ(d.patches.at("fixedBedSides").size(), 2u + 2 + 2 + 2);
}

// The F 298 levels on a column of three cells with bottom corners at 3, 5
// and 7 m: below a level, exactly at it, above it.
struct LevelCase {
  const char* name;
  int mode;
  double inletLevel, outletLevel;
  const char* west[3];  // patch of the west face of cells 1..3
  const char* east[3];
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class OpenFoamLevels : public OpenFoamCase, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(OpenFoamLevels, SplitTheEnds) {
  const LevelCase& c = GetParam();
  buildChannel(2, 1, 3, 3, 2);
  FSets.FoamBoundaryMode = c.mode;
  FSets.FoamInletLevel = c.inletLevel;
  FSets.FoamOutletLevel = c.outletLevel;
  writeOpenFoamCase();
  const MeshDict d = meshDict();
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(patchOf(d, cellFace(cell(1, 1, k), WestSide)), c.west[k - 1]) << "west face of cell " << k;
    EXPECT_EQ(patchOf(d, cellFace(cell(2, 1, k), EastSide)), c.east[k - 1]) << "east face of cell " << k;
  }
  const bool outlet2 = c.outletLevel < 1e10;
  EXPECT_EQ(d.patches.count("outlet2"), outlet2 ? 1u : 0u);
  EXPECT_EQ(dir_.read("k").find("outlet2") != std::string::npos, outlet2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFoamLevels,
    ::testing::Values(
        LevelCase{"outlet_split", 0, 1e20, 5, {"inlet", "inlet", "inlet"}, {"outlet1", "fixedBedSides", "outlet2"}},
        LevelCase{"inlet_split", 0, 5, 1e20, {"inlet", "fixedBedSides", "fixedBedSides"}, {"outlet1", "outlet1", "outlet1"}},
        LevelCase{"groups_outlet_split", 2, 1e20, 5, {"inlet", "inlet", "inlet"}, {"outlet1", "fixedBedSides", "outlet2"}},
        LevelCase{"groups_inlet_split", 2, 5, 1e20, {"inlet", "fixedBedSides", "fixedBedSides"}, {"outlet1", "outlet1", "outlet1"}}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// F 298 = 1 with side faces that are no walls (F 70 2): the south faces of
// the first j row form freeSides; the north faces of the last row, which no
// rule takes, join the walls. Every field has a freeSides entry.
TEST_F(OpenFoamCase, FreeSidesTakeTheFirstRow) {
  FSets.WallSublayerOption = 2;
  buildChannel(2, 2, 1);
  FSets.FoamBoundaryMode = 1;
  writeOpenFoamCase();
  const MeshDict d = meshDict();
  EXPECT_EQ(d.heads.back(), "symmetry freeSides ");
  EXPECT_EQ(d.patches.at("freeSides"),
            (std::vector<Face>{cellFace(cell(1, 1, 1), SouthSide), cellFace(cell(2, 1, 1), SouthSide)}));
  EXPECT_EQ(d.patches.at("fixedBedSides").size(), 4u + 2);
  for (const char* field : {"alpha1", "U", "k", "epsilon", "nut", "p_rgh"})
    EXPECT_NE(dir_.read(field).find("    freeSides\n    {\n        type            symmetry;\n    }\n"), std::string::npos)
        << field;
}

std::vector<int> waterFraction(const std::string& text) {
  std::vector<int> values;
  const size_t start = text.find("nonuniform List<scalar>\n");
  if (start == std::string::npos) return values;
  std::istringstream in(text.substr(start + 24));
  int count = 0;
  char bracket = 0;
  in >> count >> bracket;
  for (int v; in >> v;) values.push_back(v);
  EXPECT_EQ(static_cast<int>(values.size()), count);
  return values;
}

// Four columns of one cell, all below the water level: only the cell
// numbered below half the count starts as water.
TEST_F(OpenFoamCase, WaterInTheLowerHalfOfTheNumbers) {
  buildChannel(4, 1, 1);
  writeOpenFoamCase();
  EXPECT_EQ(waterFraction(dir_.read("alpha1")), (std::vector<int>{1, 0, 0, 0}));
  const std::string levels = dir_.read("levels");
  EXPECT_EQ(std::count(levels.begin(), levels.end(), '\n'), 1 + NoCells);
  EXPECT_NE(levels.find("\n4    0.500000\n"), std::string::npos);
}

TEST_F(OpenFoamCase, OneCellGrid) {
  buildChannel(1, 1, 1);
  writeOpenFoamCase();
  EXPECT_EQ(meshDict().hexes, 1);
  EXPECT_EQ(waterFraction(dir_.read("alpha1")), std::vector<int>{0});
  EXPECT_EQ(dir_.read("levels"), "Cell no.     levels[m]\n1    0.500000\n");
}

// A file that cannot be opened ends the process with -3; the files written
// before it stay.
TEST_F(OpenFoamCase, FileThatCannotBeOpened) {
  buildChannel(2, 1, 1);
  std::filesystem::create_directory(dir_.path() / "k");
  EXPECT_EXIT(writeOpenFoamCase(), ::testing::ExitedWithCode(-3 & 0xff), "");
  for (const char* name : {"blockMeshDict", "alpha1", "U"}) EXPECT_TRUE(dir_.exists(name)) << name;
  for (const char* name : {"epsilon", "nut", "p_rgh", "levels"}) EXPECT_FALSE(dir_.exists(name)) << name;
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Error, cannot open file 'k' (Is a directory)\n"), std::string::npos);
}

// A cell that blockMesh would refuse however its corners are numbered (its
// west bed corners lifted above its top, so that its west face points into
// it) ends the process with -1 naming the cell, before any file is written.
TEST_F(OpenFoamCase, BlockThatBlockMeshRefuses) {
  buildChannel(2, 1, 1);
  const int c = cell(1, 1, 1);
  Pz[Cpoint1[c]] = Pz[Cpoint4[c]] = 2;
  EXPECT_EXIT(writeOpenFoamCase(), ::testing::ExitedWithCode(-1 & 0xff), "");
  for (const char* name : CaseFiles) EXPECT_FALSE(dir_.exists(name)) << name;
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Error: the OpenFOAM case is not written: a block of cell " +
                                          std::to_string(c) + " has a face"),
            std::string::npos);
}

// Letter Y writes the case after a generation when F 298 was given, and
// only then.
struct GenerationCase {
  const char* name;
  int given;
  int generatorResult;
  bool written;
};
void PrintTo(const GenerationCase& c, std::ostream* os) { *os << c.name; }

class OpenFoamAfterGeneration : public OpenFoamCase, public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(OpenFoamAfterGeneration, LetterY) {
  buildChannel(2, 1, 1);
  FSets.FoamCaseGiven = GetParam().given;
  std::fill(std::begin(FSets.RunChoice), std::end(FSets.RunChoice), ' ');
  FSets.RunChoice[1] = 'Y';
  DriverTasks tasks = defaultDriverTasks();
  tasks.unstructure = GetParam().generatorResult < 0 ? +[] { return -46; } : +[] { return 1; };
  Tasks = tasks;
  // A generation that failed ends the run with -1 before anything is written.
  if (GetParam().generatorResult < 0)
    EXPECT_EXIT(runTaskLetters(), ::testing::ExitedWithCode(-1 & 0xff), "");
  else
    EXPECT_TRUE(runTaskLetters());
  Tasks = defaultDriverTasks();
  for (const char* name : CaseFiles) EXPECT_EQ(dir_.exists(name), GetParam().written) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFoamAfterGeneration,
                         ::testing::Values(GenerationCase{"given", 1, 1, true}, GenerationCase{"not_given", 0, 1, false},
                                           GenerationCase{"generation_failed", 1, -46, false}),
                         [](const ::testing::TestParamInfo<GenerationCase>& info) { return std::string(info.param.name); });

// A run with F 2 U writes the eight files when the control file gives
// F 298, and none without it.
TEST(OpenFoamRun, LetterUWritesTheCaseWhenAsked) {
  for (const bool given : {true, false}) {
    CaseDir dir;
    const std::string fixture = std::string(QUELM_SOURCE_DIR) + "/tests/export/fixtures/flat-channel/";
    std::filesystem::copy(fixture + "unstruc", dir.path() / "unstruc");
    std::filesystem::copy(fixture + "control", dir.path() / "control");
    if (given) {
      std::FILE* f = std::fopen((dir.path() / "control").c_str(), "a");
      std::fputs("F 298 0 1e20 1e20\n", f);
      std::fclose(f);
    }
    EXPECT_EQ(test::runEngine(dir).exitCode, 1);
    for (const char* name : CaseFiles) EXPECT_EQ(dir.exists(name), given) << name;
  }
}

}  // namespace
}  // namespace quelm::test

// The reference-level correction (F 116) on the straight channel of
// tests/fixtures/channel (10 x 3 columns of 2 m x 1 m, water 1 m deep, the
// outflow group 2 on the east end): with F 36 = 4 the reference column and
// the group's columns are pulled to the reference level, and each corner
// moves by the relaxation times the mean change of its columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/run_case.h"
#include "support/sediment_channel.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;

constexpr const char* kChannelSizes = "G 1 13 6 6 1\nN 0 1 1.0\n";
constexpr double kWater = 1.0, kSeriesLevel = 1.2, kRelax = 0.1;

double& referenceLevelAt(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }
double& referencePreviousAt(int i, int j) { return GridZ[i][j][GSets.NoGridK + 1]; }

struct Case {
  const char* name;
  int method;  // F 36
  int group;   // G 6 third value
  bool series, dryReference;
};

class ReferenceCorrection : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override {
    NoTimeiSteps = 0;
    resetArrayPointers();
  }

  void load(const Case& k) {
    const std::string options = "F 116 1\nF 36 " + std::to_string(k.method) + "\nG 6 0 0 " + std::to_string(k.group) +
                                " " + std::to_string(kRelax) + " 0.01\n";
    ASSERT_NO_FATAL_FAILURE(test::loadChannel(dir_, kChannelSizes, options));
    ASSERT_GT(DischargeGroups[2].surfaceCount, 0);
    for (Vec1<double>* a : {&TimeiTime, &TimeiZRef, &TimeiZRef2})
      if (!a->allocated()) {
        ASSERT_TRUE(a->allocate(4));
      }
    // One row only: its level holds at every time.
    TimeiTime[0] = 0;
    TimeiZRef[0] = kSeriesLevel;
    NoTimeiSteps = k.series ? 1 : 0;
    iPres = 6, jPres = 3;
    if (k.dryReference) GridZ[iPres][jPres][0] = 0;
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// The change of column (i, j) that the correction holds: the reference
// column's and the group's (the east column line), else 0.
double heldChange(const Case& k, int i, int j) {
  const Block& b = Blocks[1];
  const bool corrected = k.method == 4 && k.series;
  const bool reference = i == iPres && j == jPres && !k.dryReference;
  const bool group = k.group == 2 && i == b.iLast;
  return corrected && (reference || group) ? kSeriesLevel - kWater : 0;
}

bool columnInBlock(int i, int j) {
  const Block& b = Blocks[1];
  return i >= b.iFirst && i <= b.iLast && j >= b.jFirst && j <= b.jLast;
}

TEST_P(ReferenceCorrection, CornersFollowTheHeldColumns) {
  const Case& k = GetParam();
  ASSERT_NO_FATAL_FAILURE(load(k));
  const Block& b = Blocks[1];
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      ASSERT_DOUBLE_EQ(referenceLevelAt(i, j), kWater);
      referencePreviousAt(i, j) = -1;
    }
  RemetricFlag = 0;
  surface();
  EXPECT_EQ(NoSurfaceUpdates, 0) << "the driver's own steps do not run";
  EXPECT_EQ(RemetricFlag, 1);
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      double change = 0;
      int columns = 0;
      for (int ci : {i, i + 1})
        for (int cj : {j, j + 1})
          if (columnInBlock(ci, cj) && !(k.dryReference && ci == iPres && cj == jPres)) {
            change += heldChange(k, ci, cj);
            ++columns;
          }
      // The dry reference column has no first cell in GridZ, but its
      // corners take its cell from their other columns' neighbours and
      // count it, unheld.
      if (k.dryReference && (i == iPres || i == iPres - 1) && (j == jPres || j == jPres - 1)) ++columns;
      EXPECT_NEAR(referenceLevelAt(i, j), kWater + kRelax * change / columns, 1e-12) << k.name << ": corner " << i << " " << j;
      if (k.method == 4 && !(k.dryReference && !k.series)) {
        EXPECT_EQ(referencePreviousAt(i, j), referenceLevelAt(i, j)) << k.name << ": corner " << i << " " << j;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Channel, ReferenceCorrection,
    ::testing::Values(Case{"group and series", 4, 2, true, false}, Case{"series without group", 4, 0, true, false},
                      Case{"group without series", 4, 2, false, false}, Case{"neither", 4, 0, false, false},
                      Case{"other method", 2, 2, true, false}, Case{"dry reference with series", 4, 2, true, true},
                      Case{"dry reference without series", 4, 2, false, true}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// A reference column without cells has no target: the log says so once
// while it stays dry, and again when it has been wet in between.
TEST(ReferenceCorrectionLog, DryReferenceLoggedOnce) {
  CaseDir dir;
  InDir in(dir);
  ASSERT_NO_FATAL_FAILURE(test::loadChannel(dir, kChannelSizes, "F 116 1\nF 36 4\nG 6 0 0 2 0.1 0.01\nF 37 1\n"));
  iPres = 6, jPres = 3;
  const double firstCell = GridZ[iPres][jPres][0];
  const std::string line = "the reference column 6 3 is dry";
  auto count = [&] {
    const std::string log = dir.read("rezizo.mpi1");
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  for (double cell : {firstCell, 0.0, 0.0, firstCell, 0.0}) {
    GridZ[iPres][jPres][0] = cell;
    surface2DLL();
  }
  EXPECT_EQ(count(), 2) << dir.read("rezizo.mpi1");
  resetArrayPointers();
}

}  // namespace
}  // namespace quelm

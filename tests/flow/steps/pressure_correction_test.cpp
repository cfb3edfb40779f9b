#include <gtest/gtest.h>

#include <cmath>

#include "flow/discretisation/surface_storage.h"
#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "support/control_values.h"
#include "model/option_codes.h"
#include "support/method_choice.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

class PressureCorrection : public test::FlowGridTest {
 protected:
  void build(const BoxBlock& b, double sx = 0) {
    box_ = b;
    buildGrid(b, sx);
    FirstSurface = 1, LastSurface = NoSurface;
    // Stale values from an earlier equation, which every slot must lose.
    for (Vec1<double>* a : {&Cae, &Caw, &Can, &Cas, &Cat, &Cab}) a->fill(-7);
  }

  // The surface between cells a and b, 0 when they share none.
  static int between(int a, int b) {
    for (int s = 1; s <= NoSurface; ++s)
      if ((Fcell1[s] == a && Fcell2[s] == b) || (Fcell1[s] == b && Fcell2[s] == a)) return s;
    return 0;
  }

  BoxBlock box_;
};

// Two equal cells side by side: the coefficient of their common surface is
// 1000 x area^2 x their inverse centre coefficient, in both cells' slots;
// every surface with one cell (bed, water surface, walls) gets 0.
TEST_F(PressureCorrection, EqualCellsAndBoundaries) {
  build(BoxBlock{.nI = 2, .dx = 2, .dy = 1.5, .dz = 3});
  CinvAp[1] = CinvAp[2] = 0.01;
  computePressureCorrectionCoefficients();
  const double expected = 1000 * 4.5 * 4.5 * 0.01;
  EXPECT_NEAR(Cae[1], expected, 1e-9);
  EXPECT_NEAR(Caw[2], expected, 1e-9);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_EQ(Can[c], 0);
    EXPECT_EQ(Cas[c], 0);
    EXPECT_EQ(Cat[c], 0);
    EXPECT_EQ(Cab[c], 0);
  }
  EXPECT_EQ(Caw[1], 0);
  EXPECT_EQ(Cae[2], 0);

  // The surface value of CinvAp is weighted by the distance of the other
  // cell's centre.
  const int s = between(1, 2);
  Fdist1[s] = 0.5, Fdist2[s] = 1.5;
  CinvAp[2] = 0.03;
  computePressureCorrectionCoefficients();
  EXPECT_NEAR(Cae[1], 1000 * 4.5 * 4.5 * (0.01 * 1.5 + 0.03 * 0.5) / 2, 1e-9);
}

// On a grid with sloping layers every inner surface gives both its cells the
// same coefficient, and no boundary slot carries one.
TEST_F(PressureCorrection, SymmetricOnASlopingGrid) {
  build(BoxBlock{.nI = 3, .nJ = 2, .nK = 2, .dx = 2, .dy = 1, .dz = 0.5}, 0.1);
  for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 1e-3 * (1 + 0.3 * c);
  computePressureCorrectionCoefficients();
  Vec1<double>* const slots[7] = {nullptr, &Cas, &Cae, &Can, &Caw, &Cab, &Cat};
  for (int s = 1; s <= NoSurface; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (c1 >= 1 && c2 >= 1) {
      EXPECT_GT((*slots[Ftype1[s]])[c1], 0) << s;
      EXPECT_DOUBLE_EQ((*slots[Ftype1[s]])[c1], (*slots[Ftype2[s]])[c2]) << s;
    } else {
      const int c = c1 >= 1 ? c1 : c2;
      EXPECT_EQ((*slots[c1 >= 1 ? Ftype1[s] : Ftype2[s]])[c], 0) << s;
    }
  }
}

// F 184: a side surface of a thin cell gets at least 0.05 x the horizontal
// areas of its two cells, the surface between stacked cells keeps its area.
// F 271 = 1: side surfaces add the water-level storage of the two cells'
// columns over the time step instead.
TEST_F(PressureCorrection, AreaBoundAndBedChangeTerm) {
  build(BoxBlock{.nI = 2, .nK = 2, .dz = 0.01});  // side areas 0.01 m2, plan areas 1 m2
  const BoxBlock& b = box_;
  const int lower = boxCell(b, 0, 0, 0), upper = boxCell(b, 0, 0, 1), east = boxCell(b, 1, 0, 0);
  for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0.02;
  const double side = 1000 * 0.01 * 0.01 * 0.02, vertical = 1000 * 1 * 1 * 0.02;

  computePressureCorrectionCoefficients();
  EXPECT_NEAR(Cae[lower], side, 1e-12);
  EXPECT_NEAR(Cat[lower], vertical, 1e-9);

  FSets.BoundedCorrectionArea = 1;
  computePressureCorrectionCoefficients();
  EXPECT_NEAR(Cae[lower], 1000 * 0.1 * 0.1 * 0.02, 1e-12);
  EXPECT_NEAR(Caw[east], 1000 * 0.1 * 0.1 * 0.02, 1e-12);
  EXPECT_NEAR(Cat[lower], vertical, 1e-9);
  EXPECT_NEAR(Cab[upper], vertical, 1e-9);

  FSets.BedChangeContinuity = 1;  // the area bound does not apply
  TimeStep = 2;
  for (int m = 1; m <= NoCells; ++m) Bnocells[Cbed[m]] = 2;
  computePressureCorrectionCoefficients();
  const double storage = (1 + 1) * 0.125 / (9.81 * 2) / 2;  // two cells per column
  EXPECT_NEAR(Cae[lower], side + storage, 1e-12);
  EXPECT_NEAR(Cat[lower], vertical, 1e-9);

  FSets.BedChangeContinuity = 2;  // any other value: the default variant
  computePressureCorrectionCoefficients();
  EXPECT_NEAR(Cae[lower], 1000 * 0.1 * 0.1 * 0.02, 1e-12);
}

// A cell with two listed east neighbours: each gets its own coefficient in
// the cell's list and in its west slot; the cell's east slot is cleared.
TEST_F(PressureCorrection, ListedNeighbours) {
  build(BoxBlock{.nI = 2, .nK = 2, .dz = 0.5});
  MultiNeighbourFlag = 1;
  for (Vec1<int>* n : {&CcelleNo, &CcellwNo, &CcellsNo, &CcellnNo}) n->allocate(FSets.MaxCeller + 2);
  for (Table2<int>* l : {&CcelleList, &CcellwList, &CcellsList, &CcellnList}) l->allocate(FSets.MaxCeller + 2, GSets.NoGridK);
  for (Table2<double>* l : {&CaeList, &CawList, &CasList, &CanList}) l->allocate(FSets.MaxCeller + 2, GSets.NoGridK);
  const int c = boxCell(box_, 0, 0, 0), facing = boxCell(box_, 1, 0, 0);
  CcelleNo[c] = 2;
  CcelleList[c][0] = facing;
  CinvAp[c] = 0.01, CinvAp[facing] = 0.03, CinvAp[facing + 1] = 0.05;
  computePressureCorrectionCoefficients();
  const double a0 = 1000 * 0.25 * (0.01 + 0.03) / 2, a1 = 1000 * 0.25 * (0.01 + 0.05) / 2;
  EXPECT_NEAR(CaeList[c][0], a0, 1e-12);
  EXPECT_NEAR(CaeList[c][1], a1, 1e-12);
  EXPECT_NEAR(Caw[facing], a0, 1e-12);
  EXPECT_NEAR(Caw[facing + 1], a1, 1e-12);
  EXPECT_EQ(Cae[c], 0);
}

// Where the top faces pass the flux of their cells' velocity and no storage
// holds that water, the correction holds 0 above the surface: a top cell's
// centre takes what a face of the same area to a neighbour gives it, the
// cell below nothing. Where the surface stores the water (F 36 = 5, 6 or
// 50 with the surface updated), passes none, or the run is steady, nothing.
TEST_F(PressureCorrection, OpenWaterSurface) {
  build(BoxBlock{.nI = 2, .nK = 2, .dx = 1.5, .dy = 1.5, .dz = 1.5});
  for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0.02;
  computePressureCorrectionCoefficients();
  const int bottom = boxCell(box_, 0, 0, 0), top = boxCell(box_, 0, 0, 1);
  const double face = Cae[top];
  EXPECT_NEAR(face, 1000 * 1.5 * 1.5 * 1.5 * 1.5 * 0.02, 1e-9);
  struct Case {
    int method, fluxPass;
    double timeStep;
    bool open;
  };
  const double steady = kSteadyTimeStep, step = 1;
  for (const Case k : {Case{0, 0, step, false}, Case{0, 1, step, true}, Case{2, 1, step, true},
                       Case{4, 1, step, true}, Case{2, 1, steady, false}, Case{5, 0, step, false},
                       Case{5, 1, step, false}, Case{6, 1, step, false}, Case{50, 0, step, false},
                       Case{50, 1, step, false}}) {
    useSurfaceMethod(k.method);
    FSets.WaterSurfaceFluxPass = k.fluxPass;
    TimeStep = k.timeStep;
    KSets.SurfaceUpdateFlag = kSurfaceUpdated;
    SCOPED_TRACE("F 36 = " + std::to_string(k.method) + ", F 226 = " + std::to_string(k.fluxPass) +
                 ", step " + std::to_string(k.timeStep));
    EXPECT_NEAR(openSurfaceOnCentre(top), k.open ? face : 0, 1e-9);
    EXPECT_EQ(openSurfaceOnCentre(bottom), 0);
  }
}

}  // namespace
}  // namespace quelm::test

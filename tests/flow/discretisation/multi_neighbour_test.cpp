#include <cmath>

#include "flow/discretisation/discretisation.h"
#include "flow/flux_grid.h"

namespace quelm::test {
namespace {

class MultiNeighbour : public FlowGrid {
 protected:
  // The lists of a multi-neighbour grid, on a box whose cells are given
  // neighbour lists by hand.
  void build(const BoxBlock& b, bool second) {
    FlowGrid::build(b);
    MultiNeighbourFlag = 1;
    const long cells = FSets.MaxCeller + 2;
    for (Vec1<int>* a : {&CcelleNo, &CcellwNo, &CcellsNo, &CcellnNo}) a->allocate(cells);
    for (Table2<int>* t : {&CcelleList, &CcellwList, &CcellsList, &CcellnList}) t->allocate(cells, GSets.NoGridK);
    for (Table2<double>* t : {&CaeList, &CawList, &CasList, &CanList}) t->allocate(cells, GSets.NoGridK);
    if (second) {
      for (Table2<double>* t : {&CaeeList, &CawwList, &CassList, &CannList}) t->allocate(cells, GSets.NoGridK);
      for (Vec1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) a->allocate(cells);
      SchemeFlag[1] = 1;
    }
    forCells([](int c) { Cgamma[c] = CgammaVert[c] = 0.5; });  // conductance 0.5 between unit cells
  }
};

// Cell 1 faces cells 3 and 4 on its east side (two columns of two cells):
// with zero fluxes its list holds the two diffusion conductances, its own
// slot is 0 and each facing cell's slot towards it equals its list entry.
// A flux of 5 kg/s from cell 1 into cell 3 convects into cell 3 only.
TEST_F(MultiNeighbour, PowerLawLists) {
  build({.nI = 2, .nK = 2}, false);
  CcelleNo[1] = 2;
  CcelleList[1][0] = 3;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(CaeList[1][0], 0.5);
  EXPECT_DOUBLE_EQ(CaeList[1][1], 0.5);
  EXPECT_EQ(Cae[1], 0);
  EXPECT_DOUBLE_EQ(Caw[3], 0.5);
  EXPECT_DOUBLE_EQ(Caw[4], 0.5);

  Fflux[Csurfw[3]] = 5;  // Peclet number 10: no diffusion left
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(CaeList[1][0], 0);
  EXPECT_DOUBLE_EQ(Caw[3], 5);
  Fflux[Csurfw[3]] = -0.5;  // Peclet number 1
  computeCoefficients(1, NoSurface);
  const double dp = 0.5 * std::pow(0.9, 5);
  EXPECT_DOUBLE_EQ(CaeList[1][0], dp + 0.5);
  EXPECT_DOUBLE_EQ(Caw[3], dp);

  // A west list of cell 3 facing cells 1 and 2: the flux runs from them into it.
  CcelleNo[1] = 0;
  CcellwNo[3] = 2;
  CcellwList[3][0] = 1;
  Fflux[Csurfw[3]] = 5;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(CawList[3][0], 5);
  EXPECT_DOUBLE_EQ(Cae[1], 0);
  EXPECT_EQ(Caw[3], 0);
}

// Second-order branch: 5 kg/s from the facing cell n into cell c through an
// east list, n with an east neighbour and its regular west neighbour, equal
// extents: w = 1.5, second-neighbour entry -2.5, list entry Dp + 5 x 1.5 x
// 1.33. Without a far cell the entry is Dp + 5; flux leaving c gives Dp.
TEST_F(MultiNeighbour, SecondOrderLists) {
  build({.nI = 3}, true);
  forCells([](int c) { Cgamma[c] = 1; });  // D = 1, Peclet number 5: Dp = 0.5^5
  CcelleNo[1] = 1;
  CcelleList[1][0] = 2;
  const int s = Csurfw[2];
  Fflux[s] = -5;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(CaeeList[1][0], -2.5);
  EXPECT_DOUBLE_EQ(CaeList[1][0], std::pow(0.5, 5) + 5 * 1.5 * 1.33);
  EXPECT_EQ(Cae[1], 0);

  CcelleNo[1] = 0;
  CcelleNo[2] = 1;
  CcelleList[2][0] = 3;
  Fflux[s] = 0;
  Fflux[Csurfw[3]] = -5;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(CaeList[2][0], std::pow(0.5, 5) + 5);
  EXPECT_EQ(CaeeList[2][0], 0);
  Fflux[Csurfw[3]] = 5;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(CaeList[2][0], std::pow(0.5, 5));
}

// MultiNeighbourFlag 0 leaves the single slots as the surface loop set them.
TEST_F(MultiNeighbour, NothingWithoutTheFlag) {
  build({.nI = 2}, false);
  CcelleNo[1] = 1;
  CcelleList[1][0] = 2;
  MultiNeighbourFlag = 0;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(Cae[1], 0.5);
  EXPECT_EQ(CaeList[1][0], 0);
}

}  // namespace
}  // namespace quelm::test

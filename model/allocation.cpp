// The one-time allocation of the unstructured data model.
//
// One list of every array, with its condition and its lengths, drives both
// the allocation and the reset to absent, so the two cannot drift apart.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "common/constants.h"
#include "common/log.h"
#include "common/stop.h"
#include "model/array_list.h"
#include "model/arrays.h"
#include "model/level_room.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

namespace {

using allocation::Allocator;
using allocation::MemoryShort;
using allocation::Resetter;
using allocation::Sizer;

// A second-order scheme needs the coefficients of the neighbours'
// neighbours. Any equation may be given it (K 6, F 63), not only 1, 3 and 8.
bool secondOrderScheme() {
  return FSets.ConcSecondOrderFlag == 1 || std::any_of(std::begin(SchemeFlag), std::end(SchemeFlag), [](int s) { return s == 1; });
}

// The most levels the multigrid builder can make on this structured grid.
// GridCell holds level L in slot L - 1, so it needs this many slots as well.
int multigridLevels() {
  if (FSets.NoMultigridLevels <= 0) return 0;
  return multigridLevelBound(std::max(GSets.NoGridI, GSets.NoGridJ));
}

// Every array of the unstructured data model, in the order of creation,
// each with the condition under which it exists and its lengths.
template <class Action>
void everyArray(Action& a) {
  const long cells = FSets.MaxCeller + 2L;
  const long surfaces = FSets.MaxFlater + 2L;
  const long points = FSets.MaxPoints + 2L;
  const long gridI = GSets.NoGridI + 2L;
  const long gridJ = GSets.NoGridJ + 2L;
  const long bedCells = (GSets.NoGridI + 3L) * (GSets.NoGridJ + 3L);
  const long sizes = GSets.NoSizes + 1L;
  const long layers = FSets.NoBedLayers + 1L;
  const long entries = FSets.MaxTimeSteps + 1L;

  const bool transient = isTransient();
  const bool secondOrder = secondOrderScheme();
  const bool secondNeighbours = secondOrder || SurfaceMethodChoice.secondNeighbours;
  const bool multiNeighbour = MultiNeighbourFlag > 0;
  const bool sizeEquations = GSets.NoSizes > 1 || FSets.FlagTSC == 3;
  const bool coupledSolver = FlowSolverChoice == FlowSolver::Coupled;
  // The coupled solver's five variable rows also serve up to five size rows.
  const bool coupledSourceRows = coupledSolver && GSets.NoSizes <= 4;
  const bool yield = FSets.YieldBlockOption > 0 || FSets.SlopeStabilityMethod > 0;
  const bool shallowWater = FSets.Layer2DFlag > 0;
  const bool vegetation = FSets.VegetationOption > 0;
  const bool layeredBed = FSets.BedChangeMethod > 1 || FSets.FlagTSC == 3;

  // Cell topology.
  a.ones(true, cells, Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft);
  a.ones(true, cells, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt);
  a.ones(true, cells, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8);
  a.ones(true, cells, Ckind, CnestParent, Cgroup, Cdeadend, Ctrekant, Cwallcell);
  a.ones(FSets.PressureGradientScheme == 20, cells, CcelleBed, CcellwBed, CcellsBed, CcellnBed);
  a.ones(multiNeighbour, cells, CcelleNo, CcellwNo, CcellsNo, CcellnNo);
  a.tables(multiNeighbour, cells, GSets.NoGridK, CcelleList, CcellwList, CcellsList, CcellnList);

  // Cell geometry, flow variables and the current equation.
  a.ones(true, cells, Cdxdi, Cdydi, Cdzdi, Cdxdj, Cdydj, Cdzdj, Cdxdk, Cdydk, Cdzdk);
  a.ones(true, cells, Cidist, Cjdist, Ckdist);
  a.ones(true, cells, Cxcenter, Cycenter, Czcenter);
  a.ones(true, cells, CinvAp, Cvol);
  a.ones(true, cells, U, V, W, Pres, Ck, Ceps);
  a.ones(true, cells, CdensGradI, CdensGradJ);
  a.ones(true, cells, CfOwn, Cf_oldOwn);
  a.ones(true, cells, Cgamma, CgammaVert);
  a.ones(true, cells, Careax, Careay, Careaz);
  a.ones(true, cells, Croughness);
  a.ones(vegetation, cells, Cporosity);
  a.ones(true, cells, Cap, Cae, Caw, Cas, Can, Cat, Cab);
  a.ones(true, cells, Cf_work, CinvApSolver, CstrainRate);

  // Coefficient tables of the sediment sizes and of the coupled solver,
  // neighbour-list coefficients, second neighbours, the source term.
  a.tables(sizeEquations, sizes, cells, CatSize, CabSize, CapSize);
  a.tables(sizeEquations && !coupledSourceRows, sizes, cells, CsourceVar);
  a.tables(coupledSourceRows, 5, cells, CsourceVar);
  a.tables(coupledSolver, 5, cells, CinvApVar, CfVar);
  a.tables(multiNeighbour, cells, GSets.NoGridK, CaeList, CawList, CasList, CanList);
  a.tables(multiNeighbour && secondOrder, cells, GSets.NoGridK, CaeeList, CawwList, CassList, CannList);
  a.ones(secondNeighbours, cells, Caee, Caww, Cass, Cann, Catt, Cabb);
  a.ones(true, cells, Csource);

  // Old-time copies, coupling variants, concentrations, residual fields,
  // yield, forces, shallow water.
  a.ones(transient, cells, U_old, V_old, W_old, Pres_old, Ck_old, Ceps_old, CinvAp_old);
  a.ones(transient && FSets.SecondOrderTimeFlag > 0, cells, U_old2, V_old2, W_old2, Ck_old2, Ceps_old2);
  a.ones(FSets.CouplingOption > 0, cells, CrelaxAp);
  a.ones(FSets.CouplingOption > 1, cells, U_hat, V_hat, W_hat);
  a.tables(true, sizes, cells, conc);
  a.tables(transient, sizes, cells, conc_old);
  a.tables(FSets.NoComponents > 0, FSets.NoComponents, cells, Ccomp);
  a.tables(transient && FSets.NoComponents > 0, FSets.NoComponents, cells, Ccomp_old);
  a.ones(FSets.ResFieldFlag == 1, cells, Cu_res, Cv_res, Cw_res, Cpres_res, Ck_res, Ceps_res);
  a.ones(yield, cells, Cyieldcount, Cyield);
  a.tables(FSets.SlopeStabilityMethod > 0, 13, cells, Cforces);
  a.tables(shallowWater, 3, cells, CswState, CswFluxX, CswFluxY);

  // Surfaces, points, nested-block boundary records, grid-level links,
  // joined surface pairs.
  a.ones(true, surfaces, Fcell1, Fcell2, Fcell1far, Fcell2far, Ftype1, Ftype2, Fflagflow);
  a.ones(true, surfaces, Fpoint1, Fpoint2, Fpoint3, Fpoint4, Fsign, FmultiNb);
  a.ones(true, surfaces, Fflux, Fareas, Fareax, Fareay, Fareaz, FvecX, FvecY, FvecZ, Fdist1, Fdist2);
  a.ones(true, surfaces, FdensCorr);
  a.tables(shallowWater, 4, surfaces, FswFluxX, FswFluxY);
  a.ones(true, points, Px, Py, Pz, Plink, Pgridi, Pgridj);
  a.ones(true, FSets.MaxNestBoundSurf, NestBoundSurf, NestBoundCell, NestBoundBlock, NestBoundFileInt, NestBoundFlux);
  a.tables(true, FSets.MaxNestBoundSurf, 4, NestDonorCell, NestDonorWeight);
  a.table3(true, FSets.MaxNestBoundSurf, 4, 3, NestDonorDir);
  // The multigrid group cells link four children, whatever F 152 says.
  a.tables(FSets.NoFlowLevels > 0 || FSets.NoMultigridLevels > 0, cells, FSets.NoFlowLevels == 2 && FSets.NoMultigridLevels == 0 ? 2 : 5,
           CmgLinks);
  a.tables(true, FSets.MaxConnSurfaces, 2, ConnSurfPair);

  // Structured work arrays of the grid generator, line buffers, the vertical
  // solver, the time series.
  a.tables(true, gridI, gridJ, GridNoPoints, GridNoCells);
  a.table3(true, gridI, gridJ, std::max({FSets.NoMultigridLevels, GSets.NoGridK, multigridLevels()}) + 2L, GridCell);
  a.table3(FSets.GridAlgorithm == 14 || FSets.GridAlgorithm == 15, gridI, gridJ, GSets.NoGridK + 2L, GridPoint);
  a.tables(true, gridI, gridJ, GridNoPoints2, GridNoCells2, GridColumnMark);
  a.tables(FSets.GridAlgorithm == 9, gridI, gridJ, GridSlopeClassI, GridSlopeClassJ, GridSlopeClassMin);
  // The line correction across all blocks (F 98 = 1) numbers the j-lines of
  // every block one after another: up to 99 blocks of at most NoGridJ lines.
  const long lineLength = std::max({GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK}) + 2L;
  a.ones(true, FSets.BlockCorrectionMode == 1 ? std::max(lineLength, (MaxBlocks - 1L) * GSets.NoGridJ + 2) : lineLength,
         LineBuffer1, LineBuffer2);
  a.ones(FSets.VerticalTdmaFlag > 0 || FSets.NestCouplingOption == 18 || FSets.NestCouplingOption == 19, cells, CtdmaP, CtdmaQ);
  a.ones(transient, entries, TimeiTime, TimeiTimeStep, TimeiZRef, TimeiZRef2, TimeiIrradiance, TimeiAirTemp);
  a.tables(transient, entries, 3, TimeiWind);
  a.tables(transient, entries, MaxInflowVariables, TimeiConc);
  a.tables(transient, entries, MaxDischargeGroups, TimeiDischarge);

  // Bed cells of the cells, the old grid, the bed cells, vegetation.
  a.ones(true, cells, Cbed);
  a.ones(FSets.RegridInterpMethod == 0, cells, Czcenter_old);
  a.ones(FSets.RegridInterpMethod == 2, cells, Ckdist_old);
  a.ones(true, cells, Cvol_old);
  a.ones(true, bedCells, Bcellt, Bcellt_old, Bnocells, Bnocells_old, Bkooi, Bkooj, Bslide);
  a.ones(true, bedCells, Bdepth, Bdepth_old, Barea, Bedmove, Boutflow, Bformheight, Broughness, Bd90, Bfroude);
  a.ones(FSets.NestCouplingOption > 0 || FSets.NestedLevelOption > 2, bedCells, Bnest);
  a.ones(FSets.NoBedLayers > 2 || FSets.FlagTSC == 3, bedCells, BTopLayer);
  a.ones(layeredBed, bedCells, Blevel);
  a.ones(yield, bedCells, Byieldlevel, BslideSol);
  a.ones(FSets.ColumnPressureOption == 6 || FSets.ColumnPressureOption == 7, bedCells, Bpres);
  const bool surfaceChange = SurfaceMethodChoice.method == SurfaceMethod::UnstructuredPoints || FSets.BedChangeContinuity > 0;
  a.ones(surfaceChange, bedCells, Bsurfchange);
  a.ones(FSets.GroundwaterOption > 0, bedCells, Bwlinit);
  a.ones(BedAngleFileFlag > 0, bedCells, BSlopeCotNeg, BSlopeCotPos, BMinSlopeFactor, BSandSlideSlope);
  a.ones(FSets.BedLayerDefectKept > 0, bedCells, BlayerDefect);
  a.table3(true, layers, sizes, bedCells, BSedDistrib);
  a.tables(layeredBed, layers, bedCells, BSolidFraction);
  a.tables(true, sizes, bedCells, Bconc, BexchangeCoef, BErosionFlux);
  a.tables(FSets.FlagTSC == 3, sizes, bedCells, BSizeChange);
  a.tables(FSets.NoBedWQArrays > 0, FSets.NoBedWQArrays, bedCells, BWQArrays);
  a.table4(vegetation, bedCells, FSets.NoVegTimeSteps, FSets.NoVegVariables + 1L, FSets.NoVegLevels, Bveg);
  a.ones(vegetation, FSets.NoVegTimeSteps + 1L, VegTime);

  for (DischargeGroup& g : DischargeGroups) a.recordLists(MaxGroupSurfaces, g.surfaceList, g.surfaceLevel);
}

// Layers 1 and 0 of every bed cell but 0 start with the first grain-size
// distribution of the N data sets, or without them with size 1 alone.
void setInitialBedFractions() {
  const long bedCells = static_cast<long>(BSedDistrib.size2());
  const int lastSize = std::min(GSets.NoSizes, static_cast<int>(std::size(NSets.GrainDistrib[0])) - 1);
  for (int layer : {1, 0}) {
    for (int s = 1; s <= lastSize; ++s) {
      const double fraction = NSets.NoNDataSets > 0 ? NSets.GrainDistrib[0][s] : (s == 1 ? 1.0 : 0.0);
      Row<double> row = BSedDistrib[layer][s];
      for (long b = 1; b < bedCells; ++b) row[b] = fraction;
    }
  }
}

void setStatusText(const char* text) { std::snprintf(StatusText, sizeof StatusText, "%s", text); }


}  // namespace

void resetArrayPointers() {
  Resetter r;
  everyArray(r);
  Cf = Row<double>(nullptr, 0);
  Cf_old = Row<double>(nullptr, 0);
  Cf_old2 = Row<double>(nullptr, 0);
  resetStructuredArrays();
}

void visitModelArrays(allocation::ArrayVisitor& v) {
  everyArray(v);
  visitStructuredArrays(v);
}

double allocateUnstructuredArrays() {
  requireLogReachable();
  setStatusText("Initializing arrays");
  updateStatus();
  // The model is allocated once per process; a second call is a program error.
  if (Csurfe.allocated()) stopRun(-1);

  Sizer need;
  everyArray(need);
  if (!allocation::fitsInMemory(need.bytes, "unstructured")) return -1;

  Allocator a;
  try {
    everyArray(a);
  } catch (const MemoryShort&) {
    return -1;
  }
  Cf = viewOf(CfOwn);
  Cf_old = viewOf(Cf_oldOwn);
  setInitialBedFractions();

  logWrite("Have allocated %12.2lf Mbytes unstructured arrays\n\n", a.total * 1e-6);
  setStatusText("Unstructured arrays o.k     ");
  return a.total;
}

}  // namespace quelm

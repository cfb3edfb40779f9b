// The sediment and morphology time loop (letter S). Every time step solves
// the water flow once per block group, then the suspended-sediment equation of
// every grain size coupled to the bed, updates the bed layers, moves the bed
// and keeps the continuity totals. Time advances with the flow solution, or
// in the loop itself when no flow is solved or the bed follows the corner
// move.
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bed/bed.h"
#include "common/constants.h"
#include "common/log.h"
#include "common/scoped.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "flow/watchers/grid_shape.h"
#include "flow/watchers/water_account.h"
#include "flow/discretisation/sources.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/turbulence/turbulence.h"
#include "flow/variants/variants.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/timeo_records.h"
#include "model/watersolve_state.h"
#include "results/result_dispatch.h"
#include "sediment/column_sand.h"
#include "sediment/sediment.h"
#include "sediment/sediment_loop.h"
#include "surface/surface.h"
#include "common/output_file.h"

namespace quelm {

namespace {

// Concentrations above this are unstable results of the step and are cut.
constexpr double kHighestConc = 0.5;

bool severalEquations() { return GSets.NoSizes > 1 || FSets.FlagTSC == kSedimentLayers; }

// The record of the loop's timeo line: the first whose start lies before
// Time, else the last.
const TimeoRec& timeoRecordNow() {
  const int count = std::min(NoTimeoRecords, MaxTimeoRecords);
  for (int r = 0; r < count; ++r)
    if (TimeoRecord[r].startTime < Time) return TimeoRecord[r];
  return TimeoRecord[count - 1];
}

void writeTimeoLine() {
  if (NoTimeoRecords <= 0 || TimeoRecord[0].startTime > Time) return;
  if (!multipleOf(Iter, FSets.TimeoInterval) && Iter != 2) return;
  std::FILE* f = openOutputOrStop("timeo", OutputStart::Append);
  const TimeoRec& r = timeoRecordNow();
  std::fprintf(f, "%10.4e ", Time);
  for (int k = 0; k < r.itemCount && k < MaxTimeoItems; ++k) {
    switch (r.letter[k]) {
      case 'h': std::fprintf(f, "%10.6e ", GridZ[r.gridI[k]][r.gridJ[k]][GSets.NoGridK]); break;
      case 'z': std::fprintf(f, "%10.6e ", GridZ[r.gridI[k]][r.gridJ[k]][1]); break;
      case 'f':
        std::fprintf(f, "Cont: B I O R %10.6e %10.6e %10.6e %10.6e\n", BedchangeTotal, SedInflowTotal, SedOutflowTotal,
                     MaxResidual[4]);
        break;
      default: break;
    }
  }
  std::fprintf(f, "\n");
  closeOutputOrStop(f, "timeo");
}

void keepOldConcentrations() {
  for (int g = 1; g <= GSets.NoSizes; ++g)
    for (int c = FirstCell; c <= LastCell; ++c) conc_old[g][c] = conc[g][c];
}

void timeStepFromSeries() {
  if (TimeiTimeStepFlag != 1 || NoTimeiSteps < 1) return;
  int e = 0;
  while (e < NoTimeiSteps - 1 && TimeiTime[e] < Time) ++e;
  TimeStep = TimeiTimeStep[e];
}

void recomputeGroupAreas() {
  for (int c = 1; c < MaxDischargeGroups; ++c) {
    DischargeGroup& group = DischargeGroups[c];
    if (std::fabs(group.discharge) <= 1e-20) continue;
    double area = 0;
    for (int k = 0; k < group.surfaceCount; ++k) area += Fareas[group.surfaceList[k]];
    group.totalArea = area;
  }
}

void runFlowSolution(FlowSolution solution) {
  if (solution == FlowSolution::Modular || solution == FlowSolution::Coupled ||
      solution == FlowSolution::Segregated || solution == FlowSolution::MultiLevel)
    refuseTurbulenceModelForGrid();
  switch (solution) {
    case FlowSolution::Modular: watersolveModular(); break;
    case FlowSolution::Coupled: watersolve_fast(); break;
    case FlowSolution::Segregated: watersolve(); break;
    case FlowSolution::MultiLevel: solveFlowMultiLevel(); break;
    case FlowSolution::Hydrostatic: solveFlowHydrostatic(); break;
    case FlowSolution::GroupAreas: recomputeGroupAreas(); break;
    case FlowSolution::DepthAveragedBlock: solveFlow2DBlock(); break;
    case FlowSolution::None: break;
  }
}

// The flow of one block group by the solutions of the chosen solver's row.
// A second solution starts from the first one's field: the two together make
// one time step.
void solveFlowOfGroup() {
  const FlowSolverRow& row = flowSolverRow(FlowSolverChoice);
  const double start = Time;
  runFlowSolution(row.sedimentStep[0]);
  if (row.sedimentStep[1] == FlowSolution::None) return;
  if (ErrorFlag == 1) return;
  Time = start;
  runFlowSolution(row.sedimentStep[1]);
}

// The flow of the step, once per block group. Each solver call advances
// Time by one step; every group starts from the step's start time, so that a
// step with several groups or solvers still advances Time by one step only.
// Returns false when a solver failed.
bool solveFlowOfStep(int groups) {
  const double start = Time;
  double end = Time;
  for (int k = 1; k <= groups; ++k) {
    selectBlockGroup(k);
    Time = start;
    {
      const ScopedValue<bool> held(ResultWritesHeld, true);
      solveFlowOfGroup();
    }
    end = std::max(end, Time);
    if (ErrorFlag == 1) {
      std::snprintf(WrittenFromText, sizeof WrittenFromText, "Written from morphology due to error");
      writeResults();
      return false;
    }
  }
  Time = end;
  return true;
}

bool anyNestedBlock() {
  for (int n = 1; n <= NoBlocks && n < MaxBlocks; ++n)
    if (Blocks[n].nestLevel >= 1) return true;
  return false;
}

// F 188: the blocks the sediment equations of the step work on; -1 the
// nested blocks, or the whole grid when there is none (a sediment run
// under a window is refused, so -1 names all the computed blocks).
void selectSedimentRange() {
  if (FSets.SedimentBlock == kSedimentAllCells)
    selectWholeGrid();
  else if (FSets.SedimentBlock > kSedimentAllCells)
    selectBlocks(NoBlocks, [](int n) { return n == FSets.SedimentBlock; });
  else if (anyNestedBlock())
    selectBlocks(NoBlocks, [](int n) { return Blocks[n].nestLevel >= 1; });
  else
    selectWholeGrid();  // without a nested block every computed block is active
}

void addLayerThicknessToDefect() {
  if (!BlayerDefect.allocated()) return;
  for (int b = FirstBedCell; b <= LastBedCell; ++b) BlayerDefect[b] += BSedDistrib[1][0][b] + BSedDistrib[0][0][b];
}

void buildSedimentCoefficients() {
  Equation = 7;
  SchemeFlag[7] = 0;
  computeEddyViscosity(FirstCell, LastCell);
  if (severalEquations())
    computeCoefficientsFractions(FirstSurface, LastSurface);
  else
    computeCoefficientsSediment(FirstSurface, LastSurface);
  if ((FSets.SlopeFluxOption == kSlopeFluxSecondIteration && GSets.NoSizes == 1) || FSets.BedLoadOption == kBedLoadSlopeDeflection)
    deflectVelocityByBedSlope();
}

// The coefficients of the cells that c faces through its neighbour lists
// (F 137): they replace its single slot of that side, so the centre
// coefficient takes them in its place, as the flow equations do; without
// them the top cell beside a deeper column keeps the sand it sends there.
double listCoefficientSum(int c) {
  if (!multiNeighbourGrid() || !CaeList.allocated()) return 0;
  double sum = 0;
  for (int m = 0; m < CcelleNo[c]; ++m) sum += CaeList[c][m];
  for (int m = 0; m < CcellwNo[c]; ++m) sum += CawList[c][m];
  for (int m = 0; m < CcellnNo[c]; ++m) sum += CanList[c][m];
  for (int m = 0; m < CcellsNo[c]; ++m) sum += CasList[c][m];
  return sum;
}

// The transient term a = Cvol 1000 / TimeStep on the centre coefficient and
// the old concentration in the source. A top cell holds the water its column
// stored since the previous surface update as well, which the grid takes
// only at the next.
void addTransientTerm() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double a = (Cvol[c] + storedSandWater(c)) * 1000 / TimeStep;
    // The deflection's net outflow leaves the cell with its sand.
    const double sides =
        Cae[c] + Caw[c] + Can[c] + Cas[c] + listCoefficientSum(c) + slopeDeflectionOutflow(c);
    if (severalEquations()) {
      for (int g = 1; g <= GSets.NoSizes; ++g) {
        CapSize[g][c] = a + sides + CabSize[g][c] + CatSize[g][c];
        CsourceVar[g][c] = conc_old[g][c] * a;
      }
    } else {
      Cap[c] = a + sides + Cab[c] + Cat[c];
      Csource[c] = conc_old[1][c] * a;
    }
  }
}

void addBoundaryTerms() {
  for (int b = FirstBedCell; b <= LastBedCell; ++b) Boutflow[b] = 0;
  const bool one = !severalEquations();
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    if (one)
      setSedimentInflowOneSize();
    else
      setSedimentInflow(g);
    if (NoNestBoundSurf > 0) {
      Equation = 6 + g;
      addZoneInterfaceFluxes();
    }
    prepareBedExchange(g);
  }
  if (multiNeighbourGrid()) addMultiNeighbourBedCoef();
}

void clipHighConcentrations() {
  for (int g = 1; g <= GSets.NoSizes; ++g)
    for (int c = FirstCell; c <= LastCell; ++c)
      if (conc[g][c] > kHighestConc) {
        logWrite("Warning for unstability in TSC method: \n High sediment concentrationsconc(%d,%d)=%e\n", g, c,
                 conc[g][c]);
        conc[g][c] = kHighestConc;
      }
}

// The linked-column update closes the bottom cell's flux balance, which only
// the fixed bottom concentration of F 37 = 1 leaves to the bed; the pick-up
// methods solve the bottom cell with its exchange as a source, so their own
// update (settling minus pick-up) books what the solve took from the bed,
// and the neighbour lists already entered that solve.
void updateBedLayersOfStep(double activeThickness) {
  if (multiNeighbourGrid() && FSets.FlagTSC == kSedimentBalance)
    updateBedTSCLinked(activeThickness);
  else if (FSets.FlagTSC == kSedimentBalance)
    updateBedTSC1(activeThickness);
  else if (FSets.FlagTSC == kSedimentPickUp)
    updateBedTSC2(activeThickness);
  else if (FSets.FlagTSC == kSedimentLayers)
    updateBedLayers();
}

void copyCells(Vec1<double>& to, const Vec1<double>& from) {
  if (!to.allocated() || !from.allocated()) return;
  for (int c = FirstCell; c <= LastCell; ++c) to[c] = from[c];
}

// The water (kg/s) each cell gains over the step, by cell number, where the
// surface stores water; empty otherwise.
std::vector<double> waterGainOfStep() {
  if (!surfaceStorageInPressureCorrection() || !Csource.allocated()) return {};
  std::vector<double> kept(Csource.size());
  for (std::size_t c = 0; c < kept.size(); ++c) kept[c] = Csource[static_cast<long>(c)];
  computeContinuitySource(ContinuityTerms::WaterBalance);
  std::vector<double> gain(Csource.size());
  for (std::size_t c = 0; c < gain.size(); ++c) gain[c] = Csource[static_cast<long>(c)];
  for (std::size_t c = 0; c < kept.size(); ++c) Csource[static_cast<long>(c)] = kept[c];
  return gain;
}

// The water (m3) each cell holds at the end of the step as its sand
// equation counts it. The time term takes the cell's volume and the centre
// coefficient the sum of its neighbours' coefficients, so where the surface
// stores water the equation keeps the sand of the volume plus the water the
// fluxes left in the cell over the step (`gain`). The grid built at the
// moved levels must hold that sand, not that of the volume alone: the
// difference was lost under a rising wave and made under a falling one.
// Where the sand is carried by columns a top cell also holds the water its
// column stored in earlier steps (F 105 above 1), as its time term does;
// elsewhere the sand that water brought was given to the cells when the
// grid was rebuilt after those steps.
std::vector<double> waterOfStep(const std::vector<double>& gain) {
  std::vector<double> water(static_cast<std::size_t>(LastCell - FirstCell + 1), 0.0);
  for (int c = FirstCell; c <= LastCell; ++c)
    water[c - FirstCell] = (static_cast<std::size_t>(c) < gain.size() ? cellWaterAfterStep(Cvol[c], gain[c], TimeStep)
                                                                        : Cvol[c]) +
                           storedSandWater(c);
  return water;
}

// The values the grid interpolation of the bed change carries to a new grid.
void keepStepValues(const std::vector<double>& gain) {
  const std::vector<double> water = waterOfStep(gain);
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    double volume = 0;
    for (int c = FirstCell; c <= LastCell; ++c) volume += water[c - FirstCell] * conc[g][c];
    SuspVolumeStart[g] = volume;
    SuspVolumeShared[g] = downstreamSharedVolume(g, FirstCell, LastCell, &water);
  }
  takeColumnSand(water);
  keepOldConcentrations();
  copyCells(U_old, U);
  copyCells(V_old, V);
  copyCells(W_old, W);
  copyCells(Pres_old, Pres);
  copyCells(Ck_old, Ck);
  copyCells(Ceps_old, Ceps);
  copyCells(CinvAp_old, CinvAp);
  StepValuesKept = U_old.allocated();
}

// A pause asked for by F 156 is passed over: a batch run has no one to end it.
void passPause() {
  if (PauseFlag == kPauseSediment) {
    PauseFlag = kPauseSedimentPassed;
    return;
  }
  if (PauseFlag == kPauseSedimentPassed) logWrite("PauseFlag = 12: pause passed in a batch run\n");
}

// Bed movement without a grid update: the bed points move by the columns'
// changes as the column-wise step moves them, so the grid's bed keeps the
// books, but the cells are not regenerated. Time advances here when no flow
// solution of the step has advanced it (`stepStart` the time the step
// began), so that a step never counts twice.
void moveBedCorners(double stepStart) {
  if (Time == stepStart) Time += TimeStep;
  logWrite("Time: %lf seconds\n", Time);
  std::snprintf(StatusText2, sizeof StatusText2, "Morphology_tsc, %lf sec.", Time);
  updateStatus();
  moveBedPointsOnly();
}

void moveBed(double stepStart) {
  if (bedMovedByCorners())
    moveBedCorners(stepStart);
  else if (FSets.BedChangeMethod == kBedChangeColumns)
    bedchange();
  else if (FSets.BedChangeMethod == kBedChangeOrdered)
    bedchangeOrdered();
  else
    bedchangePoints();
}

void sumSizes() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    double sum = 0;
    for (int g = 1; g <= GSets.NoSizes; ++g) sum += conc[g][c];
    conc[0][c] = sum;
  }
}

void writeTimingReport() {
  OmpTimes[kTimeSedimentStepEnd] = omp_get_wtime();
  OmpTimes[kTimeSedimentFlowDone] = OmpTimes[kTimeTurbulenceDone];
  for (int x = kTimeSedimentBegin; x <= kTimeSedimentStepEnd; ++x)
    logWrite("BCH: OpenMP %d = %.16g, %16lf\n", x, OmpTimes[x] - OmpTimes[kTimeStart], OmpTimes[x] - OmpTimes[x - 1]);
}

// The results of a step are written after its bed change, every P 10
// steps, and at every step after P 15; the last step's by the end of the run.
bool sedimentResultsDue() {
  if (Iter >= KSets.iterGlobalMax) return false;
  return (PSets.ResultInterval != 0 && multipleOf(Iter, PSets.ResultInterval)) ||
         (PSets.DebugResultIter != 0 && Iter > PSets.DebugResultIter);
}

// One time step; false when the flow solution failed.
bool sedimentStep(const SedimentRunSettings& run) {
  setQuietFlag();
  writeTimeoLine();
  keepOldConcentrations();
  timeStepFromSeries();
  const double stepStart = Time;
  takeStoresOfStepStart();
  if (!solveFlowOfStep(run.blockGroups)) return false;
  if (FSets.PressureAfterSurfaceOption == kPressureZeroedPerStep) {
    Pres[0] = 0;
    for (int c = FirstCell; c <= LastCell; ++c) Pres[c] = 0;
  }
  if (FSets.BedFormViscosity >= kBedFormViscosityMomentum && Bfroude.allocated())
    computeFroudeDepth(Blocks[1].firstBedCell, Blocks[1].lastBedCell);
  selectSedimentRange();
  if (FSets.DebugLetter == 'P') OmpTimes[kTimeSedimentBegin] = omp_get_wtime();
  addLayerThicknessToDefect();
  keepOldConcentrations();
  buildSedimentCoefficients();
  addTransientTerm();
  addBoundaryTerms();
  computeEquilibriumBedConc();
  clipHighConcentrations();
  iterateSedimentWithBed();
  if (FSets.DebugLetter == 'P') OmpTimes[kTimeSedimentSolved] = omp_get_wtime();
  Cf = run.cfEntry;
  updateBedLayersOfStep(run.activeThickness);
  takeSharedBedColumnFromDownstream();
  if (FSets.DebugLetter == 'D' || FSets.DebugLetter == 'P') OmpTimes[kTimeBedLayersUpdated] = omp_get_wtime();
  const std::vector<double> gain = waterGainOfStep();
  keepStepValues(gain);
  recordSuspendedMass();
  setGroupDischarges(false);
  recordSedimentOutflow(gain);
  passPause();
  moveBed(stepStart);
  placeColumnSand();
  if (FSets.F101Intervals[0] > 0 && multipleOf(Iter, FSets.F101Intervals[0])) writeUnstrucNumbered();
  sumSizes();
  recordSedimentContinuity();
  if (FSets.DebugLetter == 'P') writeTimingReport();
  if (sedimentResultsDue()) writeResults();
  return true;
}

}  // namespace

double cellWaterAfterStep(double volume, double gain, double dt) {
  return volume + gain * dt / kWaterDensity;
}

void morphology_tsc() {
  const SedimentRunSettings run = startSedimentRun();
  for (int step = 1; step <= KSets.iterGlobalMax; ++step) {
    Iter = step;
    const bool done = sedimentStep(run);
    StepValuesKept = false;  // kept for this step's grid change only
    if (!done) return;
  }
  closeSedimentWaterAccount();
  reportSedimentRunEnd();
  std::snprintf(WrittenFromText, sizeof WrittenFromText, "Written from end of morphology");
  writeResults();
  SedimentFlag = 0;
}

}  // namespace quelm

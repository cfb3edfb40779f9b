// Start-up of the sediment time loop: zeroes the run's totals, refuses a
// sediment computation it cannot make, writes the log header and gives every
// column its bed layers, either from the sediment between the grid bed and
// the non-erodible level with the grain distribution of the N data, or by
// checking layers read from the fracres file against that sediment.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/log.h"
#include "common/stop.h"
#include "flow/steps/outer_iteration.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "bed/bed.h"
#include "model/option_codes.h"
#include "sediment/continuity.h"
#include "sediment/sediment.h"
#include "sediment/sediment_loop.h"
#include "common/output_file.h"

namespace quelm {

namespace {

// Layers a bed cell can hold: F 134 accepts up to 50.
constexpr int MaxBedLayerSlots = 51;

// Layers read from the fracres file, or given otherwise (F 306), stand as
// they are; else the N data fill them.
bool layersGiven() { return FracresRead == 1 || fracresSkipped(); }

double cornerMean(int i, int j, int plane = -1) {
  auto at = [plane](int x, int y) {
    const double bed = GridZ[x][y][1];
    return plane < 0 ? bed : bed - Grid2D[plane][x][y];
  };
  return 0.25 * (at(i, j) + at(i - 1, j) + at(i, j - 1) + at(i - 1, j - 1));
}

template <class F>
void forEveryColumn(F&& f) {
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& block = Blocks[n];
    if (block.blockType != 0 || block.skipFlag != 0) continue;
    for (int i = block.iFirst; i <= block.iLast; ++i)
      for (int j = block.jFirst; j <= block.jLast; ++j) f(i, j);
  }
}

void zeroTotals() {
  BedMoveDefAbs = BedMoveDefMove = BedchangeTotal = 0;
  SedInflowTotal = SedOutflowTotal = SuspVolumeDefect = 0;
  ErosionDefect = BedchangeVolume = 0;
  for (int g = 1; g <= GSets.NoSizes && g <= MaxSizes; ++g) {
    SedInflowSize[g] = SedOutflowSize[g] = BedchangeSize[g] = SuspMass2[g] = SedJoinInflowSize[g] = 0;
    double volume = 1e-30;
    for (int c = 1; c <= NoCells; ++c) volume += Cvol[c] * conc[g][c];
    SuspVolumeStart[g] = volume;
    SuspVolumeShared[g] = downstreamSharedVolume(g, 1, NoCells);
    SuspMassStart[g] = suspendedMass(g);
  }
}

// The refusals, in the order a user meets them.
void refuseWhatCannotRun() {
  if (FracresRead == 0 && NSets.NoNDataSets == 0 && !fracresSkipped())
    stopRun(-8,
            "Error in input data: it is necessary to specify the grain size distribution\n"
            "on the bed. This is done with an N data set in the control file or with a \n"
            "fracres file read with the F 2 O option\n\n");
  if (FSets.FlagTSC == kSedimentSteady)
    stopRun(-9,
            "In QUELM 2 you have to specify a value on the F 37 data set \n"
            "in the control file to compute sediment transport\n\n");
  if (NoTimeoRecords > 0) {
    closeOutputOrStop(openOutputOrStop("timeo", OutputStart::Anew), "timeo");
  }
  if (TimeStep < 1e-8)
    stopRun(-7,
            "Error in control file. To do a transient sediment computation you have\n"
            "to include a time step in the control file, for example by using the \n"
            "F 33 data set\n\n");
  if (GSets.NoSizes + 1 > MaxSizes)
    stopRun(1, "Error- Increase MaxSizes (%d) and recompile, or give G 1 at most %d sizes\n", MaxSizes, MaxSizes - 1);
  // A block the grid does not have leaves the sediment equations no cells:
  // the solver then stopped on an empty cell range that named no data set.
  if (FSets.SedimentBlock > NoBlocks3D)
    stopRun(-1,
            "Error for F 188 in control: the sediment is computed on block %d, and the grid has %d blocks. Give a "
            "block of the grid, 0 for all cells or -1 for the nested blocks\n",
            FSets.SedimentBlock, NoBlocks3D);
}

// A continued run whose bed layers came from bedres loses their grain
// distribution when the N data fill the layers again: the user is told,
// and told how to keep them. A bed of one size loses nothing by it.
void warnRestoredLayersReplaced() {
  if (BedresLayersRead != 1 || layersGiven() || NSets.NoNDataSets == 0 || GSets.NoSizes < 2) return;
  char text[600];
  std::snprintf(text, sizeof text,
                "Warning: the bed layers read from the bedres file are replaced by the grain distribution of the N "
                "data sets (F 306 is 0 and no fracres file was read): the bed's sizes start again from the N data "
                "sets and do not continue the earlier run. Give F 306 1 in the control file to continue with the "
                "layers of bedres\n");
  logWrite("%s", text);
  std::fputs(text, stderr);
}

void startBootime() {
  closeOutputOrStop(openOutputOrStop("bootime", OutputStart::Anew), "bootime");
}

void logRelaxationAndGroups() {
  logWrite("Relaxation: %lf %lf %lf %lf\n", KSets.Relax[1], KSets.Relax[4], KSets.Relax[5], KSets.Relax[6]);
  // A block of a chain lists the groups whose faces it holds; the chain's
  // groups close the log of the sediment run.
  const bool blockChain = MpiBlock >= 1 && NoProcesses > 1;
  for (int c = 1; c < MaxDischargeGroups; ++c)
    if (DischargeGroups[c].discharge > 1e-20 && !(blockChain && DischargeGroups[c].surfaceCount <= 0))
      logWrite("Discharge group %d: Discharge = %lf, Area = %lf\n", c, DischargeGroups[c].discharge,
               DischargeGroups[c].totalArea);
}

int layerCount() { return std::min<int>(FSets.NoBedLayers, static_cast<int>(BSedDistrib.size0())); }

void setLayer(int l, int b, double thickness) {
  BSedDistrib[l][0][b] = thickness;
  for (int g = 1; g <= GSets.NoSizes; ++g) BSedDistrib[l][g][b] = NSets.GrainDistrib[0][g];
}

// The layers of one column from the N data: two layers, or with more layers
// the sediment below the active layer shared equally by layers
// 0..NoBedLayers - 2. With the layer stack of F 37 = 3 the top layer is the
// active one and gets the active thickness, so that the layers hold all the
// sediment above the non-erodible level.
void layersFromNData(int b, double sediment, double activeThickness) {
  const TwoLayerStart start = twoLayerStart(sediment, activeThickness);
  setLayer(1, b, start.active);
  setLayer(0, b, start.inactive);
  const int n = layerCount();
  if (FSets.NoBedLayers <= 2) return;
  for (int l = 0; l <= FSets.NoBedLayers - 2 && l < n; ++l) setLayer(l, b, start.inactive / (FSets.NoBedLayers - 1));
  if (FSets.FlagTSC == kSedimentLayers && FSets.NoBedLayers - 1 < n) setLayer(FSets.NoBedLayers - 1, b, start.active);
}

void setSolidFractions(int b) {
  const int n = std::min<int>(FSets.NoBedLayers, static_cast<int>(BSolidFraction.rows()));
  for (int l = 0; l < n; ++l) BSolidFraction[l][b] = FSets.SolidFraction;
  if (FSets.PorosityOption != kPorosityFromSorting) return;
  double fraction[MaxSizes + 1] = {};
  for (int l = std::min(BTopLayer[b], n - 1); l >= 0; --l) {
    for (int g = 1; g <= GSets.NoSizes; ++g) fraction[g] = BSedDistrib[l][g][b];
    BSolidFraction[l][b] = gradedSolidFraction(GSets.NoSizes, fraction, SSets.SedDiameter);
  }
}

// Layers given by the fracres file or F 306 against the sediment thickness
// of the grid: a difference above 10 % is an error (F 310 = 0), or made good
// in the lowest layers (F 310 = 1), or left to the non-erodible level
// (F 310 = 2).
void checkGivenLayers(int b, int i, int j, double sediment) {
  const int n = layerCount();
  double thick[MaxBedLayerSlots] = {};
  double sum = 0;
  for (int l = 0; l < n && l < MaxBedLayerSlots; ++l) sum += thick[l] = BSedDistrib[l][0][b];
  if (std::fabs(sediment - sum) / (sum + sediment + 0.01) <= 0.1) return;
  if (FSets.ThicknessCheckOption == kThicknessStops)
    stopRun(-8,
            "\nError for cell no. %d, i = %d, j = %d: The sediment thickness computed\n"
            "from the difference between the grid bed level and the koordina file\n"
            "is %lf meters. The sum of the thickness of the bed sediment layers is %lf meters\n"
            "The reason for the error is lack of correspondence between the information\n"
            "in the files: fracres, bedres, koomin and the unstruc/koordina.\n"
            "The problem can be solved by using F 310 1 or 2 in the control file\n\n",
            b, i, j, sediment, sum);
  if (FSets.ThicknessCheckOption != kThicknessCorrected) return;
  if (sum < sediment) {
    BSedDistrib[0][0][b] += sediment - sum;
    return;
  }
  removeLayerSurplus(thick, std::min(n, MaxBedLayerSlots), sum - sediment);
  for (int l = 0; l < n && l < MaxBedLayerSlots; ++l) BSedDistrib[l][0][b] = thick[l];
}

void startColumn(int i, int j, double activeThickness) {
  const int b = pointbed[i][j];
  if (b <= 0) return;
  const double sediment = cornerMean(i, j, grid2d::nonErodibleLevel);
  Bedmove[b] = 0;
  if (BlayerDefect.allocated()) BlayerDefect[b] = 0;
  if (FSets.FlagTSC == kSedimentLayers) BTopLayer[b] = FSets.NoBedLayers - 1;
  if (!layersGiven()) layersFromNData(b, sediment, activeThickness);
  if (FSets.FlagTSC == kSedimentLayers) setSolidFractions(b);
  if ((FSets.BedChangeMethod == kBedChangePoints || FSets.FlagTSC == kSedimentLayers) && Blevel.allocated())
    Blevel[b] = cornerMean(i, j);
  const int top = layerCount() - 1;
  if (FracresRead == 1 && BSedDistrib[top][0][b] > activeThickness)
    stopRun(-45,
            "Error in reading fracres file. Top layer larger then coarsest\n"
            "grain size at i,j=%d %d\n",
            i, j);
  if (BSedDistrib[1][0][b] < 0) stopRun(-44, "Error, startup, negative bed layer at i,j=%d %d\n", i, j);
  if (layersGiven()) checkGivenLayers(b, i, j, sediment);
}

// F 310 = 2: the non-erodible level of every grid point follows the layers
// of the columns around it.
void moveNonErodibleLevel() {
  const int n = layerCount();
  auto total = [n](int b) {
    double sum = 0;
    for (int l = 0; l < n; ++l) sum += BSedDistrib[l][0][b];
    return sum;
  };
  for (int m = 1; m <= NoBlocks; ++m) {
    const Block& block = Blocks[m];
    if (block.blockType != 0 || block.skipFlag != 0) continue;
    for (int i = block.iFirst - 1; i <= block.iLast; ++i)
      for (int j = block.jFirst - 1; j <= block.jLast; ++j) {
        double sum = 0;
        int count = 0;
        for (const int b : {pointbed[i][j], pointbed[i + 1][j], pointbed[i][j + 1], pointbed[i + 1][j + 1]})
          if (b > 0) sum += total(b), ++count;
        Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1] - sum / (count + 1e-10);
      }
  }
}

void logHeader() {
  double volume = 0;
  for (int c = 1; c <= NoCells; ++c) volume += Cvol[c];
  logWrite("\n ***** In morphology_tsc **********\n\n");
  logWrite("FlagTSC = %d, Hydrostatic = %d, NoBlocks = %d, iterGlobalMax = %d\n", FSets.FlagTSC, FSets.Hydrostatic, NoBlocks,
           KSets.iterGlobalMax);
  logWrite("Volume of geometry: %20.14e qubic meters\n", volume);
  logWrite("Bed concentration flags: %d %d %d %d %d %d\n", FSets.BedConcFlags[0], FSets.BedConcFlags[1], FSets.BedConcFlags[2],
           FSets.BedConcFlags[3], FSets.BedConcFlags[4], FSets.BedConcFlags[5]);
  if (bedMovedByCorners())
    logWrite("The bed points move by the corner move (F 68 %d, F 255 %d): the cells are not regenerated and keep "
             "the bed they start with\n",
             FSets.Hydrostatic, FSets.BedChangeMethod);
  // F 78 10 only changes the deflection, which F 84 10 turns on.
  if (FSets.SlopeFluxOption == kSlopeFluxGraded && FSets.BedLoadOption != kBedLoadSlopeDeflection)
    logWrite("F 78 10 acts only with F 84 10: this run has no transverse bed-slope flux\n");
}

}  // namespace

TwoLayerStart twoLayerStart(double sediment, double activeThickness) {
  const double active = std::min(std::max(sediment, 0.0), activeThickness);
  return {active, std::max(0.0, sediment - active)};
}

double gradedSolidFraction(int noSizes, const double* fraction, const double* diameter) {
  double mu = 0, var = 0;
  for (int g = 1; g <= noSizes; ++g) mu += fraction[g] * std::log2(diameter[g]);
  for (int g = 1; g <= noSizes; ++g) var += fraction[g] * std::pow(std::log2(diameter[g]) - mu, 2);
  return std::clamp(1 - (0.36 - 0.06 * var), 0.05, 0.99);
}

void removeLayerSurplus(double* thick, int count, double surplus) {
  for (int l = 0; l < count && surplus > 0; ++l) {
    double below = 0;
    for (int k = l; k < count; ++k) below += thick[k];
    if (below < 1e-10) return;
    if (thick[l] < surplus) {
      surplus -= thick[l];
      thick[l] = 0;
    } else {
      thick[l] -= surplus;
      return;
    }
  }
}

int numberOfBlockGroups() {
  int groups = 1;
  for (int b = 1; b <= NoBlockGroupEntries && b < MaxBlocks; ++b) groups = std::max(groups, BlockGroup[b]);
  return groups;
}

int continuedBedSteps(double resultTime, int bedresIter) {
  return resultTime > 0 && bedresIter > 0 ? bedresIter : 0;
}

SedimentRunSettings startSedimentRun() {
  SedimentRunSettings run;
  Time = 0;
  run.cfEntry = Cf;
  selectWholeGrid();
  if (FSets.FlagTSC != kSedimentSteady) OmpTimes[kTimeStart] = omp_get_wtime();
  if (FSets.DebugLetter == 'H') startBootime();
  run.activeThickness = activeLayerThickness();
  run.blockGroups = numberOfBlockGroups();
  zeroTotals();
  updateGridIndexes();
  LastBedCell = NoBedCells;
  refuseWhatCannotRun();
  logRelaxationAndGroups();
  warnRestoredLayersReplaced();
  forEveryColumn([&](int i, int j) { startColumn(i, j, run.activeThickness); });
  if (FSets.ThicknessCheckOption == kThicknessCorrectedAlways && layersGiven()) moveNonErodibleLevel();
  takeBedLayerMassStart();
  logHeader();
  // A run continued from results written in time goes on from their time,
  // so that its time series, its inflowing sand and its written times are
  // those of the uninterrupted run, and its bed-change steps are counted on
  // from the steps of the bed it read.
  BedStepsBefore = continuedBedSteps(ResultFileTime, BedresIter);
  if (BedStepsBefore > 0)
    logWrite("The bed read was written at iteration %d: the grid updates of this sediment run (F 99 = %d) count its "
             "steps on from there\n",
             BedStepsBefore, FSets.GridUpdateInterval);
  goOnFromResultTime("sediment run");
  if (FSets.BedConcFlags[0] == kBedLayer1Emptied)
    for (int b = 1; b <= NoBedCells; ++b)
      for (int s = 0; s <= GSets.NoSizes; ++s) BSedDistrib[1][s][b] = 0;
  for (int g = GSets.NoSizes == 1 ? 1 : 0; g <= GSets.NoSizes; ++g)
    for (int c = FirstCell; c <= LastCell; ++c) conc_old[g][c] = 0;
  return run;
}

}  // namespace quelm

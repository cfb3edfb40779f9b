// Checks that compare values of different data sets, run once the whole
// control file has been read.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/constants.h"
#include "common/input_file.h"
#include "common/log.h"
#include "common/process.h"
#include "common/stop.h"
#include "common/survey_file.h"
#include "control/after_reading.h"
#include "control/control.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "control/values.h"

namespace quelm::control {

namespace {

constexpr long MaxBedPoints = 10000000;

// The refusals of combinations that cannot give a consistent run. They must
// not end with the status of a normal run.
constexpr int CombinationRefused = -1;

void noteFracresFile() {
  if (NSets.NoNDataSets != 0) return;
  char name[40];
  if (MpiBlock != 0)
    std::snprintf(name, sizeof name, "fracres.mpi%d", MpiBlock);
  else
    std::snprintf(name, sizeof name, "fracres");
  if (FILE* f = openOptionalInputFile(name)) {
    NSets.NoNDataSets = -1;
    std::fclose(f);
  }
}

// Whether F 2 holds task letter `letter`.
bool runsTask(char letter) { return std::memchr(FSets.RunChoice, letter, TaskPositions) != nullptr; }

// The first letter of F 2 that solves the flow of block 1 (W, and S within
// its loop), 0 when none does.
char firstFlowLetter() {
  for (int n = 0; n < TaskPositions; ++n)
    if (FSets.RunChoice[n] != '\0' && std::strchr("WS", FSets.RunChoice[n]) != nullptr) return FSets.RunChoice[n];
  return 0;
}

// The flow solver computes the yield ratio of the lower-layer block from
// the block's own flow pressure. That pressure carries neither the water
// above the block nor, since the W equation carries no weight beside the
// block, a weight balanced in the block: the ratio falls short of the
// infinite-slope value tan(slope) / tan(friction) (0.086 of it on a slope of
// 0.1 under 1 m of water). Nor does the flow of the block converge, whatever
// the method. A flow run with the block is refused rather than giving a
// slope that must fail as standing.
void refuseLowerLayerBlockInFlow() {
  const char letter = firstFlowLetter();
  if (!yieldLowerLayer() || letter == 0) return;
  stopRun(CombinationRefused,
          "Error in control file: the flagged block of F 236 %d and its yield ratio cannot be computed in the "
          "flow of letter %c.\n"
          "The ratio would read the block's flow pressure, which leaves out the weight of the water above the "
          "block and holds no weight of its own (beside the block the W equation carries none): it would fall "
          "short of tan(slope) / tan(friction) (0.086 of it on a slope of 0.1 under 1 m of water), so a slope "
          "that must fail would stand. Nor does the flow of the block converge, with any F 289: a block of one "
          "cell per column keeps its W residual, one of several cells per column stays at large residuals.\n"
          "Use F 236 1 for the fixed viscosity of block 1, or letter N with F 248 2 (without W and S) for the "
          "slope stability of the block\n",
          FSets.YieldBlockOption, letter);
}

// F 289 4 runs the sand slide of the groundwater block (F 262) inside the
// flow. The slide keeps its interface levels in arrays that only F 236 or
// F 248 above 0 create: without them the flow would stop at its first
// iteration, after the grid was built.
void refuseFlowSandSlideWithoutLevels() {
  const char letter = firstFlowLetter();
  if (FSets.YieldMethod != kYieldSandSlide || !groundwaterOn() || letter == 0 || FSets.YieldBlockOption > 0 ||
      FSets.SlopeStabilityMethod > 0)
    return;
  stopRun(CombinationRefused,
          "Error in control file: F 289 4 computes the sand slide of the groundwater block (F 262 %d) in the flow "
          "of letter %c, but its interface levels are kept only with F 236 or F 248 above 0, and neither is "
          "given. Add F 248 2 (the sand slide), or use another F 289 method\n",
          FSets.GroundwaterOption, letter);
}

}  // namespace

// Eleven levels from the lowest to the highest bed point and a water level
// 1 m above the highest. A file without points leaves the defaults. The
// points are those letter V reads; a record that is not a point ends them
// here, and the log says where, since the levels then span only the bed
// before it (letter V refuses such a file).
void takeLevelsFromBedPoints() {
  if (WSets.W1Given) return;
  FILE* f = openOptionalInputFile("geodata");
  if (!f) return;
  double highest = -1e20, lowest = 1e20;
  long points = 0;
  const SurveyEnd end = walkSurveyPoints(f, FSets.GeoScale, FSets.GeoOffset, [&](double, double, double z) {
    highest = std::max(highest, z);
    lowest = std::min(lowest, z);
    return ++points < MaxBedPoints;
  });
  if (end.kind == SurveyEnd::CutRecord || end.kind == SurveyEnd::NotFinite || end.kind == SurveyEnd::TooLarge ||
      end.kind == SurveyEnd::TrailingData || end.kind == SurveyEnd::BeyondLimit)
    logWrite("Warning: without W 1 the water level and the level table (G 3) come from the bed points of "
             "geodata, which end at %s: it is not a point \"E x y z\" of three finite numbers, so only the %ld "
             "points before it count\n",
             recordPlace(f, end.at).c_str(), points);
  std::fclose(f);
  if (points == 0) return;
  WSets.InitWaterLevel = highest + 1;
  for (int k = 1; k <= 11; ++k) GSets.VerticalDistribution[k] = lowest + (highest - lowest) * (k - 1) / 10;
}

// A grid algorithm the generator does not have builds no cells: the run
// would stop at its first computing letter on an empty grid. F 137 builds
// its own columns and does not use F 64.
void refuseGridAlgorithmWithoutCells() {
  const bool generates = runsTask('U');
  if (!generates || FSets.MultiNeighbourFlagGiven > 0 || gridAlgorithmBuildsCells(FSets.GridAlgorithm)) return;
  stopRun(CombinationRefused,
          "Error for F 64 in control: F 64 %d names no grid algorithm, so the grid generator (letter U) would "
          "build no cells. Use one of 0 to 15, 30 to 33, 35 to 38 or 100 to 500 (docs/reference.md, F 64)\n",
          FSets.GridAlgorithm);
}

// F 271 1 and 2 put the rate of the bed change into the continuity source,
// as water that the moving bed pushes out of or draws into the cells. Only a
// moving surface (F 36 above 0) takes it up: under a fixed surface the flow
// of the first sediment step stopped on that rate as its continuity defect
// (1.04 l/s on a 60 m reach), unless F 85 lets the defect pass.
void refuseBedChangeContinuityUnderFixedSurface() {
  if (!bedChangeColumnLevels() || FSets.FlagTSC < 1 || surfaceMethodOf(FSets.FreeSurfaceOption).freeSurface ||
      continuityErrorIgnored())
    return;
  stopRun(CombinationRefused,
          "Error for F 271 in control: F 271 %d adds the rate of the bed change to the continuity of the flow, "
          "and under the fixed surface of F 36 0 no water level takes it up: the flow would stop on it as a "
          "continuity error at its first sediment step. Give a moving surface (F 36 above 0) with F 271, or "
          "leave F 271 out\n",
          FSets.BedChangeContinuity);
}

// F 36 50 in a transient run moves each column's level by the water the
// column gains in the time step, which the pressure correction's storage
// already holds under its surface. F 271 1 and 2 add their own level change,
// from the pressure correction's differences between columns, to the same
// column changes: the levels then move by water that never came in (the
// flood of 400 m, 100 m3 in, kept 99.21 m3 under F 271 1).
void refuseColumnLevelsUnderKinematicStorage() {
  if (!bedChangeColumnLevels() || surfaceMethodOf(FSets.FreeSurfaceOption).method != SurfaceMethod::UnstructuredPoints ||
      !isTransientStep(FSets.TimeStepGiven) || KSets.SurfaceUpdateFlag != kSurfaceUpdated)
    return;
  stopRun(CombinationRefused,
          "Error for F 271 in control: F 271 %d adds a level change of its own to each column's change, and in a "
          "transient run the kinematic levels of F 36 50 already move each column by the water it gains, which "
          "the pressure correction stores under the surface: the water would be counted twice and the levels "
          "would lose or gain water. Leave F 271 out with F 36 50 in a transient run\n",
          FSets.BedChangeContinuity);
}

// F 69's fourth value 3, 4 and 5 close each column's continuity at its bed
// (3, 4: the fluxes from the top down) or at its top (5: from the bed up).
// Under a fixed surface neither may pass water, and the three-dimensional
// solver then diverged or stalled (a straight channel and a sediment reach);
// under a moving surface the top takes the column's change (4 and 5 kept
// the water of a flood wave). 1 and 2 take W from continuity too, and under
// a fixed surface they stalled as well: the 100 m channel that converges in
// 60 outer iterations with 0 stood at a largest residual of 2.1e-2 (1) and
// 0.24 (2) after 2000, and the sand case's steps left 0.1 % and 13 % of
// their sand unplaced.
void refuseWFromContinuityUnderFixedSurface() {
  const int option = FSets.WContinuityOption;
  if (option < kWFromTopRelaxed || option > kWFromBottom || FSets.Hydrostatic != kFlowFull3D ||
      surfaceMethodOf(FSets.FreeSurfaceOption).freeSurface)
    return;
  if (option < kWFromTop)
    stopRun(CombinationRefused,
            "Error for F 69 in control: its fourth value %d takes W from continuity in place of its momentum "
            "equation, and under the fixed surface of F 36 0 the three-dimensional flow does not converge with it "
            "(a straight channel stalled at a largest residual of %s after 2000 outer iterations, where 0 "
            "converges in 60). Give a moving surface (F 36 above 0) with it, or 0 under a fixed surface\n",
            option, option == kWFromTopRelaxed ? "2.1e-2" : "0.24");
  stopRun(CombinationRefused,
          "Error for F 69 in control: its fourth value %d takes the vertical fluxes of each column from "
          "continuity closed at the %s, which the fixed surface of F 36 0 does not let move: the flow diverges. "
          "Give a moving surface (F 36 above 0) with it, or 0 under a fixed surface\n",
          option, option == kWFromBottom ? "water surface" : "bed");
}

// F 113 above 8, and 0 with F 69's sixth value below 0, name no face-flux
// interpolation unless F 69's sixth value asks for the density-corrected
// one: the fluxes would never be computed from the velocities, only
// corrected by the pressure, and the converged flow would not be fixed by
// its equations. In a straight channel one cell converged to 0.39 m/s with
// the recommended relaxation and to 1.57 m/s with K 3 0.5, and a chain of
// two blocks parted from one block by a tenth of the largest speed.
void refuseFluxSchemeWithoutInterpolation() {
  const bool none = (FSets.FluxSchemeGiven > kFluxHalfWeightsTriangles && !densityCorrectedFluxOn()) ||
                    (FSets.FluxSchemeGiven == kFluxStandard && FSets.DensityCorrectedFlux < kDensityCorrectedFluxOff);
  if (!none) return;
  stopRun(CombinationRefused,
          "Error for F 113 in control: F 113 %d with F 69's sixth value %d names no interpolation of the face "
          "fluxes, which would never be computed from the velocities: the converged flow would depend on the "
          "relaxation and on the split into blocks. Use F 113 0 to 8, or F 69's sixth value above 0 for the "
          "density-corrected fluxes\n",
          FSets.FluxSchemeGiven, FSets.DensityCorrectedFlux);
}

// K 2's second value 0 keeps the water surface where it stands. In a
// transient flow run whose surface method (F 36) should move it, the water
// the groups gain or lose over the steps then has no level to go to: the
// flood case's 100 m3 gained in 20 s vanished, every step unconverged, and
// the run ended as normal. A fixed surface is F 36 0, which says so.
void refuseStillSurfaceInTransientFlow() {
  const bool computesFlow = runsTask('W');
  if (KSets.SurfaceUpdateFlag == kSurfaceUpdated || !isTransient() || !computesFlow || transientSediment() ||
      !surfaceMethodOf(FSets.FreeSurfaceOption).freeSurface)
    return;
  stopRun(CombinationRefused,
          "Error for K 2 in control: its second value 0 keeps the water surface still, and in this transient run "
          "(time step %g s, F 33) the surface method F 36 %d would then store none of the water the discharge "
          "groups gain or lose. Give K 2 0 1 for a moving surface, or F 36 0 for a fixed one\n",
          TimeStep, FSets.FreeSurfaceOption);
}

// The multi-level flow solution (F 152) links the fine cells to its coarse
// levels, and the multigrid levels of the equation solvers (F 168) would
// take those links over: the coarse levels would carry no flow. The flow
// solver refuses the pair too; here it is refused before any computation.
void refuseMultiLevelFlowWithMultigrid() {
  const bool computesFlow = runsTask('W') || runsTask('S');
  if (!computesFlow || FSets.NoMultigridLevels <= 0 ||
      flowSolverOf(FSets.ModularSolverFlag, FSets.FastSolverFlag, FSets.Hydrostatic, FSets.NoFlowLevels) !=
          FlowSolver::MultiLevel)
    return;
  stopRun(CombinationRefused,
          "Error in control file: F 152 %d (the multi-level flow solution) cannot be combined with F 168 %d "
          "(multigrid levels of the equation solvers): both build grid levels on the same level links, and the "
          "coarse flow levels would carry no flow. Use F 168 0 with F 152, or F 152 0\n",
          FSets.NoFlowLevels, FSets.NoMultigridLevels);
}

// F 306 above 0 keeps the bed layers that letter R read from bedres in
// place of the fracres file or the N data sets. A sediment run without
// letter R has no such layers: every column would start with no sediment
// and be stopped against the grid's thickness.
void refuseKeptLayersWithoutRestart() {
  if (!fracresSkipped() || FSets.FlagTSC < 1 || runsTask('R')) return;
  std::string letters(FSets.RunChoice, strnlen(FSets.RunChoice, sizeof FSets.RunChoice));
  letters.erase(0, letters.find_first_not_of(" \t\r\n"));
  letters.erase(letters.find_last_not_of(" \t\r\n") + 1);
  stopRun(CombinationRefused,
          "Error for F 306 in control: F 306 %d keeps the bed layers that letter R reads from bedres, and F 2 "
          "(%s) has no letter R: the sediment run (F 37 %d) would start with no bed layers. Give F 306 0 to "
          "take the layers from the N data sets or a fracres file, or letter R to continue from bedres\n",
          FSets.SkipFracres, letters.c_str(), FSets.FlagTSC);
}

void checkBeforeAllocation() {
  logWrite("TurbulenceModel = %d (F 24)\n", FSets.TurbulenceModel);

  // A non-zero F 206 has set the runtime when it was read.
  if (FSets.NoThreads == 0) {
    omp_set_num_threads(1);
    omp_set_dynamic(0);
  }
  logWrite("Number of threads: %d (F 206)\n", FSets.NoThreads);

  noteFracresFile();

  if (NSets.NoNDataSets == 0 && FSets.FlagTSC >= 1 && GSets.NoSizes >= 2)
    stopRun(CombinationRefused,
            "For sediment computations (F 37) it is necessary to specify N data sets\n"
            "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n");
  // The level equation of F 36 = 7 has face factors for F 278 = 0 to 7 only.
  if (surfaceMethodOf(FSets.FreeSurfaceOption).method == SurfaceMethod::PressureGradient && FSets.FaceFactorVariant > 7)
    stopRun(CombinationRefused,
            "Error in control file: F 278 %d gives no face factor for F 36 7, use F 278 0 to 7\n",
            FSets.FaceFactorVariant);
  const bool computesFlow = runsTask('W');
  if (K1ZeroLine > 0 && KSets.iterGlobalMax < 1 && computesFlow)
    stopRun(-1,
            "Error for K 1 in control: %d outer iterations, the water flow (letter W) is not computed at all\n"
            "Line %d of control; allowed for K 1: at least 1 iteration when F 2 holds the letter W\n",
            KSets.iterGlobalMax, K1ZeroLine);
  // The coupled solver's turbulence terms are those of k-epsilon: omega
  // would be taken for epsilon.
  if (kOmegaModel(FSets.TurbulenceModel) &&
      flowSolverOf(FSets.ModularSolverFlag, FSets.FastSolverFlag, FSets.Hydrostatic, FSets.NoFlowLevels) == FlowSolver::Coupled)
    stopRun(CombinationRefused,
            "Error in control file: the coupled flow solver (F 170 %d) has no k-omega terms, and F 24 %d would "
            "be solved as k-epsilon with omega taken for epsilon. Use F 170 0 with F 24 %d\n",
            FSets.FastSolverFlag, FSets.TurbulenceModel, FSets.TurbulenceModel);
  refuseLowerLayerBlockInFlow();
  refuseFlowSandSlideWithoutLevels();
  refuseGridAlgorithmWithoutCells();
  refuseBedChangeContinuityUnderFixedSurface();
  refuseColumnLevelsUnderKinematicStorage();
  refuseWFromContinuityUnderFixedSurface();
  refuseFluxSchemeWithoutInterpolation();
  refuseStillSurfaceInTransientFlow();
  refuseMultiLevelFlowWithMultigrid();
  refuseKeptLayersWithoutRestart();
  // The bed under a nested window is not kept: its sediment balance parts
  // from the grid's by percents from the first step and its bed points run
  // away, so such a run could end "finished ok" on a corrupted bed.
  if (FSets.NestI1 > 0 && FSets.FlagTSC >= 1)
    stopRun(CombinationRefused,
            "Error in control file: sediment (F 37 %d) cannot be computed under the nested window of F 130 "
            "(i %d..%d, j %d..%d): the window's bed would not keep its sand. Leave out F 130 for a sediment "
            "run, or F 37 for a flow run with the window\n",
            FSets.FlagTSC, FSets.NestI1, FSets.NestI2, FSets.NestJ1, FSets.NestJ2);
  // The depth-averaged layer is built and solved in each block alone: the
  // joins pass none of its water on, so a chain stops at its first
  // iteration with the whole discharge as its continuity defect.
  if (MpiBlock > 0 && NoProcesses > 1 && depthAveragedLayerAppended())
    stopRun(CombinationRefused,
            "Error in control file: F 68 %d (the depth-averaged layer) cannot run in a chain of %d processes "
            "(F 308): the layer is solved in each block alone and its water does not pass the joins. Run the "
            "case in one process, or with F 68 0 in a chain\n",
            FSets.Hydrostatic, NoProcesses);
  // The solution of the two-dimensional block carries no component: heat
  // and tracers kept their start values while the run ended well.
  if (FSets.Hydrostatic == kFlow2DBlock && FSets.NoComponents > 0 && computesFlow)
    stopRun(CombinationRefused,
            "Error in control file: the flow of F 68 3 (the two-dimensional block) carries no water-quality "
            "components, and the %d of F 50 (or F 67) would keep their start values. Use F 68 0 or 1 for a run "
            "with components\n",
            FSets.NoComponents);
  // A chain places the nested window in the part that holds it when each
  // process reads its own grid file (letter U, without letter A's shared
  // one); otherwise every process would build a window of its own in its
  // own column numbers.
  if (MpiBlock > 0 && NoProcesses > 1 && FSets.NestI1 > 0 && (!runsTask('U') || runsTask('A')))
    stopRun(CombinationRefused,
            "Error in control file: the nested window of F 130 (i %d..%d, j %d..%d) in a chain of %d processes "
            "(F 308) needs letter U on F 2 and no letter A: each process reads its own grid file, and the one "
            "whose columns hold the window builds it\n",
            FSets.NestI1, FSets.NestI2, FSets.NestJ1, FSets.NestJ2, NoProcesses);
  // Letter L solves the layer of F 311 over each block's own columns alone:
  // the blocks part at the column they share, which only showed after the
  // last step.
  if (MpiBlock > 0 && NoProcesses > 1 && (runsTask('L') || FSets.Layer2DFlag == kLayer2DBuilt))
    stopRun(CombinationRefused,
            "Error in control file: the depth-averaged layer of F 311 %d and letter L cannot run in a chain of %d "
            "processes (F 308): the layer is built and solved in each block alone and the blocks would part at "
            "the column they share. Run the case in one process\n",
            FSets.Layer2DFlag, NoProcesses);
  if (FSets.SinkCellFix == 1 && FSets.NoThreads >= 1)
    stopRun(CombinationRefused,
            "The combination F 206 > 0 and F 7 E will give inconsistent results in the\n"
            "pressure-correction function\n\n");
}

bool inflowVariableShared(int k, int noComponents, int noSizes, bool sediment) {
  return sediment && k >= 1 && k < noComponents && k <= noSizes;
}

namespace {

// An M data set whose variable is a component and a size at once lets the
// component's concentration in as sand, or the sand's as the component's:
// the run goes on, and the log and the standard error say which.
void warnSharedInflowVariables() {
  for (int g = 1; g < MaxDischargeGroups; ++g)
    for (int k = 1; k < MaxInflowVariables; ++k) {
      const GroupInflowConcRecord& r = MSets.GroupInflowConc[g];
      if (r.column[k] < 0 || !inflowVariableShared(k, FSets.NoComponents, GSets.NoSizes, FSets.FlagTSC >= 1)) continue;
      char text[500];
      std::snprintf(text, sizeof text,
                    "Warning: M %d %d %g gives the inflow of both water-quality component %d and sediment size %d "
                    "(the components count from 0, the sizes from 1): both enter at %g. To let a component in "
                    "at a value of its own, give it a number above G 1's %d sizes (F 50)\n",
                    g, k, r.value[k], k, k, r.value[k], GSets.NoSizes);
      logWrite("%s", text);
      std::fputs(text, stderr);
    }
}

}  // namespace

void checkAfterAllocation() {
  warnSharedInflowVariables();
  if (FSets.FlagTSC >= 1 && FSets.GridAlgorithm == 0)
    stopRun(-1,
            "Error in control file: When the F 37 data set is used, the F 64 data set must also be given\n"
            "Often F 64 11 is used in combination with F 37\n");
  if (FSets.BedChangeMethod >= 1 && (FSets.ErosionFactorOption >= 1 || FSets.SeepageFailureFlag >= 1 || FSets.BedSmoothOption >= 1))
    stopRun(-1,
            "Error in control file: Remove the F 255 data set when using one of the F 144, F 205 or F 266 "
            "data sets\n");
  if (std::fabs(FSets.ArtViscosity) > 1e-20) logWrite("Warning: using artificial viscosity of %e\n", FSets.ArtViscosity);
  if (FSets.F23Real1 > 1e-10) logWrite("Using accellertated deposition routine\n");

  // Distribution 0 gives the initial bed fractions: they must sum to 1.
  double sum = 0;
  for (int g = 1; g <= GSets.NoSizes; ++g) sum += NSets.GrainDistrib[0][g];
  if (std::fabs(sum - 1) > 1e-4) {
    std::string fractions;
    char one[64];
    for (int g = 1; g <= GSets.NoSizes; ++g) {
      std::snprintf(one, sizeof one, "%s N 0 %d %g", g > 1 ? "," : "", g, NSets.GrainDistrib[0][g]);
      fractions += one;
    }
    if (GSets.NoSizes < 1) fractions = " none (G 1's fourth value, or F 79's second, gives no sediment size)";
    stopRun(-4,
            "Error, N - data sets : Sum of fractions = %e\n"
            "Number of N data sets read: %d\n"
            "The bed fractions (N 0 size fraction, one per sediment size of G 1) must sum to 1 (within 1e-4); "
            "in force:%s\n\n",
            sum, NSets.NoNDataSets, fractions.c_str());
  }
}

}  // namespace quelm::control

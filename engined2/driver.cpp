#include "engined2/driver.h"

#include <dirent.h>
#include <mpi.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bed/bed.h"
#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/output_file.h"
#include "common/stop.h"
#include "control/control.h"
#include "engined2/chain_agreement.h"
#include "export/export.h"
#include "flow/flow.h"
#include "flow/watchers/grid_shape.h"
#include "flow/variants/variants.h"
#include "grid/generator/generator.h"
#include "grid/grid.h"
#include "io/io.h"
#include "io/restart.h"
#include "model/arrays.h"
#include "model/flow_state.h"
#include "model/model.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/run_values.h"
#include "model/state.h"
#include "quality/quality.h"
#include "results/result_dispatch.h"
#include "sediment/sediment.h"

namespace quelm {

DriverTasks defaultDriverTasks() {
  return DriverTasks{
      .readUnstructure = ReadUnstructure,
      .readTimei = readTimei,
      .readres = readres,
      .readFracres = readFracres,
      .writeCompres = writeCompres,
      .writeCon2res = writeCon2res,
      .writeUnstruc = writeUnstruc,
      .writeResults = writeResults,
      .interpolateBedFromGeodata = interpolateBedFromGeodata,
      .unstructure = generateGridForTaskLetter,
      .watersolve = watersolve,
      .watersolveFast = watersolve_fast,
      .setResidualNorms = setResidualNorms,
      .watersolveModular = watersolveModular,
      .solveFlowMultiLevel = solveFlowMultiLevel,
      .solveFlowHydrostatic = solveFlowHydrostatic,
      .solveFlow2DBlock = solveFlow2DBlock,
      .solveFlowGroundwaterBlock = solveFlowGroundwaterBlock,
      .computeGroundwater = computeGroundwater,
      .solveShallowWater = solveShallowWater,
      .computeForces = computeForces,
      .computeSandSlide = computeSandSlide,
      .morphologyTsc = morphology_tsc,
      .concRijn = concRijn,
      .solveComponents = solveComponents,
      .computeBedRoughness = computeBedRoughness,
      .writeKoosurfMpi = writeKoosurfMpi,
  };
}

namespace {

// The cells of the grid that letter U read or letter H wrote last, and of the
// last result letter M wrote: a result of another count is read back only
// with its own grid.
int GridFileCells = 0;
int ResultCells = 0;

// The grid file of this process, as letters U and H name it.
std::string gridFileName() {
  return MpiBlock > 0 ? "unstruc.mpi" + std::to_string(MpiBlock) : std::string("unstruc");
}

// The start of the run, for the elapsed time logged at its end.
std::chrono::steady_clock::time_point RunStart;

void logElapsedTime() {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - RunStart;
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  const char* spin = std::getenv("GOMP_SPINCOUNT");
  logWrite("Elapsed wall time: %.2f s (OpenMP wait policy: %s%s%s)\n", elapsed.count(), policy ? policy : "not set",
           spin ? ", spin count " : "", spin ? spin : "");
  const char* polls = std::getenv("MPIR_CVAR_POLLS_BEFORE_YIELD");
  logWrite("MPI waiting: MPIR_CVAR_POLLS_BEFORE_YIELD=%s (MPICH's polls before a waiting process gives its core "
           "up)\n",
           polls ? polls : "not set");
}

void setStatus(const char* text) {
  std::snprintf(StatusText, sizeof StatusText, "%s", text);
  updateStatus();
}

// Letter U gives its reason in the status text alone; the log and the
// standard error must say it too.
void logGridReadError(int result) {
  const char* text = StatusText;
  while (*text == ' ') ++text;
  int length = static_cast<int>(std::strlen(text));
  while (length > 0 && text[length - 1] == ' ') --length;
  logWriteContinued("%.*s (grid reader result %d): the run ends\n", length, text, result);
}

// The time series is read before the tasks that step in time. An error of
// its reader has been logged; the process ends with that code negated so
// that it cannot look like a normal end.
bool readTimeSeriesIfTransient() {
  if (!isTransient()) return true;
  int result = Tasks.readTimei();
  if (result > 0) stopRun(-result);
  // Refused as soon as both are known, before a step is computed or a
  // result is written: the series' inflow would be taken and the M data
  // sets' left, or the other way round.
  if (transientSediment() && TimeiPresent >= 1 && MSets.NoGroupInflowConc >= 1)
    stopRun(-6,
            "Error: Sediment inflow can not be specified in both the timei file and\n"
            "on the M data sets in the control file\n\n");
  return true;
}

// F 68 = 1 or 3. Their errors set ErrorFlag and let the computation go on;
// the run must then not end with the normal status.
void runDepthAveragedFlow(FlowSolution solution) {
  ErrorFlag = 0;
  if (solution == FlowSolution::Hydrostatic)
    Tasks.solveFlowHydrostatic();
  else
    Tasks.solveFlow2DBlock();
  if (ErrorFlag == 1)
    stopRun(-1, "The flow computation of F 68 = %d stopped on an error: the run ends\n%s", FSets.Hydrostatic,
            FlowStopReason.c_str());
}

// F 68 = 2, and 4 (which only the sediment loop uses), give letter W no
// flow solver.
void logComputesNothing() {
  static bool logged = false;
  if (logged) return;
  logged = true;
  logWrite("F 68 = %d: letter W computes no water flow\n", FSets.Hydrostatic);
}

// The blocked boxes of G 13, where the generator builds no cells, for a
// refusal that a box may have caused; empty without boxes.
std::string blockedBoxesNote(const char* consequence) {
  if (GSets.NoG13 < 1) return {};
  const G13Rec& b = GSets.G13Box[1];
  char text[400];
  std::snprintf(text, sizeof text,
                "G 13 blocks %d box%s of columns (box 1: i = %d to %d, j = %d to %d), where no cells are built: %s\n",
                GSets.NoG13, GSets.NoG13 > 1 ? "es" : "", b.i1, b.i2, b.j1, b.j2, consequence);
  return text;
}

// A grid without cells (water below the bed everywhere, a bed file that
// does not fit, a grid algorithm that built nothing) has nothing to compute:
// a solver would report it converged at once.
void requireCells(const char* task) {
  if (NoCells < 1)
    stopRun(-1,
            "Error: the grid has no cells (see the grid generation above): %s cannot be computed\n"
            "A column shallower than the dry depth has no cells: in force F 94 %g m (dry) and %g m (one cell), "
            "F 86 %g m, with the grid algorithm F 64 %d\n%s",
            task, DryDepth, OneCellDepth, FSets.MinWaterDepth, FSets.GridAlgorithm,
            blockedBoxesNote("a box over every column of the block leaves it none").c_str());
}

// A discharge given to a group without faces has nowhere to enter or leave:
// the flow would start without its inflow and outflow and diverge. In a
// chain a group's faces lie in some of the blocks only, so the check is
// made in a single process.
void requireGroupFaces() {
  if (NoProcesses > 1) return;
  std::string withFaces;
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (DischargeGroups[g].surfaceCount > 0) withFaces += (withFaces.empty() ? "" : ", ") + std::to_string(g);
  // Blocked columns (G 13) build no cells, so a box over a group's section
  // takes the group's faces: the refusal names the boxes.
  const std::string boxes = blockedBoxesNote("a box over a group's section leaves the group no faces");
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    if (!(FSets.GroupDischargeInput[g] > 0) || DischargeGroups[g].surfaceCount > 0) continue;
    stopRun(-1,
            "Error for F 237 in control: discharge group %d is given %g m3/s but has no faces in the grid,\n"
            "so the water can neither enter nor leave there. Give the groups their faces (F 314 from the\n"
            "grid lines, or the group lists of the grid file); allowed for F 237: the groups with faces (%s)\n%s",
            g, FSets.GroupDischargeInput[g], withFaces.empty() ? "none" : withFaces.c_str(), boxes.c_str());
  }
}

// The water the inflow groups bring less what the outflow groups take, in
// the units of `q` (q[g] for group g), over the groups with faces; in a
// chain a block holds only some of the groups, so none is summed there.
double groupsApart(const double* q) {
  double apart = 0;
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    if (DischargeGroups[g].surfaceCount <= 0 || !(q[g] > 0)) continue;
    apart += DischargeGroups[g].groupKind == 1 ? q[g] : -q[g];
  }
  return apart;
}

// Under a fixed surface (F 36 0) the flow stops at its first outer
// iteration on a mass defect whenever the discharges given to its groups
// differ: refused before computing, where the stop is certain. That is the
// case without a time series when F 237's discharges differ, and with one
// when every entry of the series is apart in the same sense (between two
// entries apart in opposite senses the discharges may meet). Not checked
// where something else lets the water out: a moving surface, F 85, an
// outflow rule (F 287), outflow groups that follow the flow, a chain.
void refuseDischargesApartUnderFixedSurface() {
  if (SurfaceMethodChoice.freeSurface || continuityErrorIgnored() || outflowRuleOn() || NoProcesses > 1) return;
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (DischargeGroups[g].surfaceCount > 0 && !dischargeImposed(DischargeGroups[g])) return;
  const long entries = TimeiPresent == 0 || TimeiDischarge.cols() < static_cast<std::size_t>(MaxDischargeGroups)
                           ? 0
                           : std::min<long>({NoTimeiSteps, static_cast<long>(TimeiDischarge.rows()),
                                             static_cast<long>(TimeiTime.size())});
  double given[MaxDischargeGroups] = {};
  // The discharges the flow starts from without a series, F 237's or the
  // grid file's group lists' (m3/s).
  for (int g = 1; g < MaxDischargeGroups; ++g) given[g] = DischargeGroups[g].discharge / kWaterDensity;
  const double* first = entries > 0 ? &TimeiDischarge[0][0] : given;
  const double apart = groupsApart(first);
  double in = 0;
  for (int g = 1; g < MaxDischargeGroups; ++g)
    if (DischargeGroups[g].surfaceCount > 0 && DischargeGroups[g].groupKind == 1 && first[g] > 0) in += first[g];
  if (!(std::fabs(apart) > 1e-6 * std::max(in, 1e-12))) return;
  for (long n = 1; n < entries; ++n) {
    const double other = groupsApart(&TimeiDischarge[n][0]);
    if (!(other * apart > 0)) return;
  }
  const char* source = entries > 0 ? "every entry of the timei series" : "F 237";
  stopRun(-1,
          "Error for F 36 in control: F 36 %d keeps the water surface fixed, and %s gives the inflow groups "
          "%g m3/s %s than the outflow groups (%s: %g m3/s in, %g m3/s out): that water has nowhere to go, and "
          "the flow would stop on its mass defect at its first outer iteration. Give the groups equal discharges "
          "(F 237%s) or let the surface move (F 36)\n",
          SurfaceMethodChoice.code, source, std::fabs(apart), apart > 0 ? "more" : "less",
          entries > 0 ? "its first entry" : "as given", in, in - apart, entries > 0 ? ", timei" : "");
}

void runWaterFlow() {
  requireCells("the water flow");
  requireGroupFaces();
  refuseTurbulenceModelForGrid();
  readTimeSeriesIfTransient();
  refuseDischargesApartUnderFixedSurface();
  if (transientSediment())
    stopRun(-5,
            "Error in control file. The F 37 data set should not be used\n"
            "when computing only water flow (F 2 W)\n\n");
  WaterFlowFlag = 1;
  if (FSets.FlagTSC < kSedimentSteady)
    stopRun(-7, "Error in control file: Remove the F 37 data set when computing the water flow only\n");
  if (NoBlockGroupEntries > 0) selectBlockGroup(1);

  beginFlowReport();
  if (!isTransient()) logGridShape();
  logSchemeAdvice();
  const FlowSolution solution = flowSolverRow(FlowSolverChoice).letterW;
  switch (solution) {
    case FlowSolution::Modular: Tasks.watersolveModular(); break;
    case FlowSolution::Coupled: Tasks.watersolveFast(); break;
    case FlowSolution::Segregated: Tasks.watersolve(); break;
    case FlowSolution::MultiLevel: Tasks.solveFlowMultiLevel(); break;
    case FlowSolution::Hydrostatic:
    case FlowSolution::DepthAveragedBlock: runDepthAveragedFlow(solution); break;
    case FlowSolution::GroupAreas:
    case FlowSolution::None:
      logComputesNothing();
      WaterFlowFlag = 0;
      return;
  }
  WaterFlowFlag = 0;
  endFlowReport();
}

// Set when this process created the missing control file: the run uses
// every default, and the log says so once it exists.
bool ControlCreated = false;

// Files of the working directory whose names look like a control file kept
// under another name ("control.txt", "Control"), for the note on a control
// file that was not found. The control.new that runs write is not one.
std::string controlLookalikes() {
  std::string names;
  DIR* dir = opendir(".");
  if (!dir) return names;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < 7 || strncasecmp(name.c_str(), "control", 7) != 0) continue;
    if (name == "control" || name == "control.new") continue;
    if (++count > 3) break;
    names += (names.empty() ? "" : ", ") + ("'" + name + "'");
  }
  closedir(dir);
  return names;
}

std::string controlCreatedText() {
  std::string text =
      "No file 'control' in the working directory: one was created holding \"no values given\", so the run uses "
      "every default";
  const std::string others = controlLookalikes();
  if (!others.empty()) text += " (rename " + others + " to 'control' to use it)";
  return text;
}

// F 2 that holds no task letter (or no F 2 at all) runs nothing, and the
// run would end as a normal one: the log and the standard output say so.
bool anyTaskLetter() { return taskLettersInclude(TaskLetters); }

void reportNothingComputed() {
  const char* text =
      "No task letters in F 2: nothing was computed (F 2 UWM, for example, reads the grid, computes the water flow "
      "and writes the results)";
  logWrite("%s\n", text);
  std::printf("%s: process %d of %d: %s\n", ProcessorName, MpiRank + 1, NoProcesses, text);
  std::fflush(stdout);
}

// Set when a letter computed nothing for want of its input (the cause has
// been logged): the run goes on but must not end with the normal status.
bool LetterNotComputed = false;

// Set once letter Y has generated a grid in this run.
bool GridGenerated = false;

// The last letter of this run that computed a field (0 before any): the
// title of the viewer files of letter M says what they hold.
char LastComputingLetter = 0;

// Block mode without letter A: each process of the chain reads its own grid
// file and exchanges grid data with its neighbours while loading it.
bool readsOwnChainGridFile() { return MpiBlock >= 1 && KoosurfFlag != 1 && NoProcesses > 1; }

void endIfLetterNotComputed() {
  if (LetterNotComputed) stopRun(RefusedStatus, "The run ends with an error status: a task letter computed nothing\n");
}

// Whether a block of the grid is the lower-layer block that the sand slide
// of letter N works on.
bool hasLowerLayerBlock() {
  for (int b = 1; b <= NoBlocks; ++b)
    if (Blocks[b].lowerLayerFlag == 1) return true;
  return false;
}

// The largest speed of the cells (over the chain), 0 for water at rest.
double largestStartSpeed() {
  double largest = 0;
  for (int c = 1; c <= NoCells; ++c)
    largest = std::max({largest, std::fabs(U[c]), std::fabs(V[c]), std::fabs(W[c])});
  if (NoProcesses > 1) MPI_Allreduce(MPI_IN_PLACE, &largest, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return largest;
}

// F 68 2 (the group areas only) and the values the sediment loop knows no
// solution for (5 to 10) solve no flow in the sediment loop: the sand moves
// on the flow the run starts with. Water at rest there (no flow read by
// letter R) while groups are given discharges carries none of their water,
// so the sand books part from the field: on a 60 m channel 238.5 kg booked
// in and 70.5 kg found under F 68 2, none booked in and the same 70.5 kg
// found under F 68 9.
void refuseSandOnStillWater() {
  const FlowSolution first = flowSolverRow(FlowSolverChoice).sedimentStep[0];
  if (first != FlowSolution::GroupAreas && first != FlowSolution::None) return;
  bool given = TimeiPresent != 0;
  for (int g = 1; g < MaxDischargeGroups; ++g) given = given || FSets.GroupDischargeInput[g] > 0;
  if (!given || largestStartSpeed() > 0) return;
  stopRun(-1,
          "Error for F 68 in control: F 68 %d solves no flow in the sediment loop, and the water stands still (no "
          "flow was read by letter R), while the discharge groups are given water: the sand they bring would be "
          "booked in and carried nowhere. Read a flow first (letter R) or let the loop compute it (F 68 0)\n",
          FSets.Hydrostatic);
}

// Runs the task of one letter. Returns false when the run has to end (the
// cause has been logged).
bool runTask(char letter, int repetition) {
  switch (letter) {
    case 'A':
      Tasks.writeKoosurfMpi();
      break;
    case 'C':
      readTimeSeriesIfTransient();
      Tasks.solveComponents();
      break;
    case 'D':
      Tasks.solveFlowGroundwaterBlock();
      break;
    case 'E':
    case 'F': {
      // A restart file asked for and not written ends the run: the writer
      // has logged why.
      WritingFlag = 1;
      const int result = letter == 'E' ? Tasks.writeCompres() : Tasks.writeCon2res();
      WritingFlag = 0;
      if (result > 0) stopRun(-3);
      if (letter == 'E' && result < 0)
        logWrite("Letter E: the run has no components (F 50 = 0): no 'compres' file is written\n");
      break;
    }
    case 'G':
      // Without F 262 there is no groundwater to compute: the letter would
      // end the run as if it had computed.
      if (FSets.GroundwaterOption == kGroundwaterOff)
        stopRun(-1, "Error: letter G computes the groundwater, but the control file has no F 262 (groundwater) "
                    "data set: nothing to compute\n");
      if (FSets.GroundwaterOption != kGroundwaterComputed)
        stopRun(-1, "Error: letter G computes the groundwater only with F 262 = 1; F 262 = %d computes nothing\n",
                FSets.GroundwaterOption);
      Tasks.computeGroundwater();
      logGroundwaterLevels();
      break;
    case 'H': {
      // The writer has logged why a grid file was not written (the previous
      // one is kept); the run must not end as if it had been.
      WritingFlag = 1;
      UnstrucWriteFailed = false;
      Tasks.writeUnstruc();
      WritingFlag = 0;
      if (UnstrucWriteFailed) stopRun(-3);
      GridFileCells = NoCells3D;
      break;
    }
    case 'I':
      Tasks.concRijn();
      if (transientSediment() && conc_old.allocated() && conc.allocated()) {
        for (int g = 1; g <= GSets.NoSizes; ++g)
          for (int c = 1; c <= NoCells; ++c) conc_old[g][c] = conc[g][c];
      }
      break;
    case 'K':
      Tasks.computeBedRoughness();
      break;
    case 'L': {
      // A failed step ends the run now; a missing F 311 or 2D block lets the
      // later letters run, and the run then ends with the error status.
      const int result = Tasks.solveShallowWater();
      if (result < 0) return false;
      if (result > 0) LetterNotComputed = true;
      break;
    }
    case 'M':
      if (LastComputingLetter == 0) {
        // The start values are what the files hold before anything is computed.
        if (NoCells > 0) layComponentStartValues();
        std::snprintf(WrittenFromText, sizeof WrittenFromText, "Written from initial");
      } else
        std::snprintf(WrittenFromText, sizeof WrittenFromText, "Written by letter M after letter %c",
                      LastComputingLetter);
      WritingFlag = 1;
      Tasks.writeResults();
      WritingFlag = 0;
      ResultCells = NoCells3D;
      break;
    case 'N':
      if (FSets.SlopeStabilityMethod == kElasticStresses) {
        Tasks.setResidualNorms();
        Tasks.computeForces();
      } else if (FSets.SlopeStabilityMethod == kSandSlideTask) {
        // Without the block the slide has no soil to search: say so, where
        // it returned as if it had found the slope stable.
        if (!hasLowerLayerBlock())
          logWrite("Letter N: the sand slide (F 248 2) works on the lower-layer block, and no block of the grid "
                   "is one: the grid generator builds it beside block 1 with F 236 above 1 or F 262 above 0 (a "
                   "grid file read back does not mark its block as one); nothing is computed\n");
        Tasks.setResidualNorms();
        Tasks.computeSandSlide();
      } else {
        logWrite("Letter N: F 248 = %d selects neither the stresses (1) nor the sand slide (2): nothing is computed\n",
                 FSets.SlopeStabilityMethod);
      }
      break;
    case 'O':
      ReadingFlag = 1;
      Tasks.readFracres();
      ReadingFlag = 0;
      break;
    case 'R':
      ReadingFlag = 1;
      Tasks.readres();
      ReadingFlag = 0;
      break;
    case 'S':
      requireCells("the sediment transport");
      readTimeSeriesIfTransient();
      refuseSandOnStillWater();
      SedimentFlag = 1;
      Tasks.morphologyTsc();
      SedimentFlag = 0;
      break;
    case 'U': {
      if (repetition != 1) break;
      ReadingFlag = 1;
      int result = Tasks.readUnstructure();
      // The reader has logged the name of the grid file it could not open.
      // Without that file the process has no grid, unless a letter before U
      // generated one; and a process of a chain that reads its own file must
      // not go on without it, as its neighbours wait for its grid data.
      if (result == 1 && (!GridGenerated || readsOwnChainGridFile())) stopRun(-3);
      if (result < 0) {
        if (result == -58)
          setStatus(" Error in x or y values in koomin file       ");
        else if (result == -54)
          setStatus(" Error on 2nd integer, G 1 data set ");
        else if (result == -55)
          setStatus(" Error on 1st integer, G 1 data set ");
        else
          setStatus(" Error reading unstruc file  ");
        logGridReadError(result);
        return false;
      }
      ReadingFlag = 0;
      GridFileCells = NoCells3D;
      if (FSets.FoamCaseGiven) writeOpenFoamCase();
      break;
    }
    case 'V':
      Tasks.interpolateBedFromGeodata();
      break;
    case 'W':
      runWaterFlow();
      break;
    case 'X':
      endIfLetterNotComputed();
      logElapsedTime();
      endProcess(0);
    case 'Y': {
      // A grid the generator could not finish must not go on into the
      // letters after Y.
      const int result = Tasks.unstructure();
      if (result < 0) {
        const std::string why = generatorFailure();
        stopRun(result == -1 ? -3 : -1, "Error: the grid generator could not build the grid of letter Y (result %d)%s%s\n",
                result, why.empty() ? "" : ": ", why.c_str());
      }
      GridGenerated = true;
      if (FSets.FoamCaseGiven) writeOpenFoamCase();
      break;
    }
    default:
      break;
  }
  return true;
}

// Several processes without block mode (F 308) all read unstruc and write
// the same result, restart and side files at once. A chain is refused
// before anything is read when its letters do anything; the usual cause, a
// chain's own grid files unstruc.mpiN beside it, is named.
void refuseChainWithoutBlockMode() {
  if (NoProcesses <= 1 || MpiBlock != 0) return;
  bool tasks = false;
  for (int p = 0; p < TaskPositions; ++p) tasks = tasks || (FSets.RunChoice[p] >= 'A' && FSets.RunChoice[p] <= 'Z');
  if (!tasks) return;
  std::string chainFiles;
  for (int b = 1; b <= NoProcesses; ++b) {
    const std::string name = "unstruc.mpi" + std::to_string(b);
    struct stat st;
    if (stat(name.c_str(), &st) == 0) chainFiles += (chainFiles.empty() ? "" : ", ") + name;
  }
  // Every process reads the same control file and stops here alike.
  stopMadeByEveryProcess();
  stopRun(-1,
          "Error: %d processes run without F 308 (block mode): every process would read unstruc and write the same "
          "files at once.%s%s%s\nGive F 308 1 to run a chain of blocks (each process reads unstruc.mpiN and writes "
          "files of its own), or run one process\n",
          NoProcesses, chainFiles.empty() ? "" : " The grid files of a chain are present (", chainFiles.c_str(),
          chainFiles.empty() ? "" : "): they are read only with F 308.");
}

}  // namespace

bool runTaskLetters() {
  LetterNotComputed = false;
  GridGenerated = false;
  LastComputingLetter = 0;
  for (int r = 1; r <= FSets.NoRunRepetitions; ++r)
    for (int p = 0; p < TaskPositions; ++p) {
      if (!runTask(FSets.RunChoice[p], r)) return false;
      if (std::strchr("CDLRSW", FSets.RunChoice[p]) != nullptr && FSets.RunChoice[p] != '\0') LastComputingLetter = FSets.RunChoice[p];
      // A diverged or mass-losing flow solution has written its report and
      // finished MPI: no later task may exchange messages, and the run must
      // not end with the normal status. The reason follows the last line, on
      // the standard error too.
      if (mpiFinished())
        stopRun(-1, "The run ends after the error report of the flow solution\n%s", FlowStopReason.c_str());
    }
  return true;
}

void runDriver() {
  RunStart = std::chrono::steady_clock::now();
  kread();
  if (ControlCreated) logWrite("%s\n", controlCreatedText().c_str());
  checkChainAgreement();
  refuseChainWithoutBlockMode();
  refuseKeptResultNames();
  // The OpenFOAM case is written at letters U and Y (F 298).
  if (FSets.FoamCaseGiven && taskLettersInclude("UY")) refuseKeptOpenFoamCaseFiles();
  if (allocateUnstructuredArrays() < -0.01) {
    setStatus(" Error in array allocation       ");
    stopRun(-3,
            "Error in allocation of arrays. The array size is probably\n"
            "larger than what is available of memory on your computer\n\n");
  }
  startResidualFile();
  KoosurfFlag = 0;
  for (int p = 0; p < TaskPositions; ++p)
    if (FSets.RunChoice[p] == 'A') KoosurfFlag = 1;

  // A grid-file error has been logged; it must not end with the normal
  // status.
  if (!runTaskLetters()) stopRun(-1);

  setStatus(" Initial run finished       ");
  endIfLetterNotComputed();
  if (!anyTaskLetter()) reportNothingComputed();
  const std::string gridNote = resultGridNote(ResultCells, GridFileCells, gridFileName().c_str());
  if (!gridNote.empty()) logWrite("%s", gridNote.c_str());
  logElapsedTime();
  finishMpi();
}

void prepareProcess() {
  std::memset(UpstreamCoef, 0, sizeof UpstreamCoef);
  std::memset(UpstreamFlux, 0, sizeof UpstreamFlux);
  std::memset(DownstreamFlux, 0, sizeof DownstreamFlux);
  std::memset(UpstreamValues, 0, sizeof UpstreamValues);
  ReadingFlag = WritingFlag = WaterFlowFlag = SedimentFlag = RemetricFlag = 0;
  ComponentsRestarted = ComponentStartLaid = false;
  resetArrayPointers();
  // The folder is this run's before anything is written in it: a second run
  // ends here without a file, a missing control included.
  claimFolder();
  // A control file that exists is left to the control reader, which
  // refuses one it cannot read (a FIFO, a directory, a file without read
  // permission) after creating the log, so that the log says why.
  struct stat st;
  if (lstat("control", &st) == 0) return;
  FILE* f = openOutputFile("control", OutputStart::Anew);
  if (!f) {
    // Nothing can be read or written in this directory: the log cannot be
    // created either, so the reason goes to the standard error.
    std::fprintf(stderr, "cannot create file 'control' in the working directory: %s\n", std::strerror(errno));
    endProcess(-4);
  }
  std::fputs("no values given\n", f);
  if (!closeOutputFile(f)) {
    std::fprintf(stderr, "cannot write file 'control' in the working directory: %s\n", std::strerror(errno));
    endProcess(-4);
  }
  ControlCreated = true;
  std::printf("%s\n", controlCreatedText().c_str());
  std::fflush(stdout);
}

}  // namespace quelm

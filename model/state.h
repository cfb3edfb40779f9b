// Process-wide run state: run flags,
// the computed range and the run-state variables that the control reader's
// defaults block starts.
#pragma once

#include <vector>

#include "common/constants.h"
#include "common/process.h"
#include "model/control_values.h"
#include "model/records.h"

namespace quelm {

// Run flags set by the driver around its tasks.
inline int ReadingFlag = 0;
inline int WritingFlag = 0;
inline int WaterFlowFlag = 0;
inline int SedimentFlag = 0;
inline int KoosurfFlag = 0;
inline int RemetricFlag = 0;

// Interface exchange tables between neighbouring processes, by position
// along the interface line: as long as the interface lists below.
inline constexpr int MaxInterfaceCells = 5000;
inline constexpr int InterfaceTableSize = MaxInterfaceCells;
inline double UpstreamCoef[InterfaceTableSize] = {0};
inline double DownstreamCoef[InterfaceTableSize] = {0};
inline double UpstreamFlux[InterfaceTableSize] = {0};
inline double DownstreamFlux[InterfaceTableSize] = {0};
// Values per equation number 1..6 received from the previous and the next process.
inline double UpstreamValues[7][InterfaceTableSize] = {{0}};
inline double DownstreamValues[7][InterfaceTableSize] = {{0}};
// Beyond each join of a chain: the half-width along i (Cidist) of the
// neighbour's cell one line inside its interface line, entry by entry of
// the lists below, and each cell's entry in UpstreamCells and
// DownstreamCells (-1: none; empty outside a chain). Set with the lists.
inline double UpstreamNeighbourIdist[InterfaceTableSize] = {0};
inline double DownstreamNeighbourIdist[InterfaceTableSize] = {0};
inline std::vector<int> UpstreamEntry, DownstreamEntry;

// The computed range of cells, surfaces and bed cells.
inline int FirstCell = 0, LastCell = 0;
inline int FirstSurface = 0, LastSurface = 0;
inline int FirstBedCell = 0, LastBedCell = 0;

// The equation being assembled and solved: 1 U, 2 V, 3 W, 4 pressure
// correction, 5 k, 6 epsilon, 6+g sediment size g, 8+c component c.
inline int Equation = 0;

// Working under-relaxation factors of the flow solver, taken from K 3 within
// their bands: velocities (1/InvRelaxVel), pressure update, k, epsilon.
inline double RelaxVel = 1.0, RelaxPres = 1.0, RelaxK = 1.0, RelaxEps = 1.0;

// Scale by which the residual sum of each equation is divided, numbered as
// Equation: 1..3 momentum flux, 4 mass flux (kg/s), 5 and 6 mass flux times
// the inflow k and epsilon.
inline double ResidualNorm[EquationTableSize] = {0};

// Iteration count of the surface-pressure sampling (F 143).
inline int PresSampleIter = 0;

// Inverse of the working under-relaxation factor of the velocity equations,
// kept by the flow solver; it scales the pressure term of the surface fluxes.
inline double InvRelaxVel = 1.0;

// Von Karman constant of the wall laws, which set it from kKappa.
inline double Kappa = kKappa;

// Ends of the column-aligned partitions of the point solvers: entry 0 is the
// cell before the range, entry w the last cell of partition w.
inline constexpr int MaxPartitions = 1024;
inline int PartitionEnd[MaxPartitions + 1] = {0};

// Run-state variables started by the control reader's defaults block.
inline int FlowFieldReady = 0;
inline int ErrorFlag = 0;
inline int NoTimeiSteps = 0;
inline int NoTimeoRecords = 0;
inline int NoInspaceTimes = 0;
inline int NoNestBoundSurf = 0;
inline int UnstrucVersion = 0;  // version 0..4 of the unstruc file last read
inline int TimeiTimeStepFlag = 0;
inline int TimeiPresent = 0;
inline int iPres2 = 0, jPres2 = 0;
inline int VegdataRead = 0;
inline double MaxDepth = 0;
inline int FlowLevel = 0;
// True while a flow solution that computes under the grid's water surface
// and never moves it (the depth-averaged layer solutions of F 68) runs: the
// surface's storage and an open top would have no level to go to, and the
// water they let in or out would be made or lost.
inline bool SurfaceHeldBySolution = false;
inline int NoBedCells = 0;
inline int FluxesComputed = 0;
inline int FracresRead = 0;
// True once letter O has read the component concentrations (compres): the
// start profiles (G 40, G 41, F 69) then no longer replace them.
inline bool ComponentsRestarted = false;
// True once the start profiles were laid over the components: every later
// flow solution of the run (each step of the sediment loop, the refresh after
// a grid move) continues from the computed concentrations.
inline bool ComponentStartLaid = false;
// 1 once the bed layers were read from a bedres file (letter R).
inline int BedresLayersRead = 0;
inline int GridChangeFlag = 0;
// The whole chain's column index of this process's column i is i plus this
// shift (0 outside a chain of blocks); the G 13 boxes, given in the whole
// grid's columns, are held in this process's own from the grid's reading on.
inline int BoxColumnShift = 0;
// In a chain of blocks: the nested window of F 130 lies in another
// process's part, and this process builds none (set when the grid file is
// read).
inline bool NestWindowElsewhere = false;
inline int NoSurfaceUpdateFailures = 0;
// Count of the surface updates that found a reference cell in this run.
inline int NoSurfaceUpdates = 0;
// The largest change of a water level (m) that the latest surface update
// made; each flow computation starts it at kNoSurfaceUpdateYet
// (flow/drivers/steady_surface_schedule.h), so that a steady run waits for one update.
inline double LastSurfaceChange = 0;
// The surface corner (grid point i, j) where the latest update made that
// change (0, 0 when no level changed).
inline int LastSurfaceChangeI = 0, LastSurfaceChangeJ = 0;
// True when LastSurfaceChange is the height of a sawtooth from grid line to
// grid line that the latest update left (F 36 = 4, 7), not a level's move.
inline bool LastSurfaceChangeIsSawtooth = false;
// How far the surface stood from where the top-cell pressures put it when
// the latest surface update began (m, signed, at the column i, j that stood
// furthest off; surface/agreement.h); each flow computation starts it at
// kNoSurfaceUpdateYet.
inline double LastSurfaceDeparture = 0;
inline int LastSurfaceDepartureI = 0, LastSurfaceDepartureJ = 0;
// The columns that surface method held by a rule of its own when the latest
// update began (supercritical columns at the depth the water from upstream
// gives them; left out of LastSurfaceDeparture), and how far their top-cell
// pressures would put their surface from it (m, signed, at column i, j);
// each flow computation starts the count at 0.
inline int LastHeldSurfaceColumns = 0, LastSurfaceColumns = 0;
inline double LastHeldSurfaceDeparture = 0;
inline int LastHeldSurfaceDepartureI = 0, LastHeldSurfaceDepartureJ = 0;
// The block whose water surface the grid algorithm builds on fixed levels
// (F 64 0 and 1 on the G 3 table, or a block of uniform levels) while F 36
// moves the surface, and that fixed level (m); block 0 when none.
inline int SurfaceHeldBlock = 0;
inline double SurfaceHeldLevel = 0;
inline int NoErrorsTrekant[27] = {0};
inline int ResultReadOk = 0;
inline int CyclicFlag = 0;
// The cyclic inflow's averaged profile: the iterations counted before this
// run by the run whose result it continues (read with the profile written
// beside that result), whether that profile was read back, and whether a
// profile is held at all (taken or read back).
inline int CyclicCountBefore = 0;
inline bool CyclicProfileRestored = false, CyclicProfileHeld = false;
// The iteration the bedres file read was written at (-1 when none was read),
// and the bed-change steps of the run a sediment run continued from its
// results' time goes on from: the grid update interval (F 99) counts its
// steps from the first step of the whole run.
inline int BedresIter = -1;
inline int BedStepsBefore = 0;
// True while a sediment step solves its flow: the step's results are
// written once its bed has changed, so that the files of a step hold its
// flow and its bed together under its own time and step number.
inline bool ResultWritesHeld = false;
inline int InflowMaxI = 0, InflowMaxK = 0;
inline double SurfaceUpdateTime = 0, SurfaceUpdateTimeOld = 0;
inline double GroupDischargeBalance = 0;
inline double VolumeChange = 0;
inline int NoGeoPoints = 0;
// The block the structured-grid editing tools work on (0: block 1).
inline int CurrentBlock = 0;
inline int NoUpstreamCells = 0, NoDownstreamCells = 0;
// In a chain: the columns of the blocks before this process's block 1, less
// the one each shares with the next (its column i is column i + offset of
// the whole grid), and the whole grid's last column; set with the interface
// lists (0 and 0 outside a chain).
inline int ChainColumnOffset = 0, ChainLastColumn = 0;
// In a chain: each discharge group's face area over the whole chain (m2),
// summed over the processes with the interface lists; unused elsewhere.
inline double ChainGroupArea[10] = {0};
// In a chain: the water surface's area over the whole chain (m2), each
// shared column counted once, summed with the interface lists; unused
// elsewhere.
inline double ChainWaterSurfaceArea = 0;
// In a chain: the wall distance (Ckdist) of the whole grid's first cell,
// cell 1 of the first process, passed to every process with the interface
// lists; unused elsewhere.
inline double ChainFirstCellWallDistance = 0;
// Cells of the first (upstream) and last (downstream) i line of block 1,
// entries 0..count - 1, columns by j increasing, each from its bottom cell
// upwards. Built by metric; every interface exchange uses this order.
inline int UpstreamCells[MaxInterfaceCells] = {0};
inline int DownstreamCells[MaxInterfaceCells] = {0};
inline int WriteRequest = 0;
inline int Iter = 0;
inline double Time = 0;  // simulated time, s
inline int PlotAngleMode = 0;
inline int TSC2Variant = 0;
inline int PlotLayer = 1, OutputSize = 1, OutputLayer = 1, RoughnessSmoothPasses = 1;
inline double MinSurfaceDepth = 0.02;
inline int SurfaceRefCellGroup = -1;
inline int InterpolLast = -1;
inline double GroupDischarge[MaxDischargeGroups] = {0};
// Suspended volume of each sediment size 1..50 (sum of concentration times
// cell volume) recorded by the sediment loop; 0 until it records one. The
// transfer of cell values onto a changed grid restores each size's total.
inline double SuspVolumeStart[51] = {0};
// The number of times the grid was rebuilt after the surface or the bed
// moved, so that a step can tell whether its bed change rebuilt it.
inline long GridRegenerations = 0;
// The part of SuspVolumeStart in the column a process of a chain shares with
// its downstream neighbour, which counts that column (0 without one).
inline double SuspVolumeShared[51] = {0};
// Set by the sediment loop, and by the surface update before it regenerates
// the grid, once the old-value arrays hold the values of the current grid; a
// grid change then carries them over even in the first step or iteration,
// and clears the mark.
inline bool StepValuesKept = false;
// The time levels the velocities hold for the time step being solved: 0
// before a transient run's first step, 1 while only U_old (the values at the
// step's start) is known, 2 once U_old2 holds the step before it on the
// current cell numbering. Second order in time (F 208) needs 2.
inline int TimeLevelsHeld = 0;
// Set when a grid change after a time step's inner iterations has already
// moved that step's values into the old-time arrays (and U_old into
// U_old2): the next step starts from them without shifting them again.
inline bool OldTimeValuesAdvanced = false;
// Accumulators of the bed-level updates over a sediment run, zeroed once by
// the sediment loop and printed in its continuity table: the bed change of
// each size 1..50 (kg), the erosion asked beyond what the bed layers held
// (kg, booked as a negative mass), and the total bed change of the
// multi-layer bed.
inline double BedchangeSize[MaxSizes + 1] = {0};
// The bed volume (m3, pores included) the bed-layer updates booked in
// BedchangeSize, summed over the sizes: what the grid's bed must change by,
// less the booked defects of the bed-change steps.
inline double BedchangeVolume = 0;
inline double ErosionDefect = 0;
inline double BedchangeTotal = 0;
// Further sediment continuity totals of a sediment run (kg), zeroed at its
// start: what entered through the inflow boundaries and left through the
// outflow groups (in total and per size 1..50); the bed change no corner of
// the bed-change steps could take, unsigned and signed (erosion counts
// negative); the suspended sediment gained or lost by the grid
// regenerations. The outflow-edge bed lowering adds to BedOutflowDefect,
// which nothing zeroes.
inline double SedInflowTotal = 0, SedOutflowTotal = 0;
inline double SedInflowSize[MaxSizes + 1] = {0}, SedOutflowSize[MaxSizes + 1] = {0};
inline double BedMoveDefAbs = 0, BedMoveDefMove = 0;
inline double SuspVolumeDefect = 0;
inline double BedOutflowDefect = 0;
// Suspended sediment of each size (kg) after the sediment solve of a step
// and at its end.
inline double SuspMass1[MaxSizes + 1] = {0}, SuspMass2[MaxSizes + 1] = {0};
// The reference water level of the free surface (m); kUnsetReferenceLevel
// until a surface update takes one.
inline constexpr double kUnsetReferenceLevel = -1e20;
inline double ZRef = kUnsetReferenceLevel;
inline bool referenceLevelUnset() { return ZRef < -1e10; }
// Wall-clock stamps of the timing table (F 1 P prints them by number), and
// the moment each slot marks.
inline double OmpTimes[80] = {0};
enum TimingSlot : int {
  kTimeStart = 0,  // start of a flow computation or of the sediment loop
  kTimeInnerIteration = 1,  // start of an inner iteration
  kTimeMomentumCoefficients = 2,  // fluxes ready, momentum coefficients begin
  kTimeCoefficientsDone = 3,  // momentum coefficients formed
  kTimeSchemeCoefficients = 4,  // coefficients of a velocity whose scheme differs
  kTimeMomentumBoundary = 5,  // boundary conditions of a velocity
  kTimeMomentumSources = 6,  // sources of a velocity added
  kTimeMomentumAssembled = 7,  // equation of a velocity assembled
  kTimeMomentumCorrected = 8,  // multigrid and block corrections of a velocity
  kTimeMomentumSolved = 9,  // velocity solved
  kTimePressureFluxes = 10,  // fluxes of the pressure correction assembled
  kTimePressureSources = 11,  // continuity sources formed
  kTimePressureZoneFluxes = 12,  // zone interface fluxes added
  kTimePressureAssembled = 13,  // pressure-correction equation assembled and corrected
  kTimePressureSolved = 14,  // pressure correction solved
  kTimeCorrectionsBegin = 15,  // corrections of velocities and pressure begin
  kTimeCorrectionsDone = 16,  // corrections of velocities and pressure made
  kTimePressureStepDone = 17,  // pressure-correction step done
  kTimeTurbulenceBegin = 18,  // k begins
  kTimeKPrepared = 19,  // k coefficients formed
  kTimeKSources = 20,  // k sources added
  kTimeKFinished = 21,  // k equation finished and relaxed
  kTimeKCorrected = 22,  // multigrid and block corrections of k
  kTimeKSolved = 23,  // k solved
  kTimeKFloored = 24,  // k floored, epsilon begins
  kTimeTurbulenceDone = 25,  // epsilon solved: the turbulence step done
  kTimeSedimentFlowDone = 33,  // the sediment step's flow (a copy of the turbulence stamp)
  kTimeSedimentBegin = 34,  // the sediment equations begin
  kTimeSedimentSolved = 35,  // the sediment equations solved
  kTimeBedLayersUpdated = 36,  // the bed layers of the step updated
  kTimeBedChangeBegin = 37,  // the bed change begins
  kTimeBedChangeColumns = 38,  // the columns of the bed change moved (the start of the ordered one)
  kTimeBedChangeFinished = 39,  // the bed change finished
  kTimeBedChangeChecked = 40,  // before the grid of the bed change
  kTimeRegridBegin = 41,  // regeneration after a bed change begins
  kTimeRegridGenerated = 42,  // the grid generated
  kTimeRegridLevels = 43,  // the flow levels built
  kTimeMetricGeometry = 44,  // the surfaces' geometry computed
  kTimeMetricFaces = 45,  // the faces marked
  kTimeMetricDonors = 46,  // the nested donors found
  kTimeMetricParents = 47,  // the parent cells found
  kTimeRegridMetric = 48,  // the metric done
  kTimeIndexesCells = 49,  // the grid indexes renumbered
  kTimeIndexesCarried = 50,  // values carried onto the new grid
  kTimeRegridIndexes = 51,  // the grid indexes updated
  kTimeSedimentStepEnd = 52,  // end of the sediment step
};

// Sets every variable above that the defaults block starts to its start value.
void setRunStateDefaults();

// Hook a status display would use after StatusText changes; does nothing.
inline void updateStatus() {}

// The largest residual of each equation in the latest iteration, numbered as
// Equation.
inline double MaxResidual[EquationTableSize] = {0};

}  // namespace quelm

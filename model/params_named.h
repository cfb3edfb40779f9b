// The codes of the control values that physics code reads, named beside the
// values' own comments (model/control_values.h), and the choices made once
// from several values (the flow solver, the bed-concentration formula, the
// free-surface method).
#pragma once

#include <iterator>

#include "model/control_values.h"

namespace quelm {

// F 235 (and F 245): the special variant for the triangular cells (Ctrekant
// not 0) spread over the grid, the discretisation and the flow solver.
enum TriangleVariantCode : int {
  kTriangleTransientTwice = 1,         // transient term added twice
  kTriangleSideAreasDoubled = 2,       // metric: areas of the sides towards neighbours doubled
  kTriangleVolumeDoubled = 3,          // metric: volume doubled
  kTriangleSideAreasHalved = 4,        // metric: areas of the sides towards neighbours halved
  kTriangleTransientOnly = 5,          // source set to 0 after the transient term
  kTriangleSmoothedCorrection = 6,     // pressure correction smoothed with the four neighbours
  kTriangleHalvedContinuity = 7,       // continuity source halved
  kTriangleSurfaceValuesFirst = 8,     // 8..23: values on the slanted surfaces set
  kTriangleRelaxed = 10,               // new values relaxed towards the previous ones (F 244)
  kTriangleDoubledCentre = 11,         // momentum centre coefficient doubled
  kTriangleFluxDoubling = 13,          // face flux with doubled inverse centre coefficient
  kTriangleTransientPseudo = 21,       // transient term towards the current value
  kTriangleLargestSideAreas = 22,     // metric: cell areas from the larger opposite surface
  kTriangleSurfaceValuesLast = 23,
  kTriangleAveragedViscosity = 24,     // eddy viscosity averaged with its previous value
};
inline bool triangleSurfaceValuesOn() {
  return FSets.TriangleVariant >= kTriangleSurfaceValuesFirst && FSets.TriangleVariant <= kTriangleSurfaceValuesLast;
}

// F 69, second integer: above 9 the pressure term of the face flux is 0 on
// the bed and top faces of the cells.
inline constexpr int kBedFacePressureTermOff = 10;  // this value and above

// F 69, third integer: how the SIMPLE corrections treat the vertical
// direction. 0 corrects every face flux and W; 1 leaves the correction out of
// the flux of bed faces and W uncorrected; 2 takes the velocity-correction
// variant of F 157.
enum BedFaceCorrectionCode : int {
  kBedFaceCorrected = 0,
  kBedFaceUncorrected = 1,
  kBedFaceVariant = 2,
};

// F 157: which face fluxes and cell velocities the SIMPLE corrections change
// (0 all of them the standard way; the other values are variants).
enum VelocityCorrectionCode : int {
  kCorrectionStandard = 0,
  kCorrectionNotThin = 1,        // surfaces of which neither cell is a thin edge cell
  kCorrectionNotThinWide = 2,    // as 1, and both bottom cells have several horizontal neighbours
  kCorrectionAll = 3,
  kCorrectionFaded = 6,
  kCorrectionNotTriangular = 50, // cell velocities of the triangular cells left alone
};

// Second: the dry-line passes (2, 3, 11, 12), the deepening of shallow
// connections (1, 4 to 8) and the cut across dry faces of the F 64 8-family
// (9, 10).
enum DryLineVariantCode : int {
  kDryLinesOpened = 2,              // dry lines between wet lines opened
  kDryLinesOpenedCrossingDried = 3, // and pairs whose surface crosses the bed dried
  kDryCutBelowDryDepth = 9,         // faces cut where both lines are shallower than DryDepth
  kDryCutBelowBed = 10,             // faces cut where both lines are dry
  kDryLinesOpenedWallsOpened = 11,  // dry lines and gaps in thin dry walls opened
  kDryWallsOpened = 12,             // gaps in thin dry walls opened
};
// Fourth: 1 repeats the removal until the cell count settles, 2 runs the
// boundary-line pass of the dry-line correction.
enum ColumnSettlingCode : int {
  kSettlingSweeps = 1,
  kBoundaryLinePass = 2,
};
// Fifth: the corner levels of the F 64 8-family (1 to 5), with extra passes:
// 1 a minimum depth at the wet corners of every wet column, 3 the marking of
// steep slopes, 5 the closing of small surfaces in the metric.
enum CornerLevelRuleCode : int {
  kWetCornerMinimumDepth = 1,
  kSteepSlopesMarked = 3,
  kCornersLowered = 4,
  kSmallSurfacesClosed = 5,
};

// F 180: how the continuity source spreads the discharge of an outflow group
// when the free-surface method lets the outflow surfaces move.
enum OutflowGroupSpreadCode : int {
  kOutflowByDepth = 1,         // shares scaled by the cell depths
  kOutflowByCellVelocity = 3,  // shares from the cell velocities
};

// F 183: 1..99 dump the pressure-correction coefficients to the log after
// each solve (1 once, then 99, which stops the run at the next convergence
// check); any value but 0 keeps the pressure correction from being shifted to
// the reference cell; 2 also keeps single wet grid lines wet. The run's
// value is PressureDebugDump (model/run_values.h): a one-time dump turns it
// to 99.
enum PressureDebugDumpCode : int {
  kPressureDebugOff = 0,
  kPressureDebugOnce = 1,
  kPressureDebugSingleWetLinesKept = 2,
  kPressureDebugStop = 99,
};

// F 203: 1, 2 and 3 limit the pressure at faces next to blocked-out cells
// (three limits); 4 limits the fluxes on horizontal surfaces of flat cells.
enum BlockedFaceLimitCode : int {
  kBlockedFaceFixedRatio = 1,   // limit 0.1 x the mean horizontal speed
  kBlockedFaceCellRatio = 2,    // the cell's height-to-length ratio
  kBlockedFaceFlatCells = 3,    // only flat cells, their mean ratio
  kFlatCellFluxLimit = 4,
};

// F 234: with GravityOption above 0, 1 and 2 select two loops over the
// discharge groups in the continuity source.
enum HydrostaticOutflowCode : int {
  kOutflowHydrostaticPressure = 1,  // source cleared, hydrostatic pressure set
  kOutflowSourceCleared = 2,        // source cleared only
};

// F 273: variants of the wall shear at side walls.
enum SideWallShearCode : int {
  kSideWallPressureTerm = 1,  // pressure-gradient term in the wall shear
  kSideWallKappa = 4,         // kappa from the pressure gradient
  kSideWallKappaEpsilon = 5,  // the same for the epsilon members only
};

// F 279: where van Rijn's bed concentration takes the bed shear from when
// the bed cell's own value is not representative.
enum BedShearFromNeighboursCode : int {
  kShearFromCellAbove = 1,  // bounded by the cell above
  kShearFromSides = 2,      // from the side neighbours where the bottom surface is much smaller than the bed cell
};

// F 281: the bed-form term of the eddy viscosity (1 momentum only, 2 every
// equation) and its factor.
enum BedFormViscosityCode : int {
  kBedFormViscosityMomentum = 1,
  kBedFormViscosityAll = 2,
};

// F 284: storage terms over the bed cells in the continuity source of
// transient free-surface runs.
enum BedCellStorageCode : int {
  kStorageByColumn = 1,
  kStorageNothing = 2,    // walks the columns like 3 and adds nothing
  kStorageByCell = 3,
};

// F 296: free-surface storage terms in the pressure-correction sources.
enum SurfaceStorageSourceCode : int {
  kStorageHalvedSource = 1,
  kStorageDepthTerm = 2,
  kStorageDepthTermPerIteration = 3,  // 2, scaled by the iterations per surface update
  kStorageVariant4 = 4,
};

// F 163: how far the bed corners of a column may move in a bed-change step.
// Any value other than 1 and 2 limits erosion only, by the height above the
// non-erodible level.
enum CornerLimitCode : int {
  kCornerLimitDepositionToo = 1,  // a rise is limited by the water depth at the corner
  kCornerLimitNone = 2,           // no limit either way
};

// F 144 first value (BedSmoothOption): the bed smoothing of the bed-change
// step; 2 and 4 smooth the eddy viscosity instead.
enum BedSmoothCode : int {
  kBedSmoothBedForms = 1,        // segments evened out over the bed-form migration time
  kBedSmoothBedFormShare = 3,    // segments evened out by the bed forms' share per step
  kBedSmoothSpreadChange = 5,    // the step's Bedmove spread over the neighbours
  kBedSmoothDownSlope = 6,       // material moved down each column's slope
};

// F 222 (EdgeBedOption): the bed at the open edges of outflow columns.
enum EdgeBedCode : int {
  kEdgeBedOff = 0,
  kEdgeBedLowerOpenSide = 1,  // the open side takes back the rise of the step
  kEdgeBedResetOpenSide = 2,  // the open side at the initial bed level
  kEdgeBedResetOutflow = 3,   // all corners of an outflow column at the initial bed level
};

// F 325: above 0 the per-block surface update moves only the columns of a
// sand slide and keeps their current level as the previous one; the slide
// of the lower-layer block then stops slides that are safe, and 1 to 3 choose
// its level factor.
enum SlideSurfaceCode : int {
  kSlideLevelFixed = 1,         // level factor 0.2
  kSlideLevelFromFriction = 2,  // 0.5 less the yield friction
  kSlideLevelFromCohesion = 3,  // 0.3 log10 of the cohesion
};

// F 259: the form of the elastic stress computation of letter N:
// coefficients by forms 2, 5 and 9 (any other value assembles form 9),
// stresses by forms 9 and 4 and a third for any other value.
enum ElasticFormCode : int {
  kElasticHalfModulus = 2,    // coefficients: half the modulus, upwind by the stress flux
  kElasticLame = 4,           // stresses with the Lame constant
  kElasticShearModulus = 5,   // coefficients: the shear modulus over the horizontal area
  kElasticStiffness = 9,      // normal and shear stiffness
};

// F 328, F 170, F 68 and F 152 together: the flow solver of letter W and of
// the sediment loop's steps, in the order of precedence of those data sets.
// Chosen once after reading (FlowSolverChoice in model/run_values.h).
enum class FlowSolver : int {
  Modular,              // F 328 = 1
  Coupled,              // F 170 >= 1: the fast solver
  Segregated,           // F 68 = 0 and F 152 = 0: the standard solver
  MultiLevel,           // F 152 >= 1
  Hydrostatic,          // F 68 = 1
  GroupAreasOnly,       // F 68 = 2: the sediment loop only renews the group areas
  DepthAveragedBlock,   // F 68 = 3
  BlockThenSegregated,  // F 68 = 4: the sediment loop runs the layer block, then the standard solver
  None,                 // any other F 68
};
inline FlowSolver flowSolverOf(int modular, int fast, int hydrostatic, int flowLevels) {
  if (modular == 1) return FlowSolver::Modular;
  if (fast >= 1) return FlowSolver::Coupled;
  if (hydrostatic == 0 && flowLevels == 0) return FlowSolver::Segregated;
  if (flowLevels >= 1) return FlowSolver::MultiLevel;
  switch (hydrostatic) {
    case 1: return FlowSolver::Hydrostatic;
    case 2: return FlowSolver::GroupAreasOnly;
    case 3: return FlowSolver::DepthAveragedBlock;
    case 4: return FlowSolver::BlockThenSegregated;
    default: return FlowSolver::None;
  }
}

// The flow solutions the system has; GroupAreas renews the discharge groups'
// areas and computes no flow.
enum class FlowSolution : int { None, Modular, Coupled, Segregated, MultiLevel, Hydrostatic, DepthAveragedBlock, GroupAreas };

// What each choice of flow solver runs: letter W one solution (None: no
// flow, said in the log), a step of the sediment loop one or two in turn
// (F 68 = 4: the layer block's solution starts the three-dimensional one).
struct FlowSolverRow {
  FlowSolver choice;
  FlowSolution letterW;
  FlowSolution sedimentStep[2];
};
inline constexpr FlowSolverRow FlowSolverTable[] = {
    {FlowSolver::Modular, FlowSolution::Modular, {FlowSolution::Modular, FlowSolution::None}},
    {FlowSolver::Coupled, FlowSolution::Coupled, {FlowSolution::Coupled, FlowSolution::None}},
    {FlowSolver::Segregated, FlowSolution::Segregated, {FlowSolution::Segregated, FlowSolution::None}},
    {FlowSolver::MultiLevel, FlowSolution::MultiLevel, {FlowSolution::MultiLevel, FlowSolution::None}},
    {FlowSolver::Hydrostatic, FlowSolution::Hydrostatic, {FlowSolution::Hydrostatic, FlowSolution::None}},
    {FlowSolver::GroupAreasOnly, FlowSolution::None, {FlowSolution::GroupAreas, FlowSolution::None}},
    {FlowSolver::DepthAveragedBlock, FlowSolution::DepthAveragedBlock,
     {FlowSolution::DepthAveragedBlock, FlowSolution::None}},
    {FlowSolver::BlockThenSegregated, FlowSolution::None,
     {FlowSolution::DepthAveragedBlock, FlowSolution::Segregated}},
    {FlowSolver::None, FlowSolution::None, {FlowSolution::None, FlowSolution::None}},
};
inline const FlowSolverRow& flowSolverRow(FlowSolver choice) {
  for (const FlowSolverRow& row : FlowSolverTable)
    if (row.choice == choice) return row;
  return FlowSolverTable[std::size(FlowSolverTable) - 1];
}

// F 170 = 1 with the fast solver chosen: without threads the equation solver
// sweeps equation 1 as the coupled five-variable system.
inline bool coupledSweepOf(FlowSolver solver, int fast) { return solver == FlowSolver::Coupled && fast == 1; }

// F 10: the formula of the equilibrium bed concentration. Chosen once after
// reading (BedConcFormulaChoice in model/run_values.h); the reader and
// "control.new" keep the letter.
enum class BedConcFormula : int {
  VanRijn,            // R
  EngelundHansen,     // E: total load
  MeyerPeterMueller,  // M: excess-shear bed load
  Yang,               // Y: stream power
  ShenHung,           // S
  AckersWhite,        // A
  Einstein,           // I: bed load
  None,               // any other letter: no formula
};
inline BedConcFormula bedConcFormulaOf(char letter) {
  switch (letter) {
    case 'R': return BedConcFormula::VanRijn;
    case 'E': return BedConcFormula::EngelundHansen;
    case 'M': return BedConcFormula::MeyerPeterMueller;
    case 'Y': return BedConcFormula::Yang;
    case 'S': return BedConcFormula::ShenHung;
    case 'A': return BedConcFormula::AckersWhite;
    case 'I': return BedConcFormula::Einstein;
    default: return BedConcFormula::None;
  }
}

// F 36: the free-surface method, and with it when the flow solvers move the
// surface and which terms and arrays the run needs. Chosen once after
// reading (SurfaceMethodChoice in model/run_values.h); the code stays for
// the messages and "control.new".
enum class SurfaceMethod : int {
  ReferenceCell = 0,       // corner levels corrected from the pressure, at the reference cell (K 1, G 6)
  BlockTopPressure = 1,    // per block, levels from the top-cell pressure
  PressureCorrection = 2,  // corner levels corrected from the pressure every F 105 iterations
  RigidShift = 3,          // the whole surface shifted to the time-series level
  FroudeWeighted = 4,      // Froude-weighted level-change equation
  ColumnBalance = 5,       // column volume balance
  ColumnBalanceInside = 6, // column volume balance inside the last inner iteration
  PressureGradient = 7,    // pressure-gradient level-change equation
  NinePoint = 8,           // nine-point level-change equation
  Conveyance = 9,          // conveyance level equation
  LevelFromPressure = 10,  // levels from the reference pressure
  BlockPiezometric = 11,   // per block, from the net outflow of the top cells
  BlockColumnInflow = 12,  // per block, from the column inflow
  BlockSurfaceVelocity = 13, // per block, from the velocity through the surface
  BlockSurfaceFlux = 14,   // per block, from the flux through the surface
  BlockFluxAndOutflow = 15, // per block, the mean of 14 and 16
  BlockOutflow = 16,       // per block, from the net outflow over the plan area
  BlockSlantedBlend = 17,  // per block, 14 and 16 blended over the slanted area
  BlockWithoutFormula,     // 18, 19: per block, levels left unchanged
  UnstructuredPoints,      // 50: the 2D level equation on the bed cells moving the grid points
  Unnamed,                 // any other code: no method of its own
};

struct SurfaceMethodTraits {
  int code = 0;  // F 36 as read
  SurfaceMethod method = SurfaceMethod::ReferenceCell;
  bool freeSurface = false;               // not 0: storage terms of a moving surface, no continuity stop
  bool referenceColumn = false;           // 2 and above: reference column searched, depth storage, 2D clock
  bool cornerLevels = false;              // 2..10: levels at the grid corners; second reference column
  bool afterOuterIterations = false;      // 2..10 but 6: `surface` every F 105 outer iterations
  bool secondNeighbours = false;          // 7..10: second-neighbour coefficients, column Froude numbers
  bool perBlock = false;                  // 1, 11..19: `surface_tfs` after the inner iterations
  bool setsGravity = false;               // 1, 11..17: the reader also sets F 181 to 1
  bool topCellRule = false;               // 13..19: the top-cell rule of the pressure correction
  bool outflowSurfaces = false;           // 1, 15..17: discharge groups through their outflow surfaces
  bool indexesAtStart = false;            // 1 and above 10: grid indexes renewed before the fluxes
  bool perTimeStep = false;               // 5, 6, 11..17, 50: what a column gains over one time step
};

inline SurfaceMethod surfaceMethodNamed(int code) {
  if (code >= 0 && code <= 17) return static_cast<SurfaceMethod>(code);  // the codes of the first 18
  if (code == 18 || code == 19) return SurfaceMethod::BlockWithoutFormula;
  if (code == 50) return SurfaceMethod::UnstructuredPoints;
  return SurfaceMethod::Unnamed;
}

inline SurfaceMethodTraits surfaceMethodOf(int code) {
  const auto within = [code](int low, int high) { return code >= low && code <= high; };
  SurfaceMethodTraits t;
  t.code = code;
  t.method = surfaceMethodNamed(code);
  t.freeSurface = code > 0;
  t.referenceColumn = code > 1;
  t.cornerLevels = within(2, 10);
  t.afterOuterIterations = within(2, 10) && code != 6;
  t.secondNeighbours = within(7, 10);
  t.perBlock = code == 1 || within(11, 19);
  t.setsGravity = code == 1 || within(11, 17);
  t.topCellRule = within(13, 19);
  t.outflowSurfaces = code == 1 || within(15, 17);
  t.indexesAtStart = code == 1 || code > 10;
  t.perTimeStep = code == 5 || code == 6 || within(11, 17) || code == 50;
  return t;
}

}  // namespace quelm

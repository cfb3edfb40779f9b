// Names for the control values that the control reader keeps under their
// data-set positions (F235Int1: F 235, first integer) but that physics code
// reads: each name says what the value does there, and its codes are named
// beside it. The reader and "control.new" keep the positional names, so the
// reader's tables stay in the shape of the data sets.
#pragma once

#include <iterator>

#include "model/params_f160_337.h"
#include "model/params_f1_159.h"

namespace quelm {

// F 235 (and F 245): the special variant for the triangular cells (Ctrekant
// not 0) spread over the grid, the discretisation and the flow solver.
inline constexpr const int& TriangleVariant = F235Int1;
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
  return TriangleVariant >= kTriangleSurfaceValuesFirst && TriangleVariant <= kTriangleSurfaceValuesLast;
}

// F 69, second integer: above 9 the pressure term of the face flux is 0 on
// the bed and top faces of the cells.
inline constexpr const int& BedFacePressureTerm = F69Int2;
inline constexpr int kBedFacePressureTermOff = 10;  // this value and above

// F 69, third integer: how the SIMPLE corrections treat the vertical
// direction. 0 corrects every face flux and W; 1 leaves the correction out of
// the flux of bed faces and W uncorrected; 2 takes the velocity-correction
// variant of F 157.
inline constexpr const int& BedFaceCorrection = F69Int3;
enum BedFaceCorrectionCode : int {
  kBedFaceCorrected = 0,
  kBedFaceUncorrected = 1,
  kBedFaceVariant = 2,
};

// F 312: above 0 the wall laws enlarge the wall distance where the flow
// reverses next to the wall.
inline constexpr const int& ReversedFlowWallDistance = F312Int1;

// F 69, fifth integer: not 0 gives the coupled solver's pressure gradient
// second-order one-sided differences at boundaries.
inline constexpr const int& BoundaryPressureGradientOrder = F69Int5;

// F 69, sixth integer: above 0 with FluxScheme 0 or above 8 the face fluxes
// take the density-corrected variant.
inline constexpr const int& DensityCorrectedFlux = F69Int6;

// F 80, second real: factor of the Coriolis damping term in the centre
// coefficient.
inline constexpr const double& CoriolisDamping = F80Real2;

// F 157: which face fluxes and cell velocities the SIMPLE corrections change
// (0 all of them the standard way; the other values are variants).
inline constexpr const int& VelocityCorrectionVariant = F157Int1;
enum VelocityCorrectionCode : int {
  kCorrectionStandard = 0,
  kCorrectionNotThin = 1,        // surfaces of which neither cell is a thin edge cell
  kCorrectionNotThinWide = 2,    // as 1, and both bottom cells have several horizontal neighbours
  kCorrectionAll = 3,
  kCorrectionFaded = 6,
  kCorrectionNotTriangular = 50, // cell velocities of the triangular cells left alone
};

// F 159: the wet/dry corrections of the grid generator, five switches.
// First: 1 runs 30 fixed sweeps removing isolated columns and keeps the first
// and last i columns of a block out of every removal step.
inline constexpr const int& FixedColumnSweeps = F159Int1;
// Second: the dry-line passes (2, 3, 11, 12), the deepening of shallow
// connections (1, 4 to 8) and the cut across dry faces of the F 64 8-family
// (9, 10).
inline constexpr const int& DryLineVariant = F159Int2;
enum DryLineVariantCode : int {
  kDryLinesOpened = 2,              // dry lines between wet lines opened
  kDryLinesOpenedCrossingDried = 3, // and pairs whose surface crosses the bed dried
  kDryCutBelowDryDepth = 9,         // faces cut where both lines are shallower than DryDepth
  kDryCutBelowBed = 10,             // faces cut where both lines are dry
  kDryLinesOpenedWallsOpened = 11,  // dry lines and gaps in thin dry walls opened
  kDryWallsOpened = 12,             // gaps in thin dry walls opened
};
// Third: 1 clips columns that stand out of their surroundings.
inline constexpr const int& StandingColumnClip = F159Int3;
// Fourth: 1 repeats the removal until the cell count settles, 2 runs the
// boundary-line pass of the dry-line correction.
inline constexpr const int& ColumnSettling = F159Int4;
enum ColumnSettlingCode : int {
  kSettlingSweeps = 1,
  kBoundaryLinePass = 2,
};
// Fifth: the corner levels of the F 64 8-family (1 to 5), with extra passes:
// 1 a minimum depth at the wet corners of every wet column, 3 the marking of
// steep slopes, 5 the closing of small surfaces in the metric.
inline constexpr const int& CornerLevelRule = F159Int5;
enum CornerLevelRuleCode : int {
  kWetCornerMinimumDepth = 1,
  kSteepSlopesMarked = 3,
  kCornersLowered = 4,
  kSmallSurfacesClosed = 5,
};

// F 165: not 0 numbers the cells of a block with the j rows descending.
inline constexpr const int& CellsNumberedDownwards = F165Int1;

// F 180: how the continuity source spreads the discharge of an outflow group
// when the free-surface method lets the outflow surfaces move.
inline constexpr const int& OutflowGroupSpread = F180Int1;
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

// F 184: 1 bounds the face area of the pressure-correction coefficients from
// below by 0.05 x the summed vertical areas of the two cells.
inline constexpr const int& BoundedCorrectionArea = F184Int1;

// F 185: 1 fixes the wall-cell values through a large source; the real is
// the divisor of the surface epsilon.
inline constexpr const int& WallCellValuesFixed = F185Int1;
inline constexpr const double& SurfaceEpsilonDivisor = F185Real1;

// F 203: 1, 2 and 3 limit the pressure at faces next to blocked-out cells
// (three limits); 4 limits the fluxes on horizontal surfaces of flat cells.
inline constexpr const int& BlockedFaceLimit = F203Int1;
enum BlockedFaceLimitCode : int {
  kBlockedFaceFixedRatio = 1,   // limit 0.1 x the mean horizontal speed
  kBlockedFaceCellRatio = 2,    // the cell's height-to-length ratio
  kBlockedFaceFlatCells = 3,    // only flat cells, their mean ratio
  kFlatCellFluxLimit = 4,
};

// F 226: 1 runs the flux pass through the water surface that free-surface
// method 50 also runs.
inline constexpr const int& WaterSurfaceFluxPass = F226Int1;

// F 230: 1 makes the metric run a pass over the surfaces whose vertical area
// component is below 0.01.
inline constexpr const int& SteepSurfacePass = F230Int1;

// F 234: with GravityOption above 0, 1 and 2 select two loops over the
// discharge groups in the continuity source.
inline constexpr const int& HydrostaticOutflow = F234Int1;
enum HydrostaticOutflowCode : int {
  kOutflowHydrostaticPressure = 1,  // source cleared, hydrostatic pressure set
  kOutflowSourceCleared = 2,        // source cleared only
};

// F 249: 0 lowers non-erodible levels above the bed to the bed when the
// grid files are read; other values only warn.
inline constexpr const int& NonErodibleLevelLowered = F249Int1;

// F 252: weight of the velocity-weighted share of an outflow group of
// boundary type 1.
inline constexpr const double& OutflowVelocityWeight = F252Real1;

// F 273: variants of the wall shear at side walls.
inline constexpr const int& SideWallShear = F273Int1;
enum SideWallShearCode : int {
  kSideWallPressureTerm = 1,  // pressure-gradient term in the wall shear
  kSideWallKappa = 4,         // kappa from the pressure gradient
  kSideWallKappaEpsilon = 5,  // the same for the epsilon members only
};

// F 276: 1 lets the unstructured-grid reader set the cell levels of a
// discharge group that ends below the top.
inline constexpr const int& UnstrucGroupLevels = F276Int1;

// F 277: above 0 the layer defect of every bed cell is kept.
inline constexpr const int& BedLayerDefectKept = F277Int1;

// F 279: where van Rijn's bed concentration takes the bed shear from when
// the bed cell's own value is not representative.
inline constexpr const int& BedShearFromNeighbours = F279Int1;
enum BedShearFromNeighboursCode : int {
  kShearFromCellAbove = 1,  // bounded by the cell above
  kShearFromSides = 2,      // from the side neighbours where the bottom surface is much smaller than the bed cell
};

// F 281: the bed-form term of the eddy viscosity (1 momentum only, 2 every
// equation) and its factor.
inline constexpr const int& BedFormViscosity = F281Int1;
inline constexpr const double& BedFormViscosityFactor = F281Real1;
enum BedFormViscosityCode : int {
  kBedFormViscosityMomentum = 1,
  kBedFormViscosityAll = 2,
};

// F 284: storage terms over the bed cells in the continuity source of
// transient free-surface runs.
inline constexpr const int& BedCellStorage = F284Int1;
enum BedCellStorageCode : int {
  kStorageByColumn = 1,
  kStorageNothing = 2,    // walks the columns like 3 and adds nothing
  kStorageByCell = 3,
};

// F 290: bed-form factor of the vertical eddy viscosity.
inline constexpr const double& BedFormVerticalFactor = F290Real1;

// F 296: free-surface storage terms in the pressure-correction sources.
inline constexpr const int& SurfaceStorageSource = F296Int1;
enum SurfaceStorageSourceCode : int {
  kStorageHalvedSource = 1,
  kStorageDepthTerm = 2,
  kStorageDepthTermPerIteration = 3,  // 2, scaled by the iterations per surface update
  kStorageVariant4 = 4,
};

// F 163: how far the bed corners of a column may move in a bed-change step.
// Any value other than 1 and 2 limits erosion only, by the height above the
// non-erodible level.
inline constexpr const int& CornerLimitOption = F163Int1;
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

// F 178, F 179: the per-block surface update (F 36 = 1, 11..17).
inline constexpr const int& SurfaceLimiterOption = F178Int1;       // 1 energy cap, 2 friction drop, 3 mean, 4 range
inline constexpr const int& SurfaceDirectionalWeights = F179Int1;  // 1: a column's change goes towards the flow
inline constexpr const int& SurfaceFroudeWeighting = F179Int2;     // 1: plus an even share of 1 / Froude number

// F 325: above 0 the per-block surface update moves only the columns of a
// sand slide and keeps their current level as the previous one; the slide
// of the lower-layer block then stops slides that are safe, and 1 to 3 choose
// its level factor.
inline constexpr const int& SlideSurfaceOption = F325Int1;
enum SlideSurfaceCode : int {
  kSlideLevelFixed = 1,         // level factor 0.2
  kSlideLevelFromFriction = 2,  // 0.5 less the yield friction
  kSlideLevelFromCohesion = 3,  // 0.3 log10 of the cohesion
};

// F 282: not 0 applies the level solution of the nine-point surface update
// with its upwind variant.
inline constexpr const int& SurfaceSolutionUpwind = F282Int1;

// F 159, fourth value, in the block slide: 0 holds the columns without a
// north or south neighbour too.
inline constexpr const int& BlockSlideOpenEdges = F159Int4;

// F 172: the depth-ratio factor on the shear of van Rijn's bed
// concentration (1 bed forms and d90, 2 bed forms, 3 bed forms less 0.25),
// its cap and its exponent.
inline constexpr const int& DepthRatioShear = F172Int1;
inline constexpr const double& DepthRatioCap = F172Real1;
inline constexpr const double& DepthRatioExponent = F172Real2;

// F 204: from 1e-7 m on, formula A averages the bed normal over this
// distance along the bed.
inline constexpr const double& BedNormalAveragingDistance = F204Real1;

// F 214 to F 217: the bank factors of van Rijn's bed concentration.
inline constexpr const int& BankShear = F214Int1;              // above 0: bed-slope factor on the shear
inline constexpr const double& BankShearAngle = F214Real1;     // degrees taken from the bed-slope angle
inline constexpr const double& BankSlopeShear = F214Real2;
inline constexpr const double& BankSpeedShear = F214Real3;
inline constexpr const double& BankSpeedConc = F214Real4;
inline constexpr const int& BankTurnShear = F215Int1;          // 1 from the turning angle, 2 from the curvature
inline constexpr const double& BankTurnShearCoef = F215Real1;
inline constexpr const int& BankAddition = F216Int1;           // above 0: addition from the bed area
inline constexpr const double& BankAdditionAngle = F216Real1;
inline constexpr const int& BankStepAddition = F217Int1;       // above 0: addition per time step
inline constexpr const double& BankStepAdditionRate = F217Real1;
inline constexpr const double& BankStepAdditionAngle = F217Real2;

// F 232, second value: 1 cleans up the step faces of the stepped grid.
inline constexpr const int& StepFaceCleanUp = F232Int2;

// F 244, second value: relaxation factor of the fluxes on the slanted sides
// of the triangular cells.
inline constexpr const double& TriangleFluxRelaxation = F244Real2;

// F 245, second value: 1 moves every free corner of the wet and dry edge to
// its nearer grid line, not only those below the bed.
inline constexpr const int& FreeCornerToNearerLine = F245Int2;

// F 259: the form of the elastic stress computation of letter N:
// coefficients by forms 2, 5 and 9 (any other value assembles form 9),
// stresses by forms 9 and 4 and a third for any other value.
inline constexpr const int& ElasticForm = F259Int1;
enum ElasticFormCode : int {
  kElasticHalfModulus = 2,    // coefficients: half the modulus, upwind by the stress flux
  kElasticLame = 4,           // stresses with the Lame constant
  kElasticShearModulus = 5,   // coefficients: the shear modulus over the horizontal area
  kElasticStiffness = 9,      // normal and shear stiffness
};

// F 69, second integer, in the density source: 3 takes the horizontal
// density differences along the depth-following levels.
inline constexpr const int& DensityDifferenceVariant = F69Int2;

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

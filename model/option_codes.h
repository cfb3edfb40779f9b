// The codes of the control values that select behaviour, by name. Physics
// code compares an option with these names or asks the predicates below,
// which read the control values as the reader left them; it never compares
// an option with a bare number. The control reader keeps the numbers, which
// are what the data sets and "control.new" show.
#pragma once

#include "model/control_values.h"
#include "model/run_values.h"

namespace quelm {

// F 24: the turbulence model.
enum TurbulenceModelCode : int {
  kKEpsilon = 0,                // the standard k-epsilon model
  kKEpsilonRng = 1,             // RNG-type: 0.0845 in place of 0.09
  kKEpsilonWithoutProduction = 2,  // k-epsilon without production and sink terms
  kWallSourcesOnly = 3,         // k and epsilon sources from the wall laws alone
  kConstantViscosity = 4,       // eddy viscosity F 34 plus F 72
  kWindMixingSurface = 5,       // wind-driven, from the first surface cell of the range
  kConstantFaceViscosity = 6,   // the F 77 values on the faces
  kWindMixingColumn = 7,        // wind-driven, per water column
  kLowReynoldsFirst = 8,        // 8 and 9: low-Reynolds-number damping of the vertical viscosity
  kLowReynoldsSecond = 9,
  kShallowColumnsFirst = 10,    // 10 to 13: depth-based vertical viscosity of shallow columns
  kShallowColumnsMean = 11,     // the geometric mean in moderately shallow columns
  kShallowColumnsOpen = 13,     // only the columns open to a side
  kLowReynoldsLast = 13,        // the last of the column forms
  kKEpsilonSchmidtK = 14,       // the k equation's diffusivity factor 1.5
  kKOmega = 15,                 // k-omega: the second variable is omega
  kKOmegaWallOmega = 16,        // k-omega computed as 15: omega is set at the wall cells by both
  kKEpsilonFullDiffusionFirst = 17,  // 17 to 20: k-epsilon with epsilon diffused by the
  kKEpsilonFullDiffusionLast = 20,   // whole eddy viscosity (not 1/1.3 of it)
};
// Models 4 to 7 solve no k and epsilon equations, and apply no wall laws to
// them: the eddy viscosity comes from a formula.
inline bool turbulenceEquationsSolved(int model) {
  return model < kConstantViscosity || model > kWindMixingColumn;
}
// Models 2 to 7 write no production and sink terms: 2 and 3 take their k and
// epsilon sources from the wall laws, 4 to 7 solve no k and epsilon at all.
inline bool turbulenceProductionWritten(int model) {
  return model < kKEpsilonWithoutProduction || model > kWindMixingColumn;
}
inline bool kOmegaModel(int model) { return model == kKOmega || model == kKOmegaWallOmega; }
inline bool windMixingModel(int model) { return model == kWindMixingSurface || model == kWindMixingColumn; }
inline bool constantViscosityModel(int model) {
  return model == kConstantViscosity || model == kConstantFaceViscosity;
}
// Models 0 to 3 and 8 on take the k-epsilon viscosity 90 k^2 / epsilon.
inline bool kEpsilonViscosityModel(int model) {
  return (model >= kKEpsilon && model <= kWallSourcesOnly) || model >= kLowReynoldsFirst;
}
// Models 8 to 13 give the vertical viscosity their column forms: 8 and 9
// the low-Reynolds-number damping, 10 to 13 the shallow columns.
inline bool columnViscosityModel(int model) { return model >= kLowReynoldsFirst && model <= kLowReynoldsLast; }
inline bool lowReynoldsModel(int model) { return model == kLowReynoldsFirst || model == kLowReynoldsSecond; }
inline bool shallowColumnModel(int model) { return model >= kShallowColumnsFirst && model <= kLowReynoldsLast; }
// Models 0, 2 and 8 to 13 diffuse epsilon with 1/1.3 of the eddy viscosity.
inline bool epsilonDiffusionReduced(int model) {
  return model == kKEpsilon || model == kKEpsilonWithoutProduction || columnViscosityModel(model);
}
// The share of the eddy viscosity that the epsilon equation diffuses with.
inline double epsilonViscosityShare(int model) { return epsilonDiffusionReduced(model) ? 0.7692 : 1.0; }

// F 37: the transient sediment computation of the sediment loop.
enum TransientSedimentCode : int {
  kSedimentSteady = 0,    // none
  kSedimentBalance = 1,   // bed change from the sediment balance of each bed cell
  kSedimentPickUp = 2,    // from deposition minus pick-up
  kSedimentLayers = 3,    // with several bed layers
};
inline bool transientSediment() { return FSets.FlagTSC > kSedimentSteady; }

// F 68: the flow-solution mode of the task letter W.
enum FlowModeCode : int {
  kFlowFull3D = 0,
  kFlowHydrostatic = 1,     // depth-averaged or hydrostatic solution
  kFlowGroupAreasOnly = 2,  // the sediment loop only renews the group areas
  kFlow2DBlock = 3,         // the two-dimensional block
  kFlowBlockThenFull = 4,   // the sediment loop runs the layer block, then the 3D solver
};

// F 248: the slope stability of the task letter N.
enum SlopeStabilityCode : int {
  kSlopeStabilityNone = 0,
  kElasticStresses = 1,  // the linear-elastic stresses
  kSandSlideTask = 2,    // the sand slide
};

// F 262: the groundwater computation; task letter G runs it with 1 only.
enum GroundwaterCode : int { kGroundwaterOff = 0, kGroundwaterComputed = 1 };
inline bool groundwaterOn() { return FSets.GroundwaterOption > kGroundwaterOff; }

// F 67: 1 makes component 0 the water temperature.
inline constexpr int kTemperatureComponent = 1;

// F 329: the positions of the output switches of the result writer. A
// position holds 1 (or, where said, any non-zero value) to ask for its file.
enum WriteFilePosition : int {
  kWriteResultFile = 0,      // the flow restart file
  kWriteBedres = 1,          // above 0: the bed restart file
  kWriteTecplotPlan = 2,
  kWriteTecplotPlanPerBlock = 3,
  kWriteTecplotFE = 4,
  kWriteParaView3D = 5,
  kWriteParaViewPlan = 6,
  kWriteParaViewPlanPerBlock = 7,
  kWritePointFile = 8,
  kWriteBeddata = 9,
  kWriteProfileKind = 10,    // no switch: the profile kind of the profile writer
  kWriteDromek = 11,
  kWriteHabitat = 12,        // non-zero
  kWriteSlopingFraction = 13,  // non-zero
  kWriteDischargeCheck = 14,   // non-zero
};
inline constexpr int kWriteFileOn = 1;
inline bool writeFileAsked(WriteFilePosition p) { return FSets.WriteFileFlag[p] == kWriteFileOn; }
inline bool writeFileSet(WriteFilePosition p) { return FSets.WriteFileFlag[p] != 0; }

// F 48: the extra output codes that ask the result writer for a file.
enum OutputCode : int {
  kOutputNone = 0,
  kOutputHabitat = 5,
  kOutputTecplotPlan = 7,
  kOutputTecplotPlanAndFE = 8,
  kOutputTecplotFE = 9,
  kOutputParaView3D = 10,
  kOutputParaViewPlan = 11,
  kOutputPointFile = 13,
  kOutputBinaryResult = 15,
  kOutputDromek = 17,
  kOutputTecplotPlanPerBlock = 18,
  kOutputParaViewPlanPerBlock = 19,
  kOutputBeddata = 22,
  kOutputTecplotPlan2 = 87,       // as 7
  kOutputTecplotPlanAndFE2 = 88,  // as 8
  kOutputTecplotFE2 = 89,         // as 9
  kOutputParaView3D2 = 90,        // as 10
  kOutputParaViewPlan2 = 91,      // as 11: also the divergence report's plan file
};

// F 212: the extra diagnostic output.
enum DiagnosticCode : int {
  kDiagnosticSlopingFraction = 8,  // fraction of sloping bed area in "rezizo.spe"
  kDiagnosticDischargeCheck = 9,   // discharge check in "rezizo.spe"
  kDiagnosticCellLevels = 12,      // the file cellvol
};

// F 268: the block choice of the plot files. The Tecplot plan file takes
// block n when n is above 1; the finite-element file takes all blocks, those
// that are not nested, or the nested ones.
enum PlotBlockCode : int {
  kPlotAllBlocks = 0,
  kPlotOrdinaryBlocks = 1,  // the finite-element file: the blocks that are not nested;
                            // the ParaView plan file: the last nested block
  kPlotNestedBlocks = 2,
};
inline bool plotBlockNumbered() { return FSets.PlotBlock > kPlotOrdinaryBlocks; }

// F 298 (FoamBoundaryMode): the variants of the OpenFOAM case's patches.
enum FoamBoundaryCode : int {
  kFoamStandardPatches = 0,
  kFoamFreeSides = 1,    // the first j row's side faces as a symmetry patch
  kFoamGroupPatches = 2, // inlet and outlet from the discharge groups, every wall surface fixed
};

// G 27: element 1 of the MPI division is -1 when no division is given.
inline constexpr int kNoMpiDivision = -1;

// F 64, derived: 1 walks a water column up from its stored bottom cell.
inline bool columnWalksUp() { return FSets.ColumnWalkUp == 1; }

// F 105: above this the bed change cuts the surface change since the last
// update where the Froude limit adds nothing.
inline constexpr int kSurfaceIntervalCutsChange = 10000;

// F 264: -1 computes the solid fraction of each bed layer from the spread
// of its grain sizes.
inline constexpr int kPorosityFromSorting = -1;

// F 266: 1 levels the bed corners of a column that fails under seepage.
inline constexpr int kSeepageFailureLevels = 1;
inline bool seepageFailureAsked() { return FSets.SeepageFailureFlag > 0; }

// F 56, F 270 (sweeps, with the variants 200 and 201) and F 198: the slide
// of over-steep bed slopes after each bed change.
inline bool sandSlideSweeps() { return FSets.SandSlideOption > 0; }
inline bool sandSlideAfterBedChange() { return sandSlideSweeps() || FSets.SandSlideFlag > 0; }

// F 159, fourth value, in the block slide: 0 holds the columns without a
// north or south neighbour too.
inline constexpr int kBlockSlideHoldsOpenEdges = 0;

// F 274, as the run holds it: 2 once the bedangle file is read.
inline constexpr int kBedAnglesRead = 2;
inline bool bedAnglesRead() { return BedAngleFileFlag >= kBedAnglesRead; }

// K 6, as the run holds it per equation: 1 the second-order stencil with the
// second-neighbour coefficients.
inline constexpr int kSecondOrderStencil = 1;
inline bool secondOrderStencil(int equation) { return SchemeFlag[equation] == kSecondOrderStencil; }

// F 137, as the run holds it: above 0 a cell may have several neighbours on
// one side (off inside the multigrid).
inline bool multiNeighbourGrid() { return MultiNeighbourFlag > 0; }

// F 236: the yield block. 1 gives block 1 the fixed viscosity; from 2 on the
// generator adds the lower-layer block 2 and its yield ratio; from 6 on the
// coarse levels of the multigrid cover the yielded cells only.
enum YieldBlockCode : int {
  kYieldBlockOff = 0,
  kYieldViscosityBlock1 = 1,
  kYieldLowerLayerBlock = 2,
  kYieldCoarseYieldedOnly = 6,
};
inline bool yieldBlockOn() { return FSets.YieldBlockOption > kYieldBlockOff; }
inline bool yieldLowerLayer() { return FSets.YieldBlockOption >= kYieldLowerLayerBlock; }

// F 164: the linear solver. 20 and below the point sweeps of the equation
// solver; above, the general linear-system solver: 21 to 29 serial methods,
// 31 and 33 the column partitions.
enum SolverMethodCode : int {
  kPointSweepsLast = 20,
  kSerialMethodFirst = 21,
  kSerialMethodLast = 29,
  kParallelMethodFirst = 27,  // 27 on: the parallel point-iterative methods
  kPartitionMethod = 31,
  kPartitionMethodCoupled = 33,
};
inline bool linearSystemSolver() { return FSets.SolverMethod > kPointSweepsLast; }
inline bool serialSolverMethod() { return FSets.SolverMethod >= kSerialMethodFirst && FSets.SolverMethod <= kSerialMethodLast; }
inline bool partitionSolverMethod() {
  return FSets.SolverMethod == kPartitionMethod || FSets.SolverMethod == kPartitionMethodCoupled;
}

// G 50 and F 269: the steps that run without threads. An element 1 (or,
// where read so, 2) runs its step serially.
enum OmpSwitchElement : int {
  kOmpLinearSolvers = 8,
  kOmpGroupInterpolation = 10,  // the interpolation of the discharge groups
  kOmpParentSearch = 11,        // the parent search of nested blocks
};
enum OmpSwitchCode : int { kOmpThreads = 0, kOmpSerial = 1 };

// F 153: 1 keeps the per-cell residual fields.
inline constexpr int kResidualFieldsKept = 1;

// F 253: 1 the serial sediment solver with an exchange source in every bed
// cell.
inline constexpr int kBedCellExchange = 1;

// K 2, second value: 1 lets the flow solvers update the free surface.
inline constexpr int kSurfaceUpdated = 1;

// G 26: 1 computes the free surface of a block.
inline constexpr int kBlockSurfaceComputed = 1;

// F 233: the pressure term of the level-correction equation; 6 and 7 take
// the mean pressure of each water column, 7 also the range of the top
// corners of the nine-point update.
enum ColumnPressureCode : int {
  kColumnMeanPressure = 6,
  kColumnMeanPressureCornerRange = 7,
};
inline bool columnMeanPressure() {
  return FSets.ColumnPressureOption == kColumnMeanPressure || FSets.ColumnPressureOption == kColumnMeanPressureCornerRange;
}

// F 238: nested blocks; 3 and 5 set their levels from the parent blocks
// (5 also maps their points), 4 matches their pressure.
enum NestedLevelCode : int {
  kNestedLevelsFromParent = 3,
  kNestedPressureMatched = 4,
  kNestedLevelsMapped = 5,
};
inline bool nestedLevelsFromParent() {
  return FSets.NestedLevelOption == kNestedLevelsFromParent || FSets.NestedLevelOption == kNestedLevelsMapped;
}

// Free-surface update switches that are off at 0.
inline constexpr int kSurfaceOptionOff = 0;
// F 154: the smoothing after the update; 1 also in the reference-cell and
// kinematic methods.
inline constexpr int kSurfaceSmoothingEveryMethod = 1;
inline bool surfaceSmoothingOn() { return FSets.SurfaceSmoothingOption > kSurfaceOptionOff; }
// F 187: the levels of boundary grid points; 1 copies the level of wet
// points to their dry neighbours, from 2 over that many cells beside the
// G 62 group, -1 the F 250 group.
enum BoundaryLevelCode : int {
  kBoundaryLevelsToDryEdges = 1,
  kBoundaryLevelsOverCells = 2,
  kBoundaryLevelsLifted = -1,
};
// F 271: above 0 the bed-level change enters the continuity source and the
// surface update.
inline bool bedChangeInContinuity() { return FSets.BedChangeContinuity > kSurfaceOptionOff; }
// F 287: above 0 a rule for the outflow discharge of the groups.
inline bool outflowRuleOn() { return FSets.OutflowMode > kSurfaceOptionOff; }
// F 323: above 0 the modular variant of the update.
inline bool modularSurfaceUpdate() { return FSets.ModularSurfaceUpdate > kSurfaceOptionOff; }
// F 325 above 0: the slide of the lower-layer block moves the surface.
inline bool slideSurfaceOn() { return FSets.SlideSurfaceOption > kSurfaceOptionOff; }
// F 116: 1 to 9 the two-dimensional level method of the update.
inline bool surface2DLLOn() { return FSets.Surface2DLLOption >= 1 && FSets.Surface2DLLOption <= 9; }
// F 166: in transient sediment runs the grid is renewed after a surface
// update only with 1.
inline constexpr int kSurfaceRegridAfterUpdate = 1;
// F 143: the pressure samples of the top cells, from 1 summed; 1 and 2 take
// their mean (2 always, 1 with two samples or more), above 2 a line through
// them.
enum SurfacePresAveragingCode : int {
  kPressureSamplesMean = 1,
  kPressureSamplesMeanAlways = 2,
};
inline bool pressureSamplesSummed() { return FSets.SurfacePresAveraging >= kPressureSamplesMean; }
// F 246 first value: the floor of a face's wanted level change, 1 on faces
// against the flow, 2 on every face; third value -5: a supercritical column
// takes the largest Froude number of its neighbours.
enum DepthLimitCode : int { kDepthFloorAgainstFlow = 1, kDepthFloorEveryFace = 2 };
inline constexpr int kSupercriticalFromNeighbours = -5;
// F 283, F 322 and F 179: switches of the level methods that act at 1.
inline constexpr int kSurfaceSwitchOn = 1;
// F 316: the block coupling; 8 limits the pressure to the reference in the
// surface update and in MPI runs.
inline constexpr int kCouplingPressureLimited = 8;
// F 239: at most 9 point sweeps of the level equation start with the
// multigrid solve.
inline constexpr int kSurfaceSweepsWithMultigrid = 9;

// F 48 codes read by the profile writer and the result file: 2 to 6 the
// profile kinds of interres, 12 and 16 the section files of velocities and
// concentrations, 14 interres14, 15 the binary result file.
enum ProfileOutputCode : int {
  kProfileKindFirst = 2,
  kProfileKindLast = 6,
  kOutputSectionVelocities = 12,
  kOutputInterres14 = 14,
  kOutputSectionConcentrations = 16,
};
inline bool binaryResultAsked() { return OutputOption == kOutputBinaryResult; }
// F 329 position 10 above 1, F 309 above 0 and F 48 above 1 ask for profiles;
// F 309 = 101 and position 10 = 16 add the variable list.
inline constexpr int kInterresVariableList = 101;
inline constexpr int kProfileKindVariableList = 16;
inline bool interresAsked() { return FSets.InterresOption > 0; }
inline bool profileKindAsked() { return FSets.WriteFileFlag[kWriteProfileKind] > 1; }

// The run's DebugDumpFlag: 2 once the diverged field is written.
inline constexpr int kDivergedFieldWritten = 2;

// F 308 block mode's level exchange: 1 the water levels of the first and
// last i lines, 2 the bed levels too, 3 also logs the levels received, 4
// also the corners.
enum LevelExchangeCode : int {
  kExchangeWaterLevels = 1,
  kExchangeBedLevelsToo = 2,
  kExchangeLogLevels = 3,
  kExchangeLogCorners = 4,
};

// F 112: 1 regenerates the grid from the koordina file's water level at the
// start; 0 keeps the grid read.
enum InitialRegridCode : int { kInitialGridKept = 0, kInitialRegrid = 1 };

// F 129: the weighting of the geodata points.
enum GeoInterpCode : int { kGeoInverseDistance = 0, kGeoLinearPairs = 1 };

// F 41, F 42: which of the two gave the non-erodible level.
enum FixedBedCode : int { kFixedBedDepth = 41, kFixedBedLevel = 42 };

// F 90: 1 reads the bed roughness per grid point from the bedrough file.
inline constexpr int kRoughnessFromFile = 1;

// F 249: 0 lowers non-erodible levels above the bed to the bed.
inline constexpr int kNonErodibleLowered = 0;

// F 276: 1 lets the unstructured reader set the levels of a group.
inline constexpr int kUnstrucGroupLevelsSet = 1;

// F 263: a group whose boundary type is below 0 was given none.
inline bool groupBoundaryTypeGiven(int g) { return FSets.GroupBoundaryTypeInput[g] >= 0; }

// P 9: non-zero numbers the concentration files.
inline bool numberedOutputOn() { return PSets.NumberedOutput != 0; }

// F 337: an entry of BlockGroupDischargeGiven is non-zero when a data set
// named it.
inline bool blockGroupDischargeGiven(int block, int group) { return FSets.BlockGroupDischargeGiven[block][group] != 0; }

// F 306: above 0 the fracres file is not read.
inline bool fracresSkipped() { return FSets.SkipFracres > 0; }

// F 274: above 0 the bedangle file is read (the run's value becomes 2 once
// it is).
inline bool bedAngleFileAsked() { return BedAngleFileFlag > 0; }

// F 64: the grid algorithms that parts of the generator and the cell
// builder test for by name.
enum GridAlgorithmCode : int {
  kGridCellsFromBed = 2,          // the cell builder's extra pass
  kGridSurfaceLayer = 4,          // the surface-layer rule of the depth columns
  kGridUnstructuredExtra = 9,     // extra arrays of the unstructured grid
  kGridWaterlineCorners = 10,     // corners on the waterline
  kGridSharedPointsPaired = 15,   // shared points, paired bottom cells
};

// F 64: the values that name a vertical algorithm of the grid generator
// (grid/generator/unstructure.cpp); with any other it builds no cells.
inline bool gridAlgorithmBuildsCells(int algorithm) {
  return (algorithm >= 0 && algorithm <= 15) || (algorithm >= 30 && algorithm <= 33) ||
         (algorithm >= 35 && algorithm <= 38) || algorithm >= 100;
}

// F 68: 1 and every value above 2 make the generator append the
// depth-averaged 2D layer.
inline bool depthAveragedLayerAppended() {
  return FSets.Hydrostatic == kFlowHydrostatic || FSets.Hydrostatic > kFlowGroupAreasOnly;
}
// F 311: 1 builds the depth-averaged layer over all columns of block 1.
inline constexpr int kLayer2DBuilt = 1;

// F 156, as the run holds it: the pause points around the grid generator.
enum PausePointCode : int { kPauseBeforeGrid = 1, kPauseAfterGrid = 2 };

// Grid-generator switches that act at 1 (F 159 first and third values,
// F 230, F 231, F 232 second value, F 315).
inline constexpr int kGridSwitchOn = 1;
// ... those that act above 0, and F 165, which acts at any value but 0.
inline bool gridSwitchSet(int value) { return value > 0; }
inline constexpr int kGridSwitchOff = 0;

// G 25, as the run holds it: above 0 block b belongs to the block group.
inline bool blockInGroup(int b) { return BlockGroup[b] > 0; }

// F 238, in the generator: 1 sets the water surface of the nested blocks to
// NestedLevel, 2 their bed.
enum NestedGridLevelCode : int { kNestedSurfaceGiven = 1, kNestedBedGiven = 2 };

// F 319: the MPI side exchange of the point counts; above 0 exchanged, 2
// also logged.
enum SideExchangeCode : int { kSideCountsExchanged = 1, kSideCountsLogged = 2 };

// F 114: 20 makes the generator fill the bottom-cell neighbours of cells
// without a side neighbour.
inline constexpr int kPressureGradientBedNeighbours = 20;

// The triangular cells' variants below 30 adjust the wet and dry points.
inline constexpr int kTriangleWetDryAdjustLast = 29;

// F 289, first value: 0 builds the standard groundwater block.
inline constexpr int kGroundwaterBlockStandard = 0;

// F 147: the copy of the old grid kept for the interpolation and the
// interpolation itself: 0 by the cell-centre heights, 1 by the cell counts,
// 2 by the half heights.
enum RegridInterpCode : int { kRegridByCentres = 0, kRegridByCounts = 1, kRegridByHalfHeights = 2 };
// F 147: the filling of new water columns: 2 all variables, otherwise the
// pressure-based filling, 0 also with a hint in the extrapolation report.
enum ExtrapolationCode : int { kExtrapolationHinted = 0, kExtrapolationPressure = 1, kExtrapolationAll = 2 };

// F 261: the nested-block coupling; 10 is a case that needs no parent search.
inline constexpr int kNestCouplingWithoutSearch = 10;

// F 111: 1 calls an empty routine in place of the bed-concentration formula.
inline constexpr int kSedFormulaHook = 1;

// F 160: the pick-up limit; 0 the bed cell's own active layer, other values
// the weighted 3 x 3 neighbourhood.
inline constexpr int kErosionFromOwnLayer = 0;

// F 78: the transverse bed-slope flux, at the second sediment iteration (1)
// or the middle one (3); 10 scales the critical shear by the grading.
enum SlopeFluxCode : int { kSlopeFluxSecondIteration = 1, kSlopeFluxMiddleIteration = 3, kSlopeFluxGraded = 10 };

// F 261 in the sediment solve: 12 couples the nested sources inside the
// iterations, 2 after them.
enum NestSedimentCode : int { kNestSourcesAfterSolve = 2, kNestSourcesInSolve = 12 };

// F 71: above 0 the stratification damping; 3 its variant with the minimum
// vertical diffusivity.
inline bool stratificationDampingOn() { return FSets.TurbDensFlag > 0; }
inline constexpr int kStratificationMinimumVertical = 3;

// F 251: the fits of the Shields curve, 0 to 3.
inline constexpr int kShieldsCurveLastFit = 3;

// F 60: 1 takes the reference level of van Rijn's concentration from d90,
// the bed forms and the depth.
inline constexpr int kRefLevelFromBed = 1;

// F 182 and F 320: above 0 the bed-slope correction of the critical shear,
// and the copy of k into the inflow cells.
inline bool slopeCorrectionOn() { return FSets.SlopeCorrectionOption > 0; }
inline bool inflowTurbulenceCopied() { return FSets.InflowCopyOption > 0; }

// F 202: the inflow profile, above 0 logarithmic; 2 follows the bed under
// each cell.
inline bool logInflowProfile() { return FSets.InflowProfileOption > 0; }
inline constexpr int kInflowProfileFromCellBed = 2;

// F 188: the cells of the sediment computation; 0 all, -1 all active
// blocks, n above 0 block n.
inline constexpr int kSedimentAllCells = 0;

// F 156, in the sediment loop: 103 turns into 12, which notes a passed pause.
enum SedimentPauseCode : int { kPauseSedimentPassed = 12, kPauseSediment = 103 };

// F 255: the bed-change step of the sediment loop; other values move the
// corner points directly.
enum BedChangeMethodCode : int { kBedChangeColumns = 0, kBedChangeOrdered = 1, kBedChangePoints = 3 };
// The sediment loop's step solves no flow and only renews the group areas:
// F 68 = 2 where the flow-solver table picks it (F 328 1 and F 170 take
// precedence and solve the flow).
inline bool sedimentStepSolvesNoFlow() {
  return flowSolverRow(FlowSolverChoice).sedimentStep[0] == FlowSolution::GroupAreas;
}
// The sediment loop moves the bed by the corner move, without a grid update:
// with no flow solved, or a bed-change method that is none of the steps.
inline bool bedMovedByCorners() {
  return sedimentStepSolvesNoFlow() ||
         (FSets.BedChangeMethod != kBedChangeColumns && FSets.BedChangeMethod != kBedChangeOrdered &&
          FSets.BedChangeMethod != kBedChangePoints);
}

// F 128: 1 sets the pressures to 0 at every iteration of the sediment loop.
inline constexpr int kPressureZeroedPerStep = 1;

// F 310: the thickness check of the bed layers; 0 stops, 1 and 2 correct
// them, 2 also after a read fracres file or F 306.
enum ThicknessCheckCode : int { kThicknessStops = 0, kThicknessCorrected = 1, kThicknessCorrectedAlways = 2 };

// F 84, in the sediment loop: 10 deflects the near-bed velocity by the bed
// slope, as F 78 = 1 does with one size.
inline constexpr int kBedLoadSlopeDeflection = 10;

// F 30, first flag: 2 empties bed layer 1 at the start of the loop.
inline constexpr int kBedLayer1Emptied = 2;

// F 214 to F 217: each bank correction is on above 0.
inline constexpr int kBankCorrectionOff = 0;

// F 144, in the eddy viscosity: 2 and 4 smooth the viscosity over the bed
// forms, 4 the vertical one too.
enum BedSmoothViscosityCode : int { kBedSmoothViscosity = 2, kBedSmoothViscosityVertical = 4 };
inline bool bedSmoothViscosity() {
  return FSets.BedSmoothOption == kBedSmoothViscosity || FSets.BedSmoothOption == kBedSmoothViscosityVertical;
}

// F 121: above 0 k and epsilon get no production and sink terms.
inline bool turbulenceSourcesSkipped() { return FSets.SkipTurbSourcesFlag > 0; }

// F 70: 3 (and 5 in part of the wall functions) takes the viscous sublayer
// below y+ = 11.63.
enum WallSublayerCode : int { kViscousSublayer = 3, kViscousSublayerPartly = 5 };

// F 150, second value: non-zero keeps kappa 0.4 near the bed.
inline bool kappaKeptConstant() { return FSets.KappaConstFlag != 0; }

// F 312: above 0 the wall distance is enlarged where the flow reverses.
inline bool wallDistanceEnlarged() { return FSets.ReversedFlowWallDistance > 0; }

// F 305, F 92 and F 185: wall-law switches that act at 1.
inline constexpr int kWallLawSwitchOn = 1;

// F 15: the wall law; 0 rough, 5 smooth, 8 transitional.
enum WallLawCode : int { kWallLawRough = 0, kWallLawSmooth = 5, kWallLawTransitional = 8 };
// The codes the wall functions have a law for: the rough law and its
// branches 11 and 19, the smooth law, the transitional law and its branch 9.
// Any other code of F 15 would leave the walls without friction.
inline bool hasWallLaw(int code) {
  return code == kWallLawRough || code == 11 || code == 19 || code == kWallLawSmooth || code == kWallLawTransitional ||
         code == 9;
}

// F 51, F 80: 1 adds the Coriolis source.
inline constexpr int kCoriolisOn = 1;

// F 74: the order of the transient term and the under-relaxation of the
// momentum equations; 0 the transient term before, 1 after.
enum TransientOrderCode : int { kTransientBeforeRelaxation = 0, kTransientAfterRelaxation = 1 };

// F 85: non-zero: a continuity defect neither stops the solver nor is said.
inline bool continuityErrorIgnored() { return FSets.IgnoreContinuityError != 0; }

// F 327, F 223, F 226, F 221, F 186, F 184, F 96, F 93, F 62 and F 293:
// switches of the flow solvers that act at 1.
inline constexpr int kFlowSwitchOn = 1;

// F 69, fourth value: 0 solves the W momentum equation, 1 to 5 take W from
// continuity.
inline bool wFromContinuity() { return FSets.WContinuityOption != 0; }

// G 50: the momentum sources (element 2) and the k coefficients (element 0).
enum OmpFlowElement : int { kOmpKCoefficients = 0, kOmpMomentumSources = 2 };

// F 261 in the flow steps: 1 to 9 couple the nested sources, 11 to 19 by the
// second transfer, 3 once more after the k and epsilon steps.
inline bool nestSourcesCoupled() { return FSets.NestCouplingOption > 0 && FSets.NestCouplingOption <= 9; }
inline bool nestSecondTransfer() {
  return FSets.NestCouplingOption > kNestCouplingWithoutSearch && FSets.NestCouplingOption <= 19;
}
inline constexpr int kNestSourcesAfterTurbulence = 3;

// K 5: 10 solves the equation with the multigrid.
inline constexpr int kSolverMultigrid = 10;

// F 156, in the groundwater computation: 3 pauses around the corrections.
inline constexpr int kPauseCorrections = 3;

// F 171: the pressure-velocity coupling; 2 to 5 have no pressure equation
// of their own in the modular solver.
inline constexpr int kCouplingWithoutPressureFirst = 2;

// F 311: 0 builds no depth-averaged layer.
inline constexpr int kLayer2DNone = 0;

// F 171: the pressure-velocity coupling of the inner iteration. 0 and 1 run
// the momentum equations and the pressure correction; 2, 4 and 5 start with
// the pseudo-velocity pressure step; 3 adds a second corrector; 4 and 5 run
// no pressure correction, and 5 no momentum equations either.
enum CouplingCode : int {
  kCouplingSimple = 0,
  kCouplingConsistent = 1,        // the pressure step takes the relaxed inverse centre coefficients
  kCouplingPseudoVelocity = 2,
  kCouplingSecondCorrector = 3,
  kCouplingPseudoMomentum = 4,    // pseudo-velocity step and momentum, no pressure correction
  kCouplingVelocityUpdate = 5,    // pseudo-velocity step and the velocity update alone
};
inline bool pseudoVelocityCoupling() {
  return FSets.CouplingOption == kCouplingPseudoVelocity || FSets.CouplingOption == kCouplingPseudoMomentum ||
         FSets.CouplingOption == kCouplingVelocityUpdate;
}
inline bool pressureCorrectionCoupling() {
  return FSets.CouplingOption != kCouplingPseudoMomentum && FSets.CouplingOption != kCouplingVelocityUpdate;
}
// 0 and 1 (and below) add the relaxed correction to the pressure.
inline bool pressureCorrectedBySimple() { return FSets.CouplingOption <= kCouplingConsistent; }

// F 113, as the run holds it: the interpolation of the face fluxes.
enum FluxSchemeCode : int {
  kFluxStandard = 0,              // with F 69 sixth value 0; above 0 the density-corrected form
  kFluxStandardGiven = 1,
  kFluxSurfaceHeightTest = 2,
  kFluxOneSidedFirst = 3,
  kFluxOneSidedFirstLimited = 4,
  kFluxOneSidedSecondDryTest = 5,
  kFluxOneSidedSecondHalfWeights = 6,
  kFluxHalfWeightsLimited = 7,    // also the scheme a diverging run flips to and from 0
  kFluxHalfWeightsTriangles = 8,
};

// F 69, sixth value: above 0 the density-corrected face flux.
inline bool densityCorrectedFluxOn() { return FSets.DensityCorrectedFlux > 0; }
inline constexpr int kDensityCorrectedFluxOff = 0;

// F 200: the setting of the residual normalisation; 0 from the discharges of
// the groups, 2 from the values given.
enum ResidualNormCode : int { kResidualNormFromGroups = 0, kResidualNormKEpsGiven = 1, kResidualNormGiven = 2 };

// F 181: the weight of the water in the W equation; 1 to 3 its forms, 2 the
// cell's own weight alone, 3 also shared with both neighbours. 0 shifts the
// pressure correction to the reference cell.
enum GravityCode : int { kGravityOff = 0, kGravityEndCellsShared = 1, kGravityOwnWeight = 2, kGravityAllShared = 3 };
inline bool gravityInVerticalMomentum() {
  return FSets.GravityOption >= kGravityEndCellsShared && FSets.GravityOption <= kGravityAllShared;
}

// F 176: the side-wall friction, above 0; 3 and 4 scale it by the bed-form
// height over the depth, 2 and 4 act only beside cells whose bottom
// coefficient is zero.
enum SideFrictionCode : int {
  kSideFrictionEverywhere = 1,
  kSideFrictionBottomCells = 2,
  kSideFrictionBedForms = 3,
  kSideFrictionBedFormsBottomCells = 4,
};
inline bool sideFrictionOn() { return FSets.SideFrictionOption > 0; }
inline bool sideFrictionBottomCellsOnly() {
  return FSets.SideFrictionOption == kSideFrictionBottomCells || FSets.SideFrictionOption == kSideFrictionBedFormsBottomCells;
}

// F 90: 2 to 6 compute the roughness per bed cell from the grains and the
// bed forms; any value above 0 gives the roughness a source of its own.
enum RoughnessCode : int { kRoughnessFromBedCellsFirst = 2, kRoughnessFromBedCellsLast = 6 };
inline bool roughnessFromBedCells() {
  return FSets.RoughnessOption >= kRoughnessFromBedCellsFirst && FSets.RoughnessOption <= kRoughnessFromBedCellsLast;
}
inline bool roughnessOptionOn() { return FSets.RoughnessOption > 0; }

// F 202: 0 the uniform inflow profile.
inline constexpr int kInflowProfileUniform = 0;

// F 69, first value: the density source with temperature; 1 and below the
// cumulative differences, 2 and 3 the column means, 3 scaled per column;
// above 0 also the stratification term of the W equation.
enum DensitySourceCode : int { kDensityCumulative = 1, kDensityColumnMean = 2, kDensityColumnMeanScaled = 3 };
inline bool densityColumnMean() {
  return FSets.DensitySourceMethod == kDensityColumnMean || FSets.DensitySourceMethod == kDensityColumnMeanScaled;
}
inline bool stratificationTermOn() { return FSets.DensitySourceMethod > 0; }

// F 69, seventh value: the initial temperature; 0 from the G 40 profile,
// 1 two halves of each block, 2 by the depth below the W 1 level.
enum TempInitCode : int { kTempFromProfile = 0, kTempBlockHalves = 1, kTempByDepth = 2 };

// F 64: 0 the standard grid algorithm.
inline constexpr int kGridStandard = 0;

// F 291: the steep-bed cells. First value: 1 relaxes the solution half and
// half, 2 by 0.8 towards the old value in single-cell columns. Second value:
// 1 to 3 double the centre coefficient, 1 in single-cell columns only, 3 of
// the steep cells' neighbours too. Third value: above 0 divides the velocity
// correction.
enum SteepBedRelaxCode : int { kSteepBedHalfRelaxed = 1, kSteepBedSingleCellsRelaxed = 2 };
enum SteepBedSourceCode : int {
  kSteepBedCentreSingleCells = 1,
  kSteepBedCentre = 2,
  kSteepBedCentreAndNeighbours = 3,
};
inline bool steepBedSourcesOn() {
  return FSets.SteepBedSourceOption >= kSteepBedCentreSingleCells && FSets.SteepBedSourceOption <= kSteepBedCentreAndNeighbours;
}
inline bool steepBedCorrectionDivided() { return FSets.SteepBedCorrDivisor >= 1; }

// F 208: above 0 the second-order time derivative.
inline bool secondOrderTime() { return FSets.SecondOrderTimeFlag > 0; }
inline constexpr int kFirstOrderTime = 0;

// F 223: 1 checks the neighbour coefficients, 2 also prepares the
// second-order ones; above 0 the check's coefficients are set up.
inline constexpr int kCoefficientCheckSecondOrder = 2;
inline bool coefficientCheckOn() { return FSets.CoefficientCheck > 0; }

// F 292: the pseudo-time term; 1 in all cells, 2 in the triangular cells,
// 3 in all cells from the third iteration.
enum PseudoTimeCode : int { kPseudoTimeAll = 1, kPseudoTimeTriangles = 2, kPseudoTimeLater = 3 };

// F 135, F 115 and F 126: switches of the flow solvers that act above 0.
inline bool surfaceSlopeForceOn() { return FSets.SurfaceSlopeForceFlag > 0; }
inline bool vegetationOn() { return FSets.VegetationOption > 0; }
inline bool zoneFluxesSkipped() { return FSets.SkipZoneFluxFlag > 0; }

// F 75: 1 adds the buoyancy of the temperature to the W equation; 0 leaves
// the temperature to the density sources.
enum TempDensityCode : int { kTempDensityOff = 0, kTempDensityBuoyancy = 1 };

// F 104: a non-zero factor damps isolated cells.
inline bool isolatedCellDampingOn() { return FSets.IsolatedCellDamping != 0; }

// F 289: 4 the sand slide at the first inner iteration; F 289 fourth value
// above 0 damps the velocities of the yield block.
inline constexpr int kYieldSandSlide = 4;
inline bool blockDampingOn() { return FSets.BlockDampOption > 0; }

// The run's DebugDumpFlag (F 257): above 0 the cell debug dump.
inline bool debugDumpOn() { return DebugDumpFlag > 0; }

// F 258: 0 solves the pressure correction; 100 and 101 set the pressure from
// the continuity source alone (101 adds it), any other value skips the
// solution and the corrections.
enum PressureSolveCode : int { kPressureSolved = 0, kPressureFromSource = 100, kPressurePlusSource = 101 };
inline bool pressureCorrectionSkipped() { return FSets.SkipPressureSolve > 0; }

// F 7 letter E: 1 fixes the cells without inflow.
inline constexpr int kSinkCellsFixed = 1;

// F 313: with the debug letter D, above 4 the boundary logs the
// cross-section counts, above 5 each line.
inline constexpr int kExchangeLogSections = 5;
inline constexpr int kExchangeLogLines = 6;

// F 156: 100 and 101 move the pause to the points 3 and 1 when point 3 is
// reached.
enum PauseMoveCode : int { kPauseMovedToCorrections = 100, kPauseMovedToGrid = 101 };

// F 316: the coupling of block interfaces. 1 and 2 terms in the momentum
// sources, 3 the exchange after the pressure solution, 4 to 6 additions to
// the centre coefficient of the pressure correction, 7 and 8 cut the
// upstream fluxes of high pressure (8 also limits the pressure).
enum BlockCouplingCode : int {
  kCouplingNeighbourPressures = 1,
  kCouplingInterfacePressures = 2,
  kCouplingPressureExchanged = 3,
  kCouplingCentreTiny = 4,
  kCouplingCentreSmall = 5,
  kCouplingCentreUnit = 6,
  kCouplingUpstreamCut = 7,
};
inline bool upstreamHighPressureCut() {
  return FSets.BlockCouplingMode == kCouplingUpstreamCut || FSets.BlockCouplingMode == kCouplingPressureLimited;
}

// P 11: the extra monitor line of the fast solver.
enum MonitorCode : int { kMonitorAmount = 1, kMonitorSurfaceConc = 2, kMonitorTopVelocity = 3, kMonitorCounts = 4 };

// F 235: above 8 the second pass of the triangular cells, with the point
// sweeps below 20; above 0 the triangle report.
inline bool triangleVariantOn() { return FSets.TriangleVariant > 0; }
inline bool triangleSecondPass() {
  return FSets.TriangleVariant > kTriangleSurfaceValuesFirst && FSets.SolverMethod < kPointSweepsLast;
}

// K 6: 10 on the deferred higher-order correction of the convection, with
// the limiters 10 to 17; 18 and above keep first-order upwind.
enum LimiterSchemeCode : int {
  kLimitedSchemeFirst = 10,
  kLimiterQuick = 10,
  kLimiterThirdOrderUpwind = 11,  // not limited
  kLimiterSmart = 12,
  kLimiterHQuick = 13,
  kLimiterVanLeer = 14,
  kLimiterSuperbee = 15,
  kLimiterMinmod = 16,
  kLimiterSecondOrderUpwind = 17,
  kLimiterFirstOrderUpwind = 18,
};
inline bool deferredCorrectionScheme(int equation) { return SchemeFlag[equation] >= kLimitedSchemeFirst; }

// F 261 in the k step: 13 couples the nested sources once more, by the
// second transfer.
inline constexpr int kNestSecondTransferTurbulence = 13;
// F 261, the forms of the second transfer: 16 and 17 add the nested cells'
// volume shares (17 only in blocks nested more than once), 18 draws the donors
// of the outflow records, 19 replaces the covered sources; the others draw
// the parents to the nested cells.
enum NestTransferCode : int {
  kNestVolumeShares = 16,
  kNestVolumeSharesDeeper = 17,
  kNestDonorsToOutflow = 18,
  kNestCoveredSourcesReplaced = 19,
};

// F 69, fourth value: above 0 the vertical flux follows from continuity
// after the corrections (wFromContinuity tests any non-zero value). 1, 3 and
// 4 walk each column down from its top cell (1 relaxes W, 4 balances the
// defects first), 2 sets W from the continuity source, 5 walks up from the
// bottom cell.
inline bool verticalFluxFromContinuity() { return FSets.WContinuityOption > 0; }
enum WContinuityCode : int {
  kWFromTopRelaxed = 1,
  kWFromSource = 2,
  kWFromTop = 3,
  kWFromTopBalanced = 4,
  kWFromBottom = 5,
};

// F 271: 1 the pressure-correction coefficients of the bed cells, 1 and 2
// the column level correction.
enum BedChangeContinuityCode : int { kBedChangeBedCoefficients = 1, kBedChangeColumnLevels = 2 };
inline bool bedChangeColumnLevels() {
  return FSets.BedChangeContinuity == kBedChangeBedCoefficients || FSets.BedChangeContinuity == kBedChangeColumnLevels;
}

// F 287: the outflow discharge of the groups; 2 the mass balance, 3 the
// larger of balance and given discharge, 4 the smaller, 5 and 6 the balance
// bounded by factors of the given discharge (6 with the factors it reads),
// 7 as 3 with the storage of the last surface update in the continuity
// source.
enum OutflowModeCode : int {
  kOutflowBalance = 2,
  kOutflowLarger = 3,
  kOutflowSmaller = 4,
  kOutflowBounded = 5,
  kOutflowBoundedFactorsRead = 6,
  kOutflowLargerWithStorage = 7,
};

// F 114, and the schemes the yield-block solution gives its two blocks: the
// differences of the pressure-gradient source. 0 and 5 first order (5 not
// in the full form), 1 and 2 of the piezometric pressure, 3 second order
// horizontally, 4 and 7 terrain-following (7 blended by the yield ratio),
// 6 from the level areas, 8 none (the weight of the water in the W equation
// carries the pressure), 9 on the low-face form, from 20 with the
// bottom-cell neighbours.
enum PressureGradientCode : int {
  kGradientFirstOrder = 0,
  kGradientPiezometric = 1,
  kGradientPiezometricSecond = 2,
  kGradientSecondOrderHorizontal = 3,
  kGradientTerrainFollowing = 4,
  kGradientFirstOrderPartial = 5,
  kGradientLevelAreas = 6,
  kGradientTerrainFollowingYield = 7,
  kPressureGradientWeighted = 8,
};

// F 69, fifth value: 0 the standard differences of the pressure gradient at
// boundaries.
inline constexpr int kBoundaryGradientStandard = 0;

// G 50 elements of the flow steps that run serially at 1 (the SIMPLE
// corrections) or at any value but 0 (the k and epsilon completion).
enum OmpFlowStepElement : int { kOmpSimpleCorrections = 4, kOmpTurbulenceFinish = 9 };

}  // namespace quelm

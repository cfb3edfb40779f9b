// The control values: one record per data-set letter, one member per value,
// named by what it holds, its data set in the comment. The one store of them
// (ControlValues) is written by the control reader alone (its writer,
// control/values.h) and by the tests through their hook
// (tests/support/control_values.h); every other reader sees each record
// through its const reference (FSets, GSets, ...), so a write anywhere else
// does not compile. A value the run changes is a run value
// (model/run_values.h) started from it.
#pragma once

#include "model/params_b.h"
#include "model/params_f160_337.h"
#include "model/params_f1_159.h"
#include "model/params_gkptw.h"
#include "model/params_qsnimhl.h"

namespace quelm {

// The F data sets: run options, physics and numerics.
struct FValues {
  // F 1 to 49
  char DebugLetter = 'N';  // F 1
  char RunChoice[20] = {0};  // F 2: task letters at positions 0..9
  double F3Real1 = 0;  // F 3
  double F4Real1 = 0.5;  // F 4
  int SedIterations = 50;  // F 4
  double F4Real3 = 0.01;  // F 4
  double SlopeCorrAngle = 1.0;  // F 5
  double BedConcCoef = 0.015;  // F 6
  double BedConcExpShear = 1.5;  // F 6
  double BedConcExpGrain = 0.3;  // F 6
  char RunOptions[20] = {0};  // F 7: option letters at positions 1..8
  int SinkCellFix = 0;  // F 7 letter E
  int F7OptionPG = 0;  // F 7 letters P (1) and G (2)
  double F8Real1 = 0.1;  // F 8
  double F9Real1 = 1.0;  // F 9
  char SedimentFormula = 'R';  // F 10
  double SedDensity = 2.65;  // F 11
  double ShieldsCritical = -0.047;  // F 11
  double F12Real1 = 1.0;  // F 12
  double F13Real1 = 0;  // F 13
  double ArtViscosity = 0;  // F 14
  int WallLawType = 0;  // F 15, F 120
  double RoughnessGiven = -2.0;  // F 16
  double TimeStepGiven = 1e-20;  // F 17, F 33
  double ConcBuoyancyFactor = 0;  // F 18
  double F19Real1 = 0;  // F 19
  int NoRunRepetitions = 1;  // F 20
  double RhieChowRelaxGiven = 1.0;  // F 21
  double F23Real1 = 0;  // F 23
  double F23Real2 = 0;  // F 23
  int TurbulenceModel = 0;  // F 24
  double F25Real1 = 0.35;  // F 25, F 22
  double F25Real2 = 2.0;  // F 25, F 22
  double F25Real3 = 0.5;  // F 25
  double F25Real4 = 0.8;  // F 25
  int F25Int5 = 5;  // F 25
  double SolidFraction = 0.5;  // F 26
  int F27Int1 = 0;  // F 27
  int F28Int1 = 0;
  int F28Int2 = 0;
  int F28Int3 = 0;  // F 28
  double F28Real4 = 0;  // F 28
  int BedConcFlags[6] = {0};  // F 30
  double F31Real1 = 0;
  double F31Real2 = 0;  // F 31
  double F32Real1 = 0;  // F 32
  int InnerIterMax = 1;  // F 33
  double ArtEddyVisc = 0;  // F 34
  double F35Real1 = 0;  // F 35
  int FreeSurfaceOption = 0;  // F 36
  int FlagTSC = 0;  // F 37
  double ResPrintFactor = 1e12;  // F 38
  double F39Real1 = 0;  // F 39
  double BuoyancyFactor = 0;  // F 40
  double FixedBedDepth = 0;  // F 41
  double FixedBedLevel = 0;  // F 42
  int FixedBedChoice = 0;  // F 41 (41), F 42 (42)
  double GeoExactDistance = 0.05;  // F 47
  double GeoSearchRadius = 1e10;  // F 47
  int OutputOptionGiven = 0;  // F 48

  // F 50 to 109
  int NoComponents = 0;  // F 50, F 67
  double CoriolisParameter = 0;  // F 51, F 80
  int CoriolisFlag = 0;  // F 51, F 80
  double Wind[3] = {0, 0, 0};  // F 52: speed and two direction components
  int PrintInterval = 100;  // F 53
  int F53Int2 = 0;
  int F53Int3 = 0;  // F 53
  int TimeoInterval = 1;  // F 53
  double TransientConvergence = 0.002;  // F 54
  int SandSlideOption = 0;  // F 56, F 270
  double SandSlideSlope = 1.0;  // F 56, F 270
  int F58Int1 = 0;
  int F58Int2 = 0;
  int F58Int3 = 0;  // F 58
  int SurfacePointMethod = 1;  // F 58, F 227
  double F58Real5 = 0;
  double F58Real6 = 0;
  double F58Real7 = 0;  // F 58
  double F58Real8 = 0;
  double F58Real9 = 0;
  double F58Real10 = 0;  // F 58
  int RefLevelOption = 0;  // F 60
  int F60Int2 = 0;  // F 60
  double TimeWeight = 0;  // F 61
  int TransientComponentsFlag = 0;  // F 62
  int ConcSecondOrderFlag = 0;  // F 63
  int GridAlgorithm = 0;  // F 64
  int ColumnWalkUp = 1;  // F 64
  int MaxCeller = 50000;  // F 65
  int MaxFlater = 80000;  // F 65
  int MaxPoints = 50000;  // F 65
  int MaxNestBoundSurf = 10000;  // F 65
  int MaxConnSurfaces = 1000;  // F 65
  double ParentBlendWeight = 0;  // F 66
  int TemperatureFlag = 0;  // F 67
  int Hydrostatic = 0;  // F 68
  int DensitySourceMethod = 0;  // F 69

  // Its codes: kBedFacePressureTermOff (model/params_named.h).
  // F 69, second integer, in the density source: 3 takes the horizontal
  // density differences along the depth-following levels.
  int PressureDensityVariant = 0;  // read as F69Int2 in control.new and the value table

  // Its codes: BedFaceCorrectionCode (model/params_named.h).
  int BedFaceCorrection = 0;  // F 69; read as F69Int3 in control.new and the value table
  int WContinuityOption = 0;  // F 69

  // F 69, fifth integer: not 0 gives the coupled solver's pressure gradient
  // second-order one-sided differences at boundaries.
  int BoundaryPressureGradientOrder = 0;  // read as F69Int5 in control.new and the value table

  // F 69, sixth integer: above 0 with FluxScheme 0 or above 8 the face fluxes
  // take the density-corrected variant.
  int DensityCorrectedFlux = 0;  // F 69; read as F69Int6 in control.new and the value table
  int TempInitMethod = 0;  // F 69
  int WallSublayerOption = 0;  // F 70
  int TurbDensFlag = 0;  // F 71
  double MinGamma = 0.001;  // F 72
  int WindDragFormula = 0;  // F 73
  int TransientAfterRelaxFlag = 0;  // F 74
  double RefTemperature = 0;  // F 75
  int TempDensityFlag = 0;  // F 75
  double DiffFactorHoriz = 1.0;  // F 76
  double DiffFactorVert = 1.0;  // F 76
  double DampingSplit = 0;  // F 76
  double ConstViscHoriz = 1.0;  // F 77
  double ConstViscVert = 1.0;  // F 77
  int SlopeFluxOption = 0;  // F 78
  double SlopeFluxCoef = 0.6;  // F 78
  int NoBedWQArrays = 0;  // F 79 (NoSizes, its second value, is G 1's)

  // F 80, second real: factor of the Coriolis damping term in the centre
  // coefficient.
  double CoriolisDamping = 0;  // F 80; read as F80Real2 in control.new and the value table
  int MaxTimeSteps = 200;  // F 81
  double DampExpVisc = -0.5;  // F 82
  double DampCoefVisc = 10;  // F 82
  double DampExpDiff = -1.5;  // F 82
  double DampCoefDiff = 3.33;  // F 82
  double BedLoadCoef = 0.053;  // F 83
  double BedLoadExpShear = 2.1;  // F 83
  double BedLoadExpGrain = 0.3;  // F 83
  double BedLoadExpDiam = 1.5;  // F 83
  int BedLoadOption = 0;  // F 84
  int IgnoreContinuityError = 0;  // F 85
  double MinWaterDepth = 0.001;  // F 86, F 94
  double CellCountExponent = 0.6;  // F 87
  double MaxGamma = 1000;  // F 88
  double MaxCornerFraction = 0.5;  // F 89
  int RoughnessOption = 0;  // F 90
  int iPresGiven = 0;
  int jPresGiven = 0;  // F 91
  int RoughnessLayerOption = 0;  // F 92, F 95
  double F93Real1 = 1.0;  // F 93
  int SupercriticalFlag = 0;  // F 93
  double DryDepthGiven = -0.001;  // F 94, F 86
  double OneCellDepthGiven = 0.01;  // F 94, F 86
  double RoughnessLayerFactor = 0.5;  // F 95
  double RoughnessDragCoef = 0.2;  // F 95
  int FixedCellFlag = 0;  // F 96
  int BlockCorrectionMode = 0;  // F 98
  int GridUpdateInterval = 1;  // F 99
  int F101Intervals[5] = {0};  // F 101: 1..4 as read, 0 the smallest of them >= 1
  int WetDryEdgeMode = 0;  // F 102
  int BedFormOption = 0;  // F 103
  int IsolatedCellDamping = 0;  // F 104
  int SurfaceMethodInterval = 10;  // F 105
  double ActiveLayerThickness = -1.0;  // F 106
  double SlopeCotNeg = 1.23;  // F 109
  double SlopeCotPos = 0.78;  // F 109
  double MinSlopeFactor = 0.2;  // F 109

  // F 110 to 159
  double MaxProfileExponent = 2.0;  // F 110
  double MinProfileFactor = 0.01;  // F 110
  int SedFormulaHookFlag = 0;  // F 111
  int InitialRegridFlag = 0;  // F 112
  int FluxSchemeGiven = 0;  // F 113
  int FluxSchemeInput = 0;  // F 113
  int PressureGradientScheme = 0;  // F 114
  int VegetationOption = 0;  // F 115
  int Surface2DLLOption = 0;  // F 116
  int F120Int1 = 0;  // F 120
  int SkipTurbSourcesFlag = 0;  // F 121
  int F125Int1 = 0;  // F 125
  int SkipZoneFluxFlag = 0;  // F 126
  int PressureAfterSurfaceOption = 0;  // F 128
  int GeoInterpMethod = 0;  // F 129
  int NestI1 = 0;
  int NestI2 = 0;  // F 130
  int NestJ1 = 0;
  int NestJ2 = 0;  // F 130
  double Cohesion[CohesionTableSize] = {0};  // F 131
  double LimitFroude = 0;  // F 132
  int NoBedLayers = 2;  // F 134
  int SurfaceSlopeForceFlag = 0;  // F 135
  double EdgeSlope = 0;  // F 136
  int MultiNeighbourFlagGiven = 0;  // F 137
  double MinKinen = 1e-20;  // F 138
  double MinUplus = 1.0;  // F 139
  double MinUplus2 = 1.0;  // F 139
  int F140Int1 = 0;  // F 140
  double F141Real1 = 0;  // F 141
  int SurfacePresAveraging = 0;  // F 143
  int BedSmoothOption = 0;  // F 144
  double BedSmoothCoef = 0;  // F 144
  int NoExtrapolationSweeps = 20;  // F 147
  int RegridInterpMethod = 2;  // F 147
  int ExtrapolationOption = 1;  // F 147
  double NewCellVelFactor = 0.2;  // F 147
  double NewCellKFactor = 1.0;  // F 147
  double NewCellEpsFactor = 1.0;  // F 147
  double MaxSurfaceSlope = -0.1;  // F 148
  double ViscVertFactor = 1.0;  // F 149
  double ViscHorizFactor = 1.0;  // F 149
  int F150Int1 = 0;  // F 150
  int KappaConstFlag = 0;  // F 150
  int NoFlowLevels = 0;  // F 152
  int ResFieldFlag = 1;  // F 153
  int SurfaceSmoothingOption = 0;  // F 154
  double SurfaceSmoothingWeight = 0;  // F 154
  int PauseFlagGiven = 0;  // F 156

  // Its codes: VelocityCorrectionCode (model/params_named.h).
  int VelocityCorrectionVariant = 0;  // F 157, F 36; read as F157Int1 in control.new and the value table

  // F 159: the wet/dry corrections of the grid generator, five switches.
  // First: 1 runs 30 fixed sweeps removing isolated columns and keeps the first
  // and last i columns of a block out of every removal step.
  int FixedColumnSweeps = 1;  // read as F159Int1 in control.new and the value table

  // Its codes: DryLineVariantCode (model/params_named.h).
  int DryLineVariant = 0;  // read as F159Int2 in control.new and the value table

  // Third: 1 clips columns that stand out of their surroundings.
  int StandingColumnClip = 0;  // read as F159Int3 in control.new and the value table

  // Its codes: ColumnSettlingCode (model/params_named.h).
  // F 159, fourth value, in the block slide: 0 holds the columns without a
  // north or south neighbour too.
  int ColumnSettling = 1;  // read as F159Int4 in control.new and the value table

  // Its codes: CornerLevelRuleCode (model/params_named.h).
  int CornerLevelRule = 0;  // F 159; read as F159Int5 in control.new and the value table

  // Parameters of other data sets that these data sets also set. Their
  // defaults are set with their own data sets. SchemeFlag (K 6, F 63),
  // ComponentName (Q 0, F 67) and NoSizes (G 1, F 79) are declared with
  // their groups.
  int SlopeCorrectionOption = 0;  // F 182; F 7 letter B sets 1
  int GravityOption = 0;  // F 181; F 36 sets 1
  double InflowRoughness = 0;  // F 202; F 16 copies its roughness

  // F 160 to 219.
  int ErosionAvailOption = 0;  // F 160
  double MinColumnDepth = 0.0;  // F 162

  // Its codes: CornerLimitCode (model/params_named.h).
  int CornerLimitOption = 0;  // F 163; read as F163Int1 in control.new and the value table
  int SolverMethod = 0;  // F 164

  // F 165: not 0 numbers the cells of a block with the j rows descending.
  int CellsNumberedDownwards = 0;  // F 165; read as F165Int1 in control.new and the value table
  int SurfaceRegridFlag = 0;  // F 166
  int NoMultigridLevels = 0;  // F 168
  int HidingOption = 0;  // F 169
  double HidingExponent = 0.0;  // F 169
  int FastSolverFlag = 0;  // F 170
  int CouplingOption = 0;  // F 171

  // F 172: the depth-ratio factor on the shear of van Rijn's bed
  // concentration (1 bed forms and d90, 2 bed forms, 3 bed forms less 0.25),
  // its cap and its exponent.
  int DepthRatioShear = 0;  // F 172; read as F172Int1 in control.new and the value table
  double DepthRatioCap = 2.0;  // F 172; read as F172Real1 in control.new and the value table
  double DepthRatioExponent = 7.0 / 3.0;  // F 172; read as F172Real2 in control.new and the value table
  int CyclicInterval = 0;  // F 174
  double SurfaceRelaxation = 0.1;  // F 175
  int SideFrictionOption = 0;  // F 176
  double SideFrictionCoeff = 0.0;  // F 176

  // F 178, F 179: the per-block surface update (F 36 = 1, 11..17).
  // 1 energy cap, 2 friction drop, 3 mean, 4 range
  int SurfaceLimiterOption = 0;  // F 178; read as F178Int1 in control.new and the value table

  // 1: a column's change goes towards the flow
  int SurfaceDirectionalWeights = 1;  // F 179; read as F179Int1 in control.new and the value table

  // 1: plus an even share of 1 / Froude number
  int SurfaceFroudeWeighting = 0;  // F 179; read as F179Int2 in control.new and the value table

  // Its codes: OutflowGroupSpreadCode (model/params_named.h).
  int OutflowGroupSpread = 0;  // F 180; read as F180Int1 in control.new and the value table

  // F 181 sets GravityOption (FValues).
  // F 182 sets SlopeCorrectionOption (FValues).
  int F183Int1 = 0;  // F 183

  // F 184: 1 bounds the face area of the pressure-correction coefficients from
  // below by 0.05 x the summed vertical areas of the two cells.
  int BoundedCorrectionArea = 0;  // F 184; read as F184Int1 in control.new and the value table

  // F 185: 1 fixes the wall-cell values through a large source; the real is
  // the divisor of the surface epsilon.
  int WallCellValuesFixed = 0;  // F 185; read as F185Int1 in control.new and the value table
  double SurfaceEpsilonDivisor = 0.43;  // F 185; read as F185Real1 in control.new and the value table
  int VerticalTdmaFlag = 0;  // F 186
  int BoundaryLevelOption = 0;  // F 187
  int SedimentBlock = 0;  // F 188
  double BlockMatchTolerance = 1e-5;  // F 191
  double DepthScaleFactor = 1.0;  // F 192
  double MinSurfaceArea = 1e-8;  // F 193
  int SandSlideFlag = 0;  // F 198
  int ResidualNormMode = 0;  // F 200
  double ResidualNormK = 1e-4;  // F 200
  double ResidualNormEps = 1e-4;  // F 200
  double ResidualNormMom = 0.001;  // F 200 (mode 2)
  double ResidualNormCont = 0.001;  // F 200 (mode 2)
  int NoVegVariables = 1;  // F 201
  int NoVegLevels = 4;  // F 201
  int NoVegTimeSteps = 1;  // F 201
  int InflowProfileOption = 0;  // F 202

  // F 202 also sets InflowRoughness (FValues).
  // Its codes: BlockedFaceLimitCode (model/params_named.h).
  int BlockedFaceLimit = 0;  // F 203; read as F203Int1 in control.new and the value table

  // F 204: from 1e-7 m on, formula A averages the bed normal over this
  // distance along the bed.
  double BedNormalAveragingDistance = 0.0;  // F 204; read as F204Real1 in control.new and the value table
  int ErosionFactorOption = 0;  // F 205
  int NoThreads = 0;  // F 206
  int SecondOrderTimeFlag = 0;  // F 208
  double FixedMaxDepth = -1.0;  // F 209
  int DiagnosticOption = 0;  // F 212

  // F 214 to F 217: the bank factors of van Rijn's bed concentration.
  // above 0: bed-slope factor on the shear
  int BankShear = 0;  // F 214; read as F214Int1 in control.new and the value table

  // degrees taken from the bed-slope angle
  double BankShearAngle = 0.0;  // read as F214Real1 in control.new and the value table
  double BankSlopeShear = 0.0;  // read as F214Real2 in control.new and the value table
  double BankSpeedShear = 0.0;  // read as F214Real3 in control.new and the value table
  double BankSpeedConc = 0.0;  // F 214; read as F214Real4 in control.new and the value table

  // 1 from the turning angle, 2 from the curvature
  int BankTurnShear = 0;  // F 215; read as F215Int1 in control.new and the value table
  double BankTurnShearCoef = 0.0;  // F 215; read as F215Real1 in control.new and the value table

  // above 0: addition from the bed area
  int BankAddition = 0;  // F 216; read as F216Int1 in control.new and the value table
  double BankAdditionAngle = 0.0;  // F 216; read as F216Real1 in control.new and the value table

  // above 0: addition per time step
  int BankStepAddition = 0;  // F 217; read as F217Int1 in control.new and the value table
  double BankStepAdditionRate = 0.0;  // read as F217Real1 in control.new and the value table
  double BankStepAdditionAngle = 0.0;  // F 217; read as F217Real2 in control.new and the value table
  int BugtrapIter = -10;  // F 218
  int cellno = 0;  // F 218
  int MaxFlush = 0;  // F 219

  // F 220 to 279.
  int ConvergeTransientFlag = 0;  // F 221
  int EdgeBedOption = 1;  // F 222
  int CoefficientCheck = 0;  // F 223
  double SurfaceUpdateResidual = 100;  // F 224
  double GeoScale = 1.0;  // F 225
  double GeoOffset = 0.0;  // F 225

  // F 226: 1 runs the flux pass through the water surface that free-surface
  // method 50 also runs.
  int WaterSurfaceFluxPass = 0;  // F 226; read as F226Int1 in control.new and the value table

  // F 227 sets SurfacePointMethod (FValues).
  int WettingFrontOption = 0;  // F 229

  // F 230: 1 makes the metric run a pass over the surfaces whose vertical area
  // component is below 0.01.
  int SteepSurfacePass = 0;  // F 230; read as F230Int1 in control.new and the value table
  int CellCountSmoothFlag = 0;  // F 231
  int MaxSlopeClass = 1;  // F 232

  // F 232, second value: 1 cleans up the step faces of the stepped grid.
  int StepFaceCleanUp = 0;  // F 232; read as F232Int2 in control.new and the value table
  double SlopeClassThreshold = 0.0;  // F 232
  int ColumnPressureOption = 0;  // F 233

  // Its codes: HydrostaticOutflowCode (model/params_named.h).
  int HydrostaticOutflow = 0;  // F 234; read as F234Int1 in control.new and the value table

  // Its codes: TriangleVariantCode (model/params_named.h).
  int TriangleVariant = 0;  // F 235, F 245; read as F235Int1 in control.new and the value table
  int YieldBlockOption = 0;  // F 236
  double YieldBlockViscosity = 0.0;  // F 236
  double YieldCohesion = 0.0;  // F 236
  double YieldFriction = 0.8;  // F 236
  double GroupDischargeInput[MaxDischargeGroups] = {0};
  int NestedLevelOption = 0;  // F 238
  double NestedLevel = -2e4;  // F 238
  int SurfaceLineSweeps = 50;  // F 239
  int SurfacePointSweeps = 350;  // F 239
  int NestedTopNoBoundary = 0;  // F 241
  int BedCornerIterMax = 100;  // F 242
  double FlaggedCellRelax = 0.5;  // F 244

  // F 244, second value: relaxation factor of the fluxes on the slanted sides
  // of the triangular cells.
  double TriangleFluxRelaxation = 0.8;  // F 244; read as F244Real2 in control.new and the value table

  // F 245, second value: 1 moves every free corner of the wet and dry edge to
  // its nearer grid line, not only those below the bed.
  int FreeCornerToNearerLine = 0;  // F 245; read as F245Int2 in control.new and the value table
  int DepthLimitMode = 1;  // F 246: floor of a face's wanted level change (F 36 = 7)
  int CriticalDiagonalMode = 0;  // F 246: extra centre weight near critical flow (F 36 = 7)
  int SupercriticalDepthMode = 0;  // F 246: depth a supercritical column keeps (F 36 = 7)
  double LevelCorrLimit = 0.1;  // F 246
  double ElasticModulus = 6.5e7;  // F 247
  double PoissonRatio = 0.4;  // F 247
  int SlopeStabilityMethod = 0;  // F 248

  // F 249: 0 lowers non-erodible levels above the bed to the bed when the
  // grid files are read; other values only warn.
  int NonErodibleLevelLowered = 0;  // F 249; read as F249Int1 in control.new and the value table

  // F 250 sets SurfaceRefGroup2 (GValues).
  int ShieldsCurveOption = 0;  // F 251

  // F 252: weight of the velocity-weighted share of an outflow group of
  // boundary type 1.
  double OutflowVelocityWeight = 0.9;  // F 252; read as F252Real1 in control.new and the value table
  int BedCellExchangeFlag = 0;  // F 253
  double SurfaceBlendWeight = 0.5;  // F 254
  int BedChangeMethod = 0;  // F 255
  double MaxBedConc = 0.1;  // F 256
  int DebugDumpFlagGiven = 0;  // F 257
  int SkipPressureSolve = 0;  // F 258

  // Its codes: ElasticFormCode (model/params_named.h).
  int ElasticForm = 9;  // F 259; read as F259Int1 in control.new and the value table
  int NestCouplingOption = 0;  // F 261
  double NestCouplingRelax = 0.5;  // F 261
  int GroundwaterOption = 0;  // F 262
  double GroundwaterConductance = 0.01;  // F 262, m2/s between groundwater columns

  // F 263: boundary type per group 1..9; -1 = not given.
  int GroupBoundaryTypeInput[MaxDischargeGroups] = {0};
  int PorosityOption = 0;  // F 264
  double DxxFraction = 0.5;  // F 265
  int SeepageFailureFlag = 0;  // F 266
  double SeepageFailureFactor = 0.65;  // F 266
  double SeepageResistance = 0.0;  // F 266
  int PlotBlock = 0;  // F 268

  // F 269 sets OmpSwitches elements 10 and 11.
  // F 270 also sets SandSlideOption and SandSlideSlope (FValues).
  double SandSlideSlope2 = 0.0;  // F 270
  int BedChangeContinuity = 0;  // F 271
  int ProductionForm = 0;  // F 272

  // Its codes: SideWallShearCode (model/params_named.h).
  int SideWallShear = 0;  // F 273; read as F273Int1 in control.new and the value table
  int BedAngleFileFlagGiven = 0;  // F 274
  double KEpsC1 = 1.44;  // F 275
  double KEpsC2 = 1.92;  // F 275

  // F 276: 1 lets the unstructured-grid reader set the cell levels of a
  // discharge group that ends below the top.
  int UnstrucGroupLevels = 1;  // F 276; read as F276Int1 in control.new and the value table

  // F 277: above 0 the layer defect of every bed cell is kept.
  int BedLayerDefectKept = 0;  // F 277; read as F277Int1 in control.new and the value table
  int FaceFactorVariant = 0;  // F 278: face factor of the level-change equation of F 36 = 7

  // Its codes: BedShearFromNeighboursCode (model/params_named.h).
  int BedShearFromNeighbours = 0;  // F 279; read as F279Int1 in control.new and the value table

  // F 280 to 337.
  int ZoneOutflowBalance = 0;  // F 280

  // Its codes: BedFormViscosityCode (model/params_named.h).
  int BedFormViscosity = 0;  // F 281; read as F281Int1 in control.new and the value table

  // Its codes: BedFormViscosityCode (model/params_named.h).
  double BedFormViscosityFactor = 1.0;  // F 281; read as F281Real1 in control.new and the value table

  // F 282: not 0 applies the level solution of the nine-point surface update
  // with its upwind variant.
  int SurfaceSolutionUpwind = 0;  // F 282; read as F282Int1 in control.new and the value table
  int SupercriticalFaceDamping = 0;  // F 283: damping of supercritical downstream faces (F 36 = 7)

  // Its codes: BedCellStorageCode (model/params_named.h).
  int BedCellStorage = 0;  // F 284; read as F284Int1 in control.new and the value table
  int OutflowMode = 0;  // F 287
  double OutflowMinFactor = 0.5;  // F 287 (mode 6)
  double OutflowMaxFactor = 2.0;  // F 287 (mode 6)
  int YieldMethod = 0;  // F 289
  int GroundwaterBlockVariant = 0;  // F 289
  int BlockDampOption = 0;  // F 289

  // F 290: bed-form factor of the vertical eddy viscosity.
  double BedFormVerticalFactor = 0.0;  // F 290; read as F290Real1 in control.new and the value table
  int SteepBedRelaxOption = 0;  // F 291
  int SteepBedSourceOption = 0;  // F 291
  int SteepBedCorrDivisor = 0;  // F 291
  int PseudoTimeOption = 0;  // F 292
  double PseudoTimeStep = 0.0;  // F 292
  int ResidualFileFlag = 0;  // F 293
  int NoInspaceSteps = 0;  // F 294
  double BedRoughFactor = 1.0;  // F 295

  // Its codes: SurfaceStorageSourceCode (model/params_named.h).
  int SurfaceStorageSource = 0;  // F 296; read as F296Int1 in control.new and the value table
  int UnstrucFormat = 3;  // F 297

  // F 298: the OpenFOAM case; FoamCaseGiven is 1 once an F 298 data set was
  // accepted, which asks for the case to be written.
  int FoamBoundaryMode = 0;  // F 298
  double FoamInletLevel = 1e20;  // F 298
  double FoamOutletLevel = 1e20;  // F 298
  int FoamCaseGiven = 0;
  int CollapseThinCells = 0;  // F 299
  double DivergenceLimit = 1e10;  // F 301
  int BedFluxLimit = 0;  // F 304
  int WallLawsOutblockedOnly = 0;  // F 305
  int SkipFracres = 0;  // F 306

  // F 308 sets MpiBlock (model/state.h).
  int InterresOption = 0;  // F 309
  int ThicknessCheckOption = 0;  // F 310
  int Layer2DFlag = 0;  // F 311

  // F 312: above 0 the wall laws enlarge the wall distance where the flow
  // reverses next to the wall.
  int ReversedFlowWallDistance = 0;  // F 312; read as F312Int1 in control.new and the value table
  int MpiLevelExchangeGiven = 0;  // F 313
  int AutoFirstLineGroup = 0;  // F 314
  int AutoLastLineGroup = 0;  // F 314
  int ShrinkIRangeFlag = 0;  // F 315
  int BlockCouplingMode = 0;  // F 316
  int PresRefJ[ProcessTableSize] = {0};  // F 317
  int jPresMPI[ProcessTableSize] = {0};  // F 318
  int MpiSideExchangeFlag = 0;  // F 319
  int InflowCopyOption = 0;  // F 320
  int ConveyanceStorageFlag = 0;  // F 322: previous level as storage (F 36 = 9)
  int ConveyanceAdvectionFlag = 0;  // F 322: momentum term of the conveyance (F 36 = 9)
  int ModularSurfaceUpdate = 0;  // F 323
  int F324Int1 = 0;  // F 324

  // Its codes: SlideSurfaceCode (model/params_named.h).
  int SlideSurfaceOption = 0;  // F 325; read as F325Int1 in control.new and the value table
  int IterMaxBlock = 0;  // F 326
  double GroundwaterBlockTimeStep = 1.0;  // F 326, s
  int InvApAverageFlag = 0;  // F 327
  int ModularSolverFlag = 0;  // F 328
  int WriteFileFlag[WriteFileFlagSize] = {0};
  double SlideResistance[2] = {0};  // F 330
  double BlockGroupDischarge[BlockGroupRows][MaxDischargeGroups] = {{0}};
  int BlockGroupDischargeGiven[BlockGroupRows][MaxDischargeGroups] = {{0}};
};

// The G data sets: grid sizes and levels, regions, groups, initial fields, output variables, blocks.
struct GValues {
  int NoGridI = 300;  // G 1
  int NoGridJ = 300;  // G 1
  int NoGridK = 11;  // G 1
  int NoSizes = 1;  // G 1 (also F 79)
  double VerticalDistribution[VerticalDistributionSize] = {0};
  int G2Int1 = 0;
  int G2Int2 = 0;
  int G2Int3 = 0;
  int G2Int4 = 0;  // G 2 window

  // G 5 box (G 4 sets G5Int1, G5Int3, G5Int5) and one value per size.
  int G5Int1 = 0;
  int G5Int2 = 0;
  int G5Int3 = 0;
  int G5Int4 = 0;
  int G5Int5 = 0;
  int G5Int6 = 0;
  double G5Values[G5ValuesSize] = {0};
  int G9Int1 = 0;  // G 9
  G10Rec G10Record[MaxG10 + 1];
  int NoG10 = 0;
  G13Rec G13Box[MaxG13 + 1];
  int NoG13 = 0;
  G14Rec G14Record[MaxG14 + 1];
  int NoG14 = 0;

  // Free surface, groups, initial fields, output, blocks, threads.
  // G 6, G 62: reference of the free-surface update.
  int SurfaceRefCellGiven = 0;
  int SurfaceRefCell2Given = 0;
  int SurfaceRefGroup1 = 0;
  int SurfaceRefGroup2 = 0;  // also F 250
  double SurfaceRefRelax = 0.1;
  double SurfaceRefResidual = 0.01;
  G7Rec G7Record[MaxG7 + 1];
  int NoG7 = 0;
  G12Rec G12Record[MaxG12 + 1];
  int NoG12 = 0;
  InitFlowRec InitFlowValues[MaxInitFlowValues + 1];
  int NoInitFlowValues = 0;
  OutputVariableRec OutputVariableGiven[MaxOutputVariables + 1];
  int NoOutputVariablesGiven = 0;
  int NoBlockGroupEntriesGiven = 0;
  int BlockGroupGiven[100] = {0};
  int BlockSurfaceFlag[100] = {0};
  int NoBlockSurfaceFlag = 0;
  int divisionMPIGiven[DivisionMPISize] = {0};
  double InitTempProfile[InitProfileSize][2] = {{0}};
  int NoInitTempPoints = 0;
  int NoInitConcProfiles = 0;
  int InitConcVariable[MaxInitConcProfiles] = {0};
  int NoInitConcPoints[MaxInitConcProfiles] = {0};
  double InitConcProfile[MaxInitConcProfiles][InitProfileSize][2] = {{{0}}};
  int G42Pair[MaxG42][2] = {{0}};
  int NoG42 = 0;

  // G 50 (elements 0..9) and F 269 (elements 10 and 11): steps run serially.
  int OmpSwitches[40] = {0};
};

// The K data sets: iterations and the solver settings per equation.
struct KValues {
  int iterGlobalMax = 40000;  // K 1
  int SurfaceRefInterval = 50000;  // K 1
  int K2Int1 = 0;  // K 2
  int SurfaceUpdateFlag = 1;  // K 2
  double Relax[EquationTableSize] = {0};  // K 3
  int SolverSweeps[EquationTableSize] = {0};  // K 4
  int SolverChoice[EquationTableSize] = {0};  // K 5
  int SchemeFlagGiven[EquationTableSize] = {0};  // K 6 (F 63: 8 and 9)
};

// The P data sets: output options.
struct PValues {
  double P2Real1 = 1;
  double P2Real2 = 1;
  double P2Real3 = 1;
  double P2Real4 = 0;
  double P2Real5 = 0;  // P 2
  int P3Int1 = 2;  // P 3
  int PlotJ = 2;  // P 3
  int PlotLevel = 2;  // P 3
  int PlotSize = 1;  // P 3
  char Plot2DLetterGiven = 'g';  // P 4
  int P5Int1 = 0;  // P 5
  double P6Real1 = 0;
  double P6Real2 = 0;  // P 6
  int P6Given = 0;  // P 6 accepted
  char P7Char1 = 0;  // P 7
  int P8Int1 = 0;  // P 8
  int NumberedOutput = 0;  // P 9
  int ResultInterval = 0;  // P 10
  int MonitorType = 0;  // P 11
  int P12Int1 = 0;
  int NoP12Values = 0;  // P 12
  int P12Values[MaxPValues + 1] = {0};
  int P13Int1 = 0;
  int NoP13Values = 0;  // P 13
  int P13Values[MaxPValues + 1] = {0};
  double P14Real1 = 0;  // P 14
  int DebugResultIter = 0;  // P 15
  int P16Int1 = 0;
  int P16Int2 = 0;
  int P16Int3 = 0;
  int P16Int4 = 0;  // P 16
};

// The T data set: the title.
struct TValues {
  char Title[TitleSize] = {0};
};

// The W data sets: friction and water level, grid lines, walls, fixed points, attractors.
struct WValues {
  double StricklerCoef = 50;  // W 1
  double W1Real2 = 1.0;  // W 1
  double InitWaterLevel = 1.0;  // W 1
  int W1Given = 0;  // 1 once a W 1 data set was accepted
  int NoW2Values = 0;  // W 2
  int W2Values[MaxW2Values + 1] = {0};
  MWallRec MWall[MaxMWall + 1];
  int MWallNo = 0;
  int NoMovePointIGiven[NoMovePointSize] = {0};
  int NoMovePointJGiven[NoMovePointSize] = {0};
  int NoMovePointCountGiven = 0;
  AttractorRec Attractor[2000];
  int NoAttractors = 0;
};

// The Q data sets: water-quality processes and component names.
struct QValues {
  WQProcessRecord WQProcess[MaxWQProcesses];
  int NoWQProcesses = 0;
  char ComponentName[MaxComponentNames][ComponentNameLength] = {};
};

// The S data sets: diameter and fall velocity per sediment size.
struct SValues {
  double SedDiameter[MaxSizeSlots] = {0};
  double SedFallVelocity[MaxSizeSlots] = {0};
};

// The N data sets: grain-size distributions.
struct NValues {
  double GrainDistrib[MaxGrainDistribs][MaxSizeSlots] = {};
  int NoNDataSets = 0;  // accepted N data sets
};

// The I data sets: inflow concentration per sediment size.
struct IValues {
  // I: per-size value kept for control.new only.
  double SedInflowConcI[MaxSizeSlots] = {0};
};

// The M data sets: inflow concentration per discharge group.
struct MValues {
  GroupInflowConcRecord GroupInflowConc[MaxDischargeGroups];
  int NoGroupInflowConc = 0;  // M data sets read
};

// The H data sets: point lists.
struct HValues {
  HPointList HPointLists[MaxHPointLists];
};

// The L data set: one list of values.
struct LValues {
  int NoLValues = 0;
  double LValues[MaxLValues] = {0};
};

// The B data sets: grid regions (second pass over the control file).
struct BValues {
  BRecord BRecords[MaxBRecords];
  int LastBRecord = -1;  // index of the last record stored, -1 none
};

namespace control { struct ValueWriter; }

// The one store of the control values. Its records are private: the control
// reader's writer (control::ValueWriter, whose names the tests' hook takes)
// is its only friend, and every other reader has the const references below.
class ControlValues {
  friend struct control::ValueWriter;

  static inline FValues F_;
  static inline GValues G_;
  static inline KValues K_;
  static inline PValues P_;
  static inline TValues T_;
  static inline WValues W_;
  static inline QValues Q_;
  static inline SValues S_;
  static inline NValues N_;
  static inline IValues I_;
  static inline MValues M_;
  static inline HValues H_;
  static inline LValues L_;
  static inline BValues B_;

 public:
  static constexpr const FValues& F = F_;
  static constexpr const GValues& G = G_;
  static constexpr const KValues& K = K_;
  static constexpr const PValues& P = P_;
  static constexpr const TValues& T = T_;
  static constexpr const WValues& W = W_;
  static constexpr const QValues& Q = Q_;
  static constexpr const SValues& S = S_;
  static constexpr const NValues& N = N_;
  static constexpr const IValues& I = I_;
  static constexpr const MValues& M = M_;
  static constexpr const HValues& H = H_;
  static constexpr const LValues& L = L_;
  static constexpr const BValues& B = B_;
};

inline constexpr const FValues& FSets = ControlValues::F;
inline constexpr const GValues& GSets = ControlValues::G;
inline constexpr const KValues& KSets = ControlValues::K;
inline constexpr const PValues& PSets = ControlValues::P;
inline constexpr const TValues& TSets = ControlValues::T;
inline constexpr const WValues& WSets = ControlValues::W;
inline constexpr const QValues& QSets = ControlValues::Q;
inline constexpr const SValues& SSets = ControlValues::S;
inline constexpr const NValues& NSets = ControlValues::N;
inline constexpr const IValues& ISets = ControlValues::I;
inline constexpr const MValues& MSets = ControlValues::M;
inline constexpr const HValues& HSets = ControlValues::H;
inline constexpr const LValues& LSets = ControlValues::L;
inline constexpr const BValues& BSets = ControlValues::B;

}  // namespace quelm

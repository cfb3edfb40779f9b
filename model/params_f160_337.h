// Control parameters of the F data sets 160 to 337.
#pragma once

namespace quelm {

// F 160 to 219.
inline int ErosionAvailOption = 0;        // F 160
inline double MinColumnDepth = 0.0;       // F 162
inline int F163Int1 = 0;                  // F 163
inline int SolverMethod = 0;              // F 164
inline int F165Int1 = 0;                  // F 165
inline int SurfaceRegridFlag = 0;         // F 166
inline int NoMultigridLevels = 0;         // F 168
inline int HidingOption = 0;              // F 169
inline double HidingExponent = 0.0;       // F 169
inline int FastSolverFlag = 0;            // F 170
inline int CouplingOption = 0;            // F 171
inline int F172Int1 = 0;                  // F 172
inline double F172Real1 = 2.0;            // F 172
inline double F172Real2 = 7.0 / 3.0;      // F 172
inline int CyclicInterval = 0;            // F 174
inline double SurfaceRelaxation = 0.1;    // F 175
inline int SideFrictionOption = 0;        // F 176
inline double SideFrictionCoeff = 0.0;    // F 176
inline int F178Int1 = 0;                  // F 178
inline int F179Int1 = 1;                  // F 179
inline int F179Int2 = 0;                  // F 179
inline int F180Int1 = 0;                  // F 180
// F 181 sets GravityOption (model/params_f1_159.h).
// F 182 sets SlopeCorrectionOption (model/params_f1_159.h).
inline int F183Int1 = 0;                  // F 183
inline int F184Int1 = 0;                  // F 184
inline int F185Int1 = 0;                  // F 185
inline double F185Real1 = 0.43;           // F 185
inline int VerticalTdmaFlag = 0;          // F 186
inline int BoundaryLevelOption = 0;       // F 187
inline int SedimentBlock = 0;             // F 188
inline double BlockMatchTolerance = 1e-5; // F 191
inline double DepthScaleFactor = 1.0;     // F 192
inline double MinSurfaceArea = 1e-8;      // F 193
inline int SandSlideFlag = 0;             // F 198
inline int ResidualNormMode = 0;          // F 200
inline double ResidualNormK = 1e-4;       // F 200
inline double ResidualNormEps = 1e-4;     // F 200
inline double ResidualNormMom = 0.001;    // F 200 (mode 2)
inline double ResidualNormCont = 0.001;   // F 200 (mode 2)
inline int NoVegVariables = 1;            // F 201
inline int NoVegLevels = 4;               // F 201
inline int NoVegTimeSteps = 1;            // F 201
inline int InflowProfileOption = 0;       // F 202
// F 202 also sets InflowRoughness (model/params_f1_159.h).
inline int F203Int1 = 0;                  // F 203
inline double F204Real1 = 0.0;            // F 204
inline int ErosionFactorOption = 0;       // F 205
inline int NoThreads = 0;                 // F 206
inline int SecondOrderTimeFlag = 0;       // F 208
inline double FixedMaxDepth = -1.0;       // F 209
inline int DiagnosticOption = 0;          // F 212
inline int F214Int1 = 0;                  // F 214
inline double F214Real1 = 0.0, F214Real2 = 0.0, F214Real3 = 0.0, F214Real4 = 0.0;  // F 214
inline int F215Int1 = 0;                  // F 215
inline double F215Real1 = 0.0;            // F 215
inline int F216Int1 = 0;                  // F 216
inline double F216Real1 = 0.0;            // F 216
inline int F217Int1 = 0;                  // F 217
inline double F217Real1 = 0.0, F217Real2 = 0.0;  // F 217
inline int BugtrapIter = -10;             // F 218
inline int cellno = 0;                    // F 218
inline int MaxFlush = 0;                  // F 219

// F 220 to 279.
inline int ConvergeTransientFlag = 0;     // F 221
inline int EdgeBedOption = 1;             // F 222
inline int CoefficientCheck = 0;          // F 223
inline double SurfaceUpdateResidual = 100;  // F 224
inline double GeoScale = 1.0;             // F 225
inline double GeoOffset = 0.0;            // F 225
inline int F226Int1 = 0;                  // F 226
// F 227 sets SurfacePointMethod (model/params_f1_159.h).
inline int WettingFrontOption = 0;        // F 229
inline int F230Int1 = 0;                  // F 230
inline int CellCountSmoothFlag = 0;       // F 231
inline int MaxSlopeClass = 1;             // F 232
inline int F232Int2 = 0;                  // F 232
inline double SlopeClassThreshold = 0.0;  // F 232
inline int ColumnPressureOption = 0;      // F 233
inline int F234Int1 = 0;                  // F 234
inline int F235Int1 = 0;                  // F 235, F 245
inline int YieldBlockOption = 0;          // F 236
inline double YieldBlockViscosity = 0.0;  // F 236
inline double YieldCohesion = 0.0;        // F 236
inline double YieldFriction = 0.8;        // F 236
// F 237: discharge per group 1..9; -1 = not given.
inline constexpr int GroupInputSize = 10;
inline double GroupDischargeInput[GroupInputSize] = {0};
inline int NestedLevelOption = 0;         // F 238
inline double NestedLevel = -2e4;         // F 238
inline int SurfaceLineSweeps = 50;        // F 239
inline int SurfacePointSweeps = 350;      // F 239
inline int NestedTopNoBoundary = 0;       // F 241
inline int BedCornerIterMax = 100;        // F 242
inline double FlaggedCellRelax = 0.5;     // F 244
inline double F244Real2 = 0.8;            // F 244
inline int F245Int2 = 0;                  // F 245
inline int DepthLimitMode = 1;            // F 246: floor of a face's wanted level change (F 36 = 7)
inline int CriticalDiagonalMode = 0;      // F 246: extra centre weight near critical flow (F 36 = 7)
inline int SupercriticalDepthMode = 0;    // F 246: depth a supercritical column keeps (F 36 = 7)
inline double LevelCorrLimit = 0.1;       // F 246
inline double ElasticModulus = 6.5e7;     // F 247
inline double PoissonRatio = 0.4;         // F 247
inline int SlopeStabilityMethod = 0;      // F 248
inline int F249Int1 = 0;                  // F 249
// F 250 sets SurfaceRefGroup2 (model/params_gkptw.h).
inline int ShieldsCurveOption = 0;        // F 251
inline double F252Real1 = 0.9;            // F 252
inline int BedCellExchangeFlag = 0;       // F 253
inline double SurfaceBlendWeight = 0.5;   // F 254
inline int BedChangeMethod = 0;           // F 255
inline double MaxBedConc = 0.1;           // F 256
inline int DebugDumpFlagGiven = 0;             // F 257
inline int SkipPressureSolve = 0;         // F 258
inline int F259Int1 = 9;                  // F 259
inline int NestCouplingOption = 0;        // F 261
inline double NestCouplingRelax = 0.5;    // F 261
inline int GroundwaterOption = 0;         // F 262
inline double GroundwaterConductance = 0.01;  // F 262, m2/s between groundwater columns
// F 263: boundary type per group 1..9; -1 = not given.
inline int GroupBoundaryTypeInput[GroupInputSize] = {0};
inline int PorosityOption = 0;            // F 264
inline double DxxFraction = 0.5;          // F 265
inline int SeepageFailureFlag = 0;        // F 266
inline double SeepageFailureFactor = 0.65;  // F 266
inline double SeepageResistance = 0.0;    // F 266
inline int PlotBlock = 0;                 // F 268
// F 269 sets OmpSwitches elements 10 and 11 (model/params_gkptw.h).
// F 270 also sets SandSlideOption and SandSlideSlope (model/params_f1_159.h).
inline double SandSlideSlope2 = 0.0;      // F 270
inline int BedChangeContinuity = 0;       // F 271
inline int ProductionForm = 0;            // F 272
inline int F273Int1 = 0;                  // F 273
inline int BedAngleFileFlagGiven = 0;          // F 274
inline double KEpsC1 = 1.44;              // F 275
inline double KEpsC2 = 1.92;              // F 275
inline int F276Int1 = 1;                  // F 276
inline int F277Int1 = 0;                  // F 277
inline int FaceFactorVariant = 0;         // F 278: face factor of the level-change equation of F 36 = 7
inline int F279Int1 = 0;                  // F 279

// F 280 to 337.
inline int ZoneOutflowBalance = 0;        // F 280
inline int F281Int1 = 0;                  // F 281
inline double F281Real1 = 1.0;            // F 281
inline int F282Int1 = 0;                  // F 282
inline int SupercriticalFaceDamping = 0;  // F 283: damping of supercritical downstream faces (F 36 = 7)
inline int F284Int1 = 0;                  // F 284
inline int OutflowMode = 0;               // F 287
inline double OutflowMinFactor = 0.5;     // F 287 (mode 6)
inline double OutflowMaxFactor = 2.0;     // F 287 (mode 6)
inline int YieldMethod = 0;               // F 289
inline int GroundwaterBlockVariant = 0;   // F 289
inline int BlockDampOption = 0;           // F 289
inline double F290Real1 = 0.0;            // F 290
inline int SteepBedRelaxOption = 0;       // F 291
inline int SteepBedSourceOption = 0;      // F 291
inline int SteepBedCorrDivisor = 0;       // F 291
inline int PseudoTimeOption = 0;          // F 292
inline double PseudoTimeStep = 0.0;       // F 292
inline int ResidualFileFlag = 0;          // F 293
inline int NoInspaceSteps = 0;            // F 294
inline double BedRoughFactor = 1.0;       // F 295
inline int F296Int1 = 0;                  // F 296
inline int UnstrucFormat = 3;             // F 297
// F 298: the OpenFOAM case; FoamCaseGiven is 1 once an F 298 data set was
// accepted, which asks for the case to be written.
inline int FoamBoundaryMode = 0;          // F 298
inline double FoamInletLevel = 1e20;      // F 298
inline double FoamOutletLevel = 1e20;     // F 298
inline int FoamCaseGiven = 0;
inline int CollapseThinCells = 0;         // F 299
inline double DivergenceLimit = 1e10;     // F 301
inline int BedFluxLimit = 0;              // F 304
inline int WallLawsOutblockedOnly = 0;    // F 305
inline int SkipFracres = 0;               // F 306
// F 308 sets MpiBlock (model/state.h).
inline int InterresOption = 0;            // F 309
inline int ThicknessCheckOption = 0;      // F 310
inline int Layer2DFlag = 0;               // F 311
inline int F312Int1 = 0;                  // F 312
inline int MpiLevelExchangeGiven = 0;          // F 313
inline int AutoFirstLineGroup = 0;        // F 314
inline int AutoLastLineGroup = 0;         // F 314
inline int ShrinkIRangeFlag = 0;          // F 315
inline int BlockCouplingMode = 0;         // F 316
// F 317 and F 318: one entry per process number 1..98.
inline constexpr int ProcessTableSize = 100;
inline int PresRefJ[ProcessTableSize] = {0};  // F 317
inline int jPresMPI[ProcessTableSize] = {0};  // F 318
inline int MpiSideExchangeFlag = 0;       // F 319
inline int InflowCopyOption = 0;          // F 320
inline int ConveyanceStorageFlag = 0;     // F 322: previous level as storage (F 36 = 9)
inline int ConveyanceAdvectionFlag = 0;   // F 322: momentum term of the conveyance (F 36 = 9)
inline int ModularSurfaceUpdate = 0;      // F 323
inline int F324Int1 = 0;                  // F 324
inline int F325Int1 = 0;                  // F 325
inline int IterMaxBlock = 0;              // F 326
inline double GroundwaterBlockTimeStep = 1.0;  // F 326, s
inline int InvApAverageFlag = 0;          // F 327
inline int ModularSolverFlag = 0;         // F 328
// F 329: output switches of the result writer by position.
inline constexpr int WriteFileFlagSize = 51;
inline int WriteFileFlag[WriteFileFlagSize] = {0};
inline double SlideResistance[2] = {0};   // F 330
// F 337: discharge per MPI block (row 1..99) and discharge group (1..9).
// BlockGroupDischargeGiven marks the entries that an F 337 data set named;
// only those replace the discharges of the grid file.
inline constexpr int BlockGroupRows = 100;
inline constexpr int BlockGroupColumns = 20;
inline double BlockGroupDischarge[BlockGroupRows][BlockGroupColumns] = {{0}};
inline int BlockGroupDischargeGiven[BlockGroupRows][BlockGroupColumns] = {{0}};

void setDefaultsF160to337();

}  // namespace quelm

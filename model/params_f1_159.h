// Control parameters of the F data sets 1 to 159. Values that a data set
// reads but nothing uses are kept too (F<n>Int<k>, F<n>Real<k>), because a
// later check of the same data set tests what an earlier one left.
#pragma once

namespace quelm {

// F 1 to 49
inline char DebugLetter = 'N';            // F 1
inline char RunChoice[20] = {0};          // F 2: task letters at positions 0..9
inline double F3Real1 = 0;                // F 3
inline double F4Real1 = 0.5;              // F 4
inline int SedIterations = 50;            // F 4
inline double F4Real3 = 0.01;             // F 4
inline double SlopeCorrAngle = 1.0;       // F 5
inline double BedConcCoef = 0.015;        // F 6
inline double BedConcExpShear = 1.5;      // F 6
inline double BedConcExpGrain = 0.3;      // F 6
inline char RunOptions[20] = {0};         // F 7: option letters at positions 1..8
inline int SinkCellFix = 0;               // F 7 letter E
inline int F7OptionPG = 0;                // F 7 letters P (1) and G (2)
inline double F8Real1 = 0.1;              // F 8
inline double F9Real1 = 1.0;              // F 9
inline char SedimentFormula = 'R';        // F 10
inline double SedDensity = 2.65;          // F 11
inline double ShieldsCritical = -0.047;   // F 11
inline double F12Real1 = 1.0;             // F 12
inline double F13Real1 = 0;               // F 13
inline double ArtViscosity = 0;           // F 14
inline int WallLawType = 0;               // F 15, F 120
inline double RoughnessGiven = -2.0;           // F 16
inline double TimeStepGiven = 1e-20;           // F 17, F 33
inline double ConcBuoyancyFactor = 0;     // F 18
inline double F19Real1 = 0;               // F 19
inline int NoRunRepetitions = 1;          // F 20
inline double RhieChowRelaxGiven = 1.0;        // F 21
inline double F23Real1 = 0;               // F 23
inline double F23Real2 = 0;               // F 23
inline int TurbulenceModel = 0;           // F 24
inline double F25Real1 = 0.35;            // F 25, F 22
inline double F25Real2 = 2.0;             // F 25, F 22
inline double F25Real3 = 0.5;             // F 25
inline double F25Real4 = 0.8;             // F 25
inline int F25Int5 = 5;                   // F 25
inline double SolidFraction = 0.5;        // F 26
inline int F27Int1 = 0;                   // F 27
inline int F28Int1 = 0, F28Int2 = 0, F28Int3 = 0;  // F 28
inline double F28Real4 = 0;               // F 28
inline int BedConcFlags[6] = {0};         // F 30
inline double F31Real1 = 0, F31Real2 = 0;  // F 31
inline double F32Real1 = 0;               // F 32
inline int InnerIterMax = 1;              // F 33
inline double ArtEddyVisc = 0;            // F 34
inline double F35Real1 = 0;               // F 35
inline int FreeSurfaceOption = 0;         // F 36
inline int FlagTSC = 0;                   // F 37
inline double ResPrintFactor = 1e12;      // F 38
inline double F39Real1 = 0;               // F 39
inline double BuoyancyFactor = 0;         // F 40
inline double FixedBedDepth = 0;          // F 41
inline double FixedBedLevel = 0;          // F 42
inline int FixedBedChoice = 0;            // F 41 (41), F 42 (42)
inline double GeoExactDistance = 0.05;    // F 47
inline double GeoSearchRadius = 1e10;     // F 47
inline int OutputOptionGiven = 0;              // F 48

// F 50 to 109
inline int NoComponents = 0;              // F 50, F 67
inline double CoriolisParameter = 0;      // F 51, F 80
inline int CoriolisFlag = 0;              // F 51, F 80
inline double Wind[3] = {0, 0, 0};        // F 52: speed and two direction components
inline int PrintInterval = 100;           // F 53
inline int F53Int2 = 0, F53Int3 = 0;      // F 53
inline int TimeoInterval = 1;             // F 53
inline double TransientConvergence = 0.002;  // F 54
inline int SandSlideOption = 0;           // F 56, F 270
inline double SandSlideSlope = 1.0;       // F 56, F 270
inline int F58Int1 = 0, F58Int2 = 0, F58Int3 = 0;  // F 58
inline int SurfacePointMethod = 1;        // F 58, F 227
inline double F58Real5 = 0, F58Real6 = 0, F58Real7 = 0;    // F 58
inline double F58Real8 = 0, F58Real9 = 0, F58Real10 = 0;   // F 58
inline int RefLevelOption = 0;            // F 60
inline int F60Int2 = 0;                   // F 60
inline double TimeWeight = 0;             // F 61
inline int TransientComponentsFlag = 0;   // F 62
inline int ConcSecondOrderFlag = 0;       // F 63
inline int GridAlgorithm = 0;             // F 64
inline int ColumnWalkUp = 1;              // F 64
inline int MaxCeller = 50000;             // F 65
inline int MaxFlater = 80000;             // F 65
inline int MaxPoints = 50000;             // F 65
inline int MaxNestBoundSurf = 10000;      // F 65
inline int MaxConnSurfaces = 1000;        // F 65
inline double ParentBlendWeight = 0;      // F 66
inline int TemperatureFlag = 0;           // F 67
inline int Hydrostatic = 0;               // F 68
inline int DensitySourceMethod = 0;       // F 69
inline int F69Int2 = 0, F69Int3 = 0;      // F 69
inline int WContinuityOption = 0;         // F 69
inline int F69Int5 = 0, F69Int6 = 0;      // F 69
inline int TempInitMethod = 0;            // F 69
inline int WallSublayerOption = 0;        // F 70
inline int TurbDensFlag = 0;              // F 71
inline double MinGamma = 0.001;           // F 72
inline int WindDragFormula = 0;           // F 73
inline int TransientAfterRelaxFlag = 0;   // F 74
inline double RefTemperature = 0;         // F 75
inline int TempDensityFlag = 0;           // F 75
inline double DiffFactorHoriz = 1.0;      // F 76
inline double DiffFactorVert = 1.0;       // F 76
inline double DampingSplit = 0;           // F 76
inline double ConstViscHoriz = 1.0;       // F 77
inline double ConstViscVert = 1.0;        // F 77
inline int SlopeFluxOption = 0;           // F 78
inline double SlopeFluxCoef = 0.6;        // F 78
inline int NoBedWQArrays = 0;             // F 79 (NoSizes, its second value, is G 1's)
inline double F80Real2 = 0;               // F 80
inline int MaxTimeSteps = 200;            // F 81
inline double DampExpVisc = -0.5;         // F 82
inline double DampCoefVisc = 10;          // F 82
inline double DampExpDiff = -1.5;         // F 82
inline double DampCoefDiff = 3.33;        // F 82
inline double BedLoadCoef = 0.053;        // F 83
inline double BedLoadExpShear = 2.1;      // F 83
inline double BedLoadExpGrain = 0.3;      // F 83
inline double BedLoadExpDiam = 1.5;       // F 83
inline int BedLoadOption = 0;             // F 84
inline int IgnoreContinuityError = 0;     // F 85
inline double MinWaterDepth = 0.001;      // F 86, F 94
inline double CellCountExponent = 0.6;    // F 87
inline double MaxGamma = 1000;            // F 88
inline double MaxCornerFraction = 0.5;    // F 89
inline int RoughnessOption = 0;           // F 90
inline int iPresGiven = 0, jPresGiven = 0;          // F 91
inline int RoughnessLayerOption = 0;      // F 92, F 95
inline double F93Real1 = 1.0;             // F 93
inline int SupercriticalFlag = 0;         // F 93
inline double DryDepthGiven = -0.001;          // F 94, F 86
inline double OneCellDepthGiven = 0.01;        // F 94, F 86
inline double RoughnessLayerFactor = 0.5;  // F 95
inline double RoughnessDragCoef = 0.2;    // F 95
inline int FixedCellFlag = 0;             // F 96
inline int BlockCorrectionMode = 0;       // F 98
inline int GridUpdateInterval = 1;        // F 99
inline int F101Intervals[5] = {0};        // F 101: 1..4 as read, 0 the smallest of them >= 1
inline int WetDryEdgeMode = 0;            // F 102
inline int BedFormOption = 0;             // F 103
inline int IsolatedCellDamping = 0;       // F 104
inline int SurfaceMethodInterval = 10;    // F 105
inline double ActiveLayerThickness = -1.0;  // F 106
inline double SlopeCotNeg = 1.23;         // F 109
inline double SlopeCotPos = 0.78;         // F 109
inline double MinSlopeFactor = 0.2;       // F 109

// F 110 to 159
inline double MaxProfileExponent = 2.0;   // F 110
inline double MinProfileFactor = 0.01;    // F 110
inline int SedFormulaHookFlag = 0;        // F 111
inline int InitialRegridFlag = 0;         // F 112
inline int FluxSchemeGiven = 0;                // F 113
inline int FluxSchemeInput = 0;           // F 113
inline int PressureGradientScheme = 0;    // F 114
inline int VegetationOption = 0;          // F 115
inline int Surface2DLLOption = 0;         // F 116
inline int F120Int1 = 0;                  // F 120
inline int SkipTurbSourcesFlag = 0;       // F 121
inline int F125Int1 = 0;                  // F 125
inline int SkipZoneFluxFlag = 0;          // F 126
inline int PressureAfterSurfaceOption = 0;  // F 128
inline int GeoInterpMethod = 0;           // F 129
inline int NestI1 = 0, NestI2 = 0;        // F 130
inline int NestJ1 = 0, NestJ2 = 0;        // F 130
// F 131 sets sizes 1..20; the table covers every sediment size (1..50).
inline constexpr int CohesionTableSize = 51;
inline constexpr int MaxCohesionIndex = 20;
inline double Cohesion[CohesionTableSize] = {0};  // F 131
inline double LimitFroude = 0;            // F 132
inline int NoBedLayers = 2;               // F 134
inline int SurfaceSlopeForceFlag = 0;     // F 135
inline double EdgeSlope = 0;              // F 136
inline int MultiNeighbourFlagGiven = 0;        // F 137
inline double MinKinen = 1e-20;           // F 138
inline double MinUplus = 1.0;             // F 139
inline double MinUplus2 = 1.0;            // F 139
inline int F140Int1 = 0;                  // F 140
inline double F141Real1 = 0;              // F 141
inline int SurfacePresAveraging = 0;      // F 143
inline int BedSmoothOption = 0;           // F 144
inline double BedSmoothCoef = 0;          // F 144
inline int NoExtrapolationSweeps = 20;    // F 147
inline int RegridInterpMethod = 2;        // F 147
inline int ExtrapolationOption = 1;       // F 147
inline double NewCellVelFactor = 0.2;     // F 147
inline double NewCellKFactor = 1.0;       // F 147
inline double NewCellEpsFactor = 1.0;     // F 147
inline double MaxSurfaceSlope = -0.1;     // F 148
inline double ViscVertFactor = 1.0;       // F 149
inline double ViscHorizFactor = 1.0;      // F 149
inline int F150Int1 = 0;                  // F 150
inline int KappaConstFlag = 0;            // F 150
inline int NoFlowLevels = 0;              // F 152
inline int ResFieldFlag = 1;              // F 153
inline int SurfaceSmoothingOption = 0;    // F 154
inline double SurfaceSmoothingWeight = 0;  // F 154
inline int PauseFlagGiven = 0;                 // F 156
inline int F157Int1 = 0;                  // F 157, F 36
inline int F159Int1 = 1, F159Int2 = 0, F159Int3 = 0, F159Int4 = 1, F159Int5 = 0;  // F 159

// Parameters of other data sets that these data sets also set. Their
// defaults are set with their own data sets. SchemeFlag (K 6, F 63),
// ComponentName (Q 0, F 67) and NoSizes (G 1, F 79) are declared with
// their groups.
inline int SlopeCorrectionOption = 0;     // F 182; F 7 letter B sets 1
inline int GravityOption = 0;             // F 181; F 36 sets 1
inline double InflowRoughness = 0;        // F 202; F 16 copies its roughness

void setDefaultsF1to159();

}  // namespace quelm

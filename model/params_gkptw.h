// Control parameters of the G, K, P, T and W data sets.
#pragma once

namespace quelm {

// ---- G: grid sizes, level table, windows and boxes ----

inline int NoGridI = 300;                // G 1
inline int NoGridJ = 300;                // G 1
inline int NoGridK = 11;                 // G 1
inline int NoSizes = 1;                  // G 1 (also F 79)
inline constexpr int MaxSizes = 50;      // largest NoSizes accepted

// G 3, G 30: level of grid level k in element k; element 0 holds 0.
inline constexpr int VerticalDistributionSize = 1000;
inline double VerticalDistribution[VerticalDistributionSize] = {0};

inline int G2Int1 = 0, G2Int2 = 0, G2Int3 = 0, G2Int4 = 0;  // G 2 window

// G 5 box (G 4 sets G5Int1, G5Int3, G5Int5) and one value per size.
inline int G5Int1 = 0, G5Int2 = 0, G5Int3 = 0, G5Int4 = 0, G5Int5 = 0, G5Int6 = 0;
inline constexpr int G5ValuesSize = 20;  // sizes 1..19
inline double G5Values[G5ValuesSize] = {0};

inline int G9Int1 = 0;  // G 9

// G 10 and G 11 fill one table in file order from record 1.
struct G10Rec {
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0, k1 = 0, k2 = 0;
  double value1 = 0, value2 = 0;
};
inline constexpr int MaxG10 = 19;
inline G10Rec G10Record[MaxG10 + 1];
inline int NoG10 = 0;

// G 13: blocked regions of the grid.
struct G13Rec {
  int type = 0, i1 = 0, i2 = 0, j1 = 0, j2 = 0, k1 = 0, k2 = 0;
};
inline constexpr int MaxG13 = 499;
inline G13Rec G13Box[MaxG13 + 1];
inline int NoG13 = 0;

// G 14.
struct G14Rec {
  int type = 0, i = 0, j = 0, k = 0;
};
inline constexpr int MaxG14 = 29;
inline G14Rec G14Record[MaxG14 + 1];
inline int NoG14 = 0;

// ---- G: free surface, groups, initial fields, output, blocks, threads ----

// G 6, G 62: reference of the free-surface update.
inline int SurfaceRefCellGiven = 0;
inline int SurfaceRefCell2Given = 0;
inline int SurfaceRefGroup1 = 0;
inline int SurfaceRefGroup2 = 0;  // also F 250
inline double SurfaceRefRelax = 0.1;
inline double SurfaceRefResidual = 0.01;

// G 7: record g belongs to discharge group g.
struct G7Rec {
  int inOutFlag = 0, int2 = 0, int3 = 0, int4 = 0, int5 = 0, int6 = 0, int7 = 0, int8 = 0;
  double real1 = 0, real2 = 0, real3 = 0, real4 = 0;
};
inline constexpr int MaxG7 = 19;
inline G7Rec G7Record[MaxG7 + 1];
inline int NoG7 = 0;

// G 12: concentration element s for sediment size s.
struct G12Rec {
  int int1 = 0;
  double concentration[MaxSizes + 1] = {0};
};
inline constexpr int MaxG12 = 19;
inline G12Rec G12Record[MaxG12 + 1];
inline int NoG12 = 0;

// G 18: initial flow field; the last record read is used.
struct InitFlowRec {
  double u = 0, v = 0, w = 0, pressure = 0, k = 0, eps = 0;
};
inline constexpr int MaxInitFlowValues = 19;
inline InitFlowRec InitFlowValues[MaxInitFlowValues + 1];
inline int NoInitFlowValues = 0;

// G 24: extra output variables of the viewer files, entries from 0.
struct OutputVariableRec {
  int level = 0;  // grid level counted from the bed
  int size = 0;   // sediment size
  char letter = 0;
};
inline constexpr int MaxOutputVariables = 299;
inline OutputVariableRec OutputVariableGiven[MaxOutputVariables + 1];
inline int NoOutputVariablesGiven = 0;

// G 25: group of block b in element b.
inline constexpr int MaxBlockGroupEntries = 99;
inline int NoBlockGroupEntriesGiven = 0;
inline int BlockGroupGiven[100] = {0};

// G 26: free-surface flag of block b in element b.
inline constexpr int MaxBlockSurfaceFlags = 90;
inline int BlockSurfaceFlag[100] = {0};
inline int NoBlockSurfaceFlag = 0;

// G 27: i lines dividing block 1 among the processes; element 1 is -1 when
// no division is given.
inline constexpr int DivisionMPISize = 1000;
inline int divisionMPIGiven[DivisionMPISize] = {0};

// G 40: initial temperature profile, pairs (level, temperature) from 0.
inline constexpr int InitProfileSize = 50;  // pairs 0..48 used
inline double InitTempProfile[InitProfileSize][2] = {{0}};
inline int NoInitTempPoints = 0;

// G 41: initial component profiles n = 0..9, pairs (level, value) from 0.
inline constexpr int MaxInitConcProfiles = 10;
inline int NoInitConcProfiles = 0;
inline int InitConcVariable[MaxInitConcProfiles] = {0};
inline int NoInitConcPoints[MaxInitConcProfiles] = {0};
inline double InitConcProfile[MaxInitConcProfiles][InitProfileSize][2] = {{{0}}};

// G 42: integer pairs from element 0.
inline constexpr int MaxG42 = 20;
inline int G42Pair[MaxG42][2] = {{0}};
inline int NoG42 = 0;

// G 50 (elements 0..9) and F 269 (elements 10 and 11): steps run serially.
inline int OmpSwitches[40] = {0};

// ---- K: iterations and per-equation solver settings ----

inline int iterGlobalMax = 40000;      // K 1
inline int SurfaceRefInterval = 50000; // K 1
inline int K2Int1 = 0;                 // K 2
inline int SurfaceUpdateFlag = 1;      // K 2

// Indexed by the equation number: 1 U, 2 V, 3 W, 4 pressure correction,
// 5 k, 6 epsilon, 6+g sediment size g, 8+c water-quality component c.
inline constexpr int EquationTableSize = 6 + MaxSizes + 1;
inline double Relax[EquationTableSize] = {0};      // K 3
inline int SolverSweeps[EquationTableSize] = {0};  // K 4
inline int SolverChoice[EquationTableSize] = {0};  // K 5
inline int SchemeFlagGiven[EquationTableSize] = {0};    // K 6 (F 63: 8 and 9)

// ---- P: output options ----

inline double P2Real1 = 1, P2Real2 = 1, P2Real3 = 1, P2Real4 = 0, P2Real5 = 0;  // P 2
inline int P3Int1 = 2;        // P 3
inline int PlotJ = 2;         // P 3
inline int PlotLevel = 2;     // P 3
inline int PlotSize = 1;      // P 3
inline char Plot2DLetterGiven = 'g';  // P 4
inline int P5Int1 = 0;        // P 5
inline double P6Real1 = 0, P6Real2 = 0;  // P 6
inline int P6Given = 0;       // P 6 accepted
inline char P7Char1 = 0;      // P 7
inline int P8Int1 = 0;        // P 8
inline int NumberedOutput = 0;   // P 9
inline int ResultInterval = 0;   // P 10
inline int MonitorType = 0;      // P 11
inline constexpr int MaxPValues = 50;
inline int P12Int1 = 0, NoP12Values = 0;  // P 12
inline int P12Values[MaxPValues + 1] = {0};
inline int P13Int1 = 0, NoP13Values = 0;  // P 13
inline int P13Values[MaxPValues + 1] = {0};
inline double P14Real1 = 0;       // P 14
inline int DebugResultIter = 0;   // P 15
inline int P16Int1 = 0, P16Int2 = 0, P16Int3 = 0, P16Int4 = 0;  // P 16

// ---- T: the title, from element 1, at most 68 characters and a blank ----

inline constexpr int TitleSize = 80;
inline constexpr int MaxTitleChars = 68;
inline char Title[TitleSize] = {0};

// ---- W: friction and water level, grid lines, walls, points, attractors ----

inline double StricklerCoef = 50;    // W 1
inline double W1Real2 = 1.0;         // W 1
inline double InitWaterLevel = 1.0;  // W 1
inline int W1Given = 0;              // 1 once a W 1 data set was accepted

inline constexpr int MaxW2Values = 299;
inline int NoW2Values = 0;               // W 2
inline int W2Values[MaxW2Values + 1] = {0};

// W 4: wall records from 1.
struct MWallRec {
  int dir = 0;     // 1 across i, 2 across j, 3 across k
  int posneg = 0;  // -1..1
  int node = 0;    // grid line of the wall in its direction
  int start1 = 0, end1 = 0;  // range in the first other direction (order i, j, k)
  int start2 = 0, end2 = 0;  // range in the second other direction
};
inline constexpr int MaxMWall = 29;
inline MWallRec MWall[MaxMWall + 1];
inline int MWallNo = 0;

// W 6: grid points kept fixed by the grid editing tools, from 1.
inline constexpr int NoMovePointSize = 20000;
inline int NoMovePointIGiven[NoMovePointSize] = {0};
inline int NoMovePointJGiven[NoMovePointSize] = {0};
inline int NoMovePointCountGiven = 0;

// W 7: attraction points and lines of the elliptic grid smoothing, from 1.
struct AttractorRec {
  int i = 0, j = 0, type = 0;
  double strength = 0, decay = 0;
};
inline constexpr int MaxAttractors = 199;
inline AttractorRec Attractor[2000];
inline int NoAttractors = 0;

void setDefaultsGKPTW();

}  // namespace quelm

// Control parameters of the G, K, P, T and W data sets.
#pragma once

namespace quelm {

namespace control { struct ValueAccess; }
namespace test { struct ValueAccess; }
inline constexpr int MaxSizes = 50;      // largest NoSizes accepted

// G 3, G 30: level of grid level k in element k; element 0 holds 0.
inline constexpr int VerticalDistributionSize = 1000;
inline constexpr int G5ValuesSize = 20;  // sizes 1..19

// G 10 and G 11 fill one table in file order from record 1.
struct G10Rec {
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0, k1 = 0, k2 = 0;
  double value1 = 0, value2 = 0;
};
inline constexpr int MaxG10 = 19;

// G 13: blocked regions of the grid.
struct G13Rec {
  int type = 0, i1 = 0, i2 = 0, j1 = 0, j2 = 0, k1 = 0, k2 = 0;
};
inline constexpr int MaxG13 = 499;

// G 14.
struct G14Rec {
  int type = 0, i = 0, j = 0, k = 0;
};
inline constexpr int MaxG14 = 29;

// G 7: record g belongs to discharge group g.
struct G7Rec {
  int inOutFlag = 0, int2 = 0, int3 = 0, int4 = 0, int5 = 0, int6 = 0, int7 = 0, int8 = 0;
  double real1 = 0, real2 = 0, real3 = 0, real4 = 0;
};
inline constexpr int MaxG7 = 19;

// G 12: concentration element s for sediment size s.
struct G12Rec {
  int int1 = 0;
  double concentration[MaxSizes + 1] = {0};
};
inline constexpr int MaxG12 = 19;

// G 18: initial flow field; the last record read is used.
struct InitFlowRec {
  double u = 0, v = 0, w = 0, pressure = 0, k = 0, eps = 0;
};
inline constexpr int MaxInitFlowValues = 19;

// G 24: extra output variables of the viewer files, entries from 0.
struct OutputVariableRec {
  int level = 0;  // grid level counted from the bed
  int size = 0;   // sediment size
  char letter = 0;
};
inline constexpr int MaxOutputVariables = 299;

// G 25: group of block b in element b.
inline constexpr int MaxBlockGroupEntries = 99;

// G 26: free-surface flag of block b in element b.
inline constexpr int MaxBlockSurfaceFlags = 90;

// G 27: i lines dividing block 1 among the processes; element 1 is -1 when
// no division is given.
inline constexpr int DivisionMPISize = 1000;

// G 40: initial temperature profile, pairs (level, temperature) from 0.
inline constexpr int InitProfileSize = 50;  // pairs 0..48 used

// G 41: initial component profiles n = 0..9, pairs (level, value) from 0.
inline constexpr int MaxInitConcProfiles = 10;

// G 42: integer pairs from element 0.
inline constexpr int MaxG42 = 20;

// Indexed by the equation number: 1 U, 2 V, 3 W, 4 pressure correction,
// 5 k, 6 epsilon, 6+g sediment size g, 8+c water-quality component c.
inline constexpr int EquationTableSize = 6 + MaxSizes + 1;
inline constexpr int MaxPValues = 50;

// ---- T: the title, from element 1, at most 68 characters and a blank ----

inline constexpr int TitleSize = 80;
inline constexpr int MaxTitleChars = 68;

inline constexpr int MaxW2Values = 299;

// W 4: wall records from 1.
struct MWallRec {
  int dir = 0;     // 1 across i, 2 across j, 3 across k
  int posneg = 0;  // -1..1
  int node = 0;    // grid line of the wall in its direction
  int start1 = 0, end1 = 0;  // range in the first other direction (order i, j, k)
  int start2 = 0, end2 = 0;  // range in the second other direction
};
inline constexpr int MaxMWall = 29;

// W 6: grid points kept fixed by the grid editing tools, from 1.
inline constexpr int NoMovePointSize = 20000;

// W 7: attraction points and lines of the elliptic grid smoothing, from 1.
struct AttractorRec {
  int i = 0, j = 0, type = 0;
  double strength = 0, decay = 0;
};
inline constexpr int MaxAttractors = 199;

namespace control { void setDefaultsGKPTW(); }
using control::setDefaultsGKPTW;

// The values themselves: only the control reader (through
// control::ValueAccess) and the tests (through test::ValueAccess) write
// them; every other reader sees them through the const names below.
class ValuesGKPTW {
  friend struct control::ValueAccess;
  friend struct test::ValueAccess;


  // ---- G: grid sizes, level table, windows and boxes ----

  static inline int NoGridI_ = 300;                // G 1
  static inline int NoGridJ_ = 300;                // G 1
  static inline int NoGridK_ = 11;                 // G 1
  static inline int NoSizes_ = 1;                  // G 1 (also F 79)
  static inline double VerticalDistribution_[VerticalDistributionSize] = {0};

  static inline int G2Int1_ = 0;
  static inline int G2Int2_ = 0;
  static inline int G2Int3_ = 0;
  static inline int G2Int4_ = 0;  // G 2 window

  // G 5 box (G 4 sets G5Int1, G5Int3, G5Int5) and one value per size.
  static inline int G5Int1_ = 0;
  static inline int G5Int2_ = 0;
  static inline int G5Int3_ = 0;
  static inline int G5Int4_ = 0;
  static inline int G5Int5_ = 0;
  static inline int G5Int6_ = 0;
  static inline double G5Values_[G5ValuesSize] = {0};

  static inline int G9Int1_ = 0;  // G 9
  static inline G10Rec G10Record_[MaxG10 + 1];
  static inline int NoG10_ = 0;
  static inline G13Rec G13Box_[MaxG13 + 1];
  static inline int NoG13_ = 0;
  static inline G14Rec G14Record_[MaxG14 + 1];
  static inline int NoG14_ = 0;

  // ---- G: free surface, groups, initial fields, output, blocks, threads ----

  // G 6, G 62: reference of the free-surface update.
  static inline int SurfaceRefCellGiven_ = 0;
  static inline int SurfaceRefCell2Given_ = 0;
  static inline int SurfaceRefGroup1_ = 0;
  static inline int SurfaceRefGroup2_ = 0;  // also F 250
  static inline double SurfaceRefRelax_ = 0.1;
  static inline double SurfaceRefResidual_ = 0.01;
  static inline G7Rec G7Record_[MaxG7 + 1];
  static inline int NoG7_ = 0;
  static inline G12Rec G12Record_[MaxG12 + 1];
  static inline int NoG12_ = 0;
  static inline InitFlowRec InitFlowValues_[MaxInitFlowValues + 1];
  static inline int NoInitFlowValues_ = 0;
  static inline OutputVariableRec OutputVariableGiven_[MaxOutputVariables + 1];
  static inline int NoOutputVariablesGiven_ = 0;
  static inline int NoBlockGroupEntriesGiven_ = 0;
  static inline int BlockGroupGiven_[100] = {0};
  static inline int BlockSurfaceFlag_[100] = {0};
  static inline int NoBlockSurfaceFlag_ = 0;
  static inline int divisionMPIGiven_[DivisionMPISize] = {0};
  static inline double InitTempProfile_[InitProfileSize][2] = {{0}};
  static inline int NoInitTempPoints_ = 0;
  static inline int NoInitConcProfiles_ = 0;
  static inline int InitConcVariable_[MaxInitConcProfiles] = {0};
  static inline int NoInitConcPoints_[MaxInitConcProfiles] = {0};
  static inline double InitConcProfile_[MaxInitConcProfiles][InitProfileSize][2] = {{{0}}};
  static inline int G42Pair_[MaxG42][2] = {{0}};
  static inline int NoG42_ = 0;

  // G 50 (elements 0..9) and F 269 (elements 10 and 11): steps run serially.
  static inline int OmpSwitches_[40] = {0};

  // ---- K: iterations and per-equation solver settings ----

  static inline int iterGlobalMax_ = 40000;      // K 1
  static inline int SurfaceRefInterval_ = 50000; // K 1
  static inline int K2Int1_ = 0;                 // K 2
  static inline int SurfaceUpdateFlag_ = 1;      // K 2
  static inline double Relax_[EquationTableSize] = {0};      // K 3
  static inline int SolverSweeps_[EquationTableSize] = {0};  // K 4
  static inline int SolverChoice_[EquationTableSize] = {0};  // K 5
  static inline int SchemeFlagGiven_[EquationTableSize] = {0};    // K 6 (F 63: 8 and 9)

  // ---- P: output options ----

  static inline double P2Real1_ = 1;
  static inline double P2Real2_ = 1;
  static inline double P2Real3_ = 1;
  static inline double P2Real4_ = 0;
  static inline double P2Real5_ = 0;  // P 2
  static inline int P3Int1_ = 2;        // P 3
  static inline int PlotJ_ = 2;         // P 3
  static inline int PlotLevel_ = 2;     // P 3
  static inline int PlotSize_ = 1;      // P 3
  static inline char Plot2DLetterGiven_ = 'g';  // P 4
  static inline int P5Int1_ = 0;        // P 5
  static inline double P6Real1_ = 0;
  static inline double P6Real2_ = 0;  // P 6
  static inline int P6Given_ = 0;       // P 6 accepted
  static inline char P7Char1_ = 0;      // P 7
  static inline int P8Int1_ = 0;        // P 8
  static inline int NumberedOutput_ = 0;   // P 9
  static inline int ResultInterval_ = 0;   // P 10
  static inline int MonitorType_ = 0;      // P 11
  static inline int P12Int1_ = 0;
  static inline int NoP12Values_ = 0;  // P 12
  static inline int P12Values_[MaxPValues + 1] = {0};
  static inline int P13Int1_ = 0;
  static inline int NoP13Values_ = 0;  // P 13
  static inline int P13Values_[MaxPValues + 1] = {0};
  static inline double P14Real1_ = 0;       // P 14
  static inline int DebugResultIter_ = 0;   // P 15
  static inline int P16Int1_ = 0;
  static inline int P16Int2_ = 0;
  static inline int P16Int3_ = 0;
  static inline int P16Int4_ = 0;  // P 16
  static inline char Title_[TitleSize] = {0};

  // ---- W: friction and water level, grid lines, walls, points, attractors ----

  static inline double StricklerCoef_ = 50;    // W 1
  static inline double W1Real2_ = 1.0;         // W 1
  static inline double InitWaterLevel_ = 1.0;  // W 1
  static inline int W1Given_ = 0;              // 1 once a W 1 data set was accepted
  static inline int NoW2Values_ = 0;               // W 2
  static inline int W2Values_[MaxW2Values + 1] = {0};
  static inline MWallRec MWall_[MaxMWall + 1];
  static inline int MWallNo_ = 0;
  static inline int NoMovePointIGiven_[NoMovePointSize] = {0};
  static inline int NoMovePointJGiven_[NoMovePointSize] = {0};
  static inline int NoMovePointCountGiven_ = 0;
  static inline AttractorRec Attractor_[2000];
  static inline int NoAttractors_ = 0;


 public:
  static constexpr const auto& NoGridI = NoGridI_;
  static constexpr const auto& NoGridJ = NoGridJ_;
  static constexpr const auto& NoGridK = NoGridK_;
  static constexpr const auto& NoSizes = NoSizes_;
  static constexpr const auto& VerticalDistribution = VerticalDistribution_;
  static constexpr const auto& G2Int1 = G2Int1_;
  static constexpr const auto& G2Int2 = G2Int2_;
  static constexpr const auto& G2Int3 = G2Int3_;
  static constexpr const auto& G2Int4 = G2Int4_;
  static constexpr const auto& G5Int1 = G5Int1_;
  static constexpr const auto& G5Int2 = G5Int2_;
  static constexpr const auto& G5Int3 = G5Int3_;
  static constexpr const auto& G5Int4 = G5Int4_;
  static constexpr const auto& G5Int5 = G5Int5_;
  static constexpr const auto& G5Int6 = G5Int6_;
  static constexpr const auto& G5Values = G5Values_;
  static constexpr const auto& G9Int1 = G9Int1_;
  static constexpr const auto& G10Record = G10Record_;
  static constexpr const auto& NoG10 = NoG10_;
  static constexpr const auto& G13Box = G13Box_;
  static constexpr const auto& NoG13 = NoG13_;
  static constexpr const auto& G14Record = G14Record_;
  static constexpr const auto& NoG14 = NoG14_;
  static constexpr const auto& SurfaceRefCellGiven = SurfaceRefCellGiven_;
  static constexpr const auto& SurfaceRefCell2Given = SurfaceRefCell2Given_;
  static constexpr const auto& SurfaceRefGroup1 = SurfaceRefGroup1_;
  static constexpr const auto& SurfaceRefGroup2 = SurfaceRefGroup2_;
  static constexpr const auto& SurfaceRefRelax = SurfaceRefRelax_;
  static constexpr const auto& SurfaceRefResidual = SurfaceRefResidual_;
  static constexpr const auto& G7Record = G7Record_;
  static constexpr const auto& NoG7 = NoG7_;
  static constexpr const auto& G12Record = G12Record_;
  static constexpr const auto& NoG12 = NoG12_;
  static constexpr const auto& InitFlowValues = InitFlowValues_;
  static constexpr const auto& NoInitFlowValues = NoInitFlowValues_;
  static constexpr const auto& OutputVariableGiven = OutputVariableGiven_;
  static constexpr const auto& NoOutputVariablesGiven = NoOutputVariablesGiven_;
  static constexpr const auto& NoBlockGroupEntriesGiven = NoBlockGroupEntriesGiven_;
  static constexpr const auto& BlockGroupGiven = BlockGroupGiven_;
  static constexpr const auto& BlockSurfaceFlag = BlockSurfaceFlag_;
  static constexpr const auto& NoBlockSurfaceFlag = NoBlockSurfaceFlag_;
  static constexpr const auto& divisionMPIGiven = divisionMPIGiven_;
  static constexpr const auto& InitTempProfile = InitTempProfile_;
  static constexpr const auto& NoInitTempPoints = NoInitTempPoints_;
  static constexpr const auto& NoInitConcProfiles = NoInitConcProfiles_;
  static constexpr const auto& InitConcVariable = InitConcVariable_;
  static constexpr const auto& NoInitConcPoints = NoInitConcPoints_;
  static constexpr const auto& InitConcProfile = InitConcProfile_;
  static constexpr const auto& G42Pair = G42Pair_;
  static constexpr const auto& NoG42 = NoG42_;
  static constexpr const auto& OmpSwitches = OmpSwitches_;
  static constexpr const auto& iterGlobalMax = iterGlobalMax_;
  static constexpr const auto& SurfaceRefInterval = SurfaceRefInterval_;
  static constexpr const auto& K2Int1 = K2Int1_;
  static constexpr const auto& SurfaceUpdateFlag = SurfaceUpdateFlag_;
  static constexpr const auto& Relax = Relax_;
  static constexpr const auto& SolverSweeps = SolverSweeps_;
  static constexpr const auto& SolverChoice = SolverChoice_;
  static constexpr const auto& SchemeFlagGiven = SchemeFlagGiven_;
  static constexpr const auto& P2Real1 = P2Real1_;
  static constexpr const auto& P2Real2 = P2Real2_;
  static constexpr const auto& P2Real3 = P2Real3_;
  static constexpr const auto& P2Real4 = P2Real4_;
  static constexpr const auto& P2Real5 = P2Real5_;
  static constexpr const auto& P3Int1 = P3Int1_;
  static constexpr const auto& PlotJ = PlotJ_;
  static constexpr const auto& PlotLevel = PlotLevel_;
  static constexpr const auto& PlotSize = PlotSize_;
  static constexpr const auto& Plot2DLetterGiven = Plot2DLetterGiven_;
  static constexpr const auto& P5Int1 = P5Int1_;
  static constexpr const auto& P6Real1 = P6Real1_;
  static constexpr const auto& P6Real2 = P6Real2_;
  static constexpr const auto& P6Given = P6Given_;
  static constexpr const auto& P7Char1 = P7Char1_;
  static constexpr const auto& P8Int1 = P8Int1_;
  static constexpr const auto& NumberedOutput = NumberedOutput_;
  static constexpr const auto& ResultInterval = ResultInterval_;
  static constexpr const auto& MonitorType = MonitorType_;
  static constexpr const auto& P12Int1 = P12Int1_;
  static constexpr const auto& NoP12Values = NoP12Values_;
  static constexpr const auto& P12Values = P12Values_;
  static constexpr const auto& P13Int1 = P13Int1_;
  static constexpr const auto& NoP13Values = NoP13Values_;
  static constexpr const auto& P13Values = P13Values_;
  static constexpr const auto& P14Real1 = P14Real1_;
  static constexpr const auto& DebugResultIter = DebugResultIter_;
  static constexpr const auto& P16Int1 = P16Int1_;
  static constexpr const auto& P16Int2 = P16Int2_;
  static constexpr const auto& P16Int3 = P16Int3_;
  static constexpr const auto& P16Int4 = P16Int4_;
  static constexpr const auto& Title = Title_;
  static constexpr const auto& StricklerCoef = StricklerCoef_;
  static constexpr const auto& W1Real2 = W1Real2_;
  static constexpr const auto& InitWaterLevel = InitWaterLevel_;
  static constexpr const auto& W1Given = W1Given_;
  static constexpr const auto& NoW2Values = NoW2Values_;
  static constexpr const auto& W2Values = W2Values_;
  static constexpr const auto& MWall = MWall_;
  static constexpr const auto& MWallNo = MWallNo_;
  static constexpr const auto& NoMovePointIGiven = NoMovePointIGiven_;
  static constexpr const auto& NoMovePointJGiven = NoMovePointJGiven_;
  static constexpr const auto& NoMovePointCountGiven = NoMovePointCountGiven_;
  static constexpr const auto& Attractor = Attractor_;
  static constexpr const auto& NoAttractors = NoAttractors_;
};

inline constexpr const auto& NoGridI = ValuesGKPTW::NoGridI;
inline constexpr const auto& NoGridJ = ValuesGKPTW::NoGridJ;
inline constexpr const auto& NoGridK = ValuesGKPTW::NoGridK;
inline constexpr const auto& NoSizes = ValuesGKPTW::NoSizes;
inline constexpr const auto& VerticalDistribution = ValuesGKPTW::VerticalDistribution;
inline constexpr const auto& G2Int1 = ValuesGKPTW::G2Int1;
inline constexpr const auto& G2Int2 = ValuesGKPTW::G2Int2;
inline constexpr const auto& G2Int3 = ValuesGKPTW::G2Int3;
inline constexpr const auto& G2Int4 = ValuesGKPTW::G2Int4;
inline constexpr const auto& G5Int1 = ValuesGKPTW::G5Int1;
inline constexpr const auto& G5Int2 = ValuesGKPTW::G5Int2;
inline constexpr const auto& G5Int3 = ValuesGKPTW::G5Int3;
inline constexpr const auto& G5Int4 = ValuesGKPTW::G5Int4;
inline constexpr const auto& G5Int5 = ValuesGKPTW::G5Int5;
inline constexpr const auto& G5Int6 = ValuesGKPTW::G5Int6;
inline constexpr const auto& G5Values = ValuesGKPTW::G5Values;
inline constexpr const auto& G9Int1 = ValuesGKPTW::G9Int1;
inline constexpr const auto& G10Record = ValuesGKPTW::G10Record;
inline constexpr const auto& NoG10 = ValuesGKPTW::NoG10;
inline constexpr const auto& G13Box = ValuesGKPTW::G13Box;
inline constexpr const auto& NoG13 = ValuesGKPTW::NoG13;
inline constexpr const auto& G14Record = ValuesGKPTW::G14Record;
inline constexpr const auto& NoG14 = ValuesGKPTW::NoG14;
inline constexpr const auto& SurfaceRefCellGiven = ValuesGKPTW::SurfaceRefCellGiven;
inline constexpr const auto& SurfaceRefCell2Given = ValuesGKPTW::SurfaceRefCell2Given;
inline constexpr const auto& SurfaceRefGroup1 = ValuesGKPTW::SurfaceRefGroup1;
inline constexpr const auto& SurfaceRefGroup2 = ValuesGKPTW::SurfaceRefGroup2;
inline constexpr const auto& SurfaceRefRelax = ValuesGKPTW::SurfaceRefRelax;
inline constexpr const auto& SurfaceRefResidual = ValuesGKPTW::SurfaceRefResidual;
inline constexpr const auto& G7Record = ValuesGKPTW::G7Record;
inline constexpr const auto& NoG7 = ValuesGKPTW::NoG7;
inline constexpr const auto& G12Record = ValuesGKPTW::G12Record;
inline constexpr const auto& NoG12 = ValuesGKPTW::NoG12;
inline constexpr const auto& InitFlowValues = ValuesGKPTW::InitFlowValues;
inline constexpr const auto& NoInitFlowValues = ValuesGKPTW::NoInitFlowValues;
inline constexpr const auto& OutputVariableGiven = ValuesGKPTW::OutputVariableGiven;
inline constexpr const auto& NoOutputVariablesGiven = ValuesGKPTW::NoOutputVariablesGiven;
inline constexpr const auto& NoBlockGroupEntriesGiven = ValuesGKPTW::NoBlockGroupEntriesGiven;
inline constexpr const auto& BlockGroupGiven = ValuesGKPTW::BlockGroupGiven;
inline constexpr const auto& BlockSurfaceFlag = ValuesGKPTW::BlockSurfaceFlag;
inline constexpr const auto& NoBlockSurfaceFlag = ValuesGKPTW::NoBlockSurfaceFlag;
inline constexpr const auto& divisionMPIGiven = ValuesGKPTW::divisionMPIGiven;
inline constexpr const auto& InitTempProfile = ValuesGKPTW::InitTempProfile;
inline constexpr const auto& NoInitTempPoints = ValuesGKPTW::NoInitTempPoints;
inline constexpr const auto& NoInitConcProfiles = ValuesGKPTW::NoInitConcProfiles;
inline constexpr const auto& InitConcVariable = ValuesGKPTW::InitConcVariable;
inline constexpr const auto& NoInitConcPoints = ValuesGKPTW::NoInitConcPoints;
inline constexpr const auto& InitConcProfile = ValuesGKPTW::InitConcProfile;
inline constexpr const auto& G42Pair = ValuesGKPTW::G42Pair;
inline constexpr const auto& NoG42 = ValuesGKPTW::NoG42;
inline constexpr const auto& OmpSwitches = ValuesGKPTW::OmpSwitches;
inline constexpr const auto& iterGlobalMax = ValuesGKPTW::iterGlobalMax;
inline constexpr const auto& SurfaceRefInterval = ValuesGKPTW::SurfaceRefInterval;
inline constexpr const auto& K2Int1 = ValuesGKPTW::K2Int1;
inline constexpr const auto& SurfaceUpdateFlag = ValuesGKPTW::SurfaceUpdateFlag;
inline constexpr const auto& Relax = ValuesGKPTW::Relax;
inline constexpr const auto& SolverSweeps = ValuesGKPTW::SolverSweeps;
inline constexpr const auto& SolverChoice = ValuesGKPTW::SolverChoice;
inline constexpr const auto& SchemeFlagGiven = ValuesGKPTW::SchemeFlagGiven;
inline constexpr const auto& P2Real1 = ValuesGKPTW::P2Real1;
inline constexpr const auto& P2Real2 = ValuesGKPTW::P2Real2;
inline constexpr const auto& P2Real3 = ValuesGKPTW::P2Real3;
inline constexpr const auto& P2Real4 = ValuesGKPTW::P2Real4;
inline constexpr const auto& P2Real5 = ValuesGKPTW::P2Real5;
inline constexpr const auto& P3Int1 = ValuesGKPTW::P3Int1;
inline constexpr const auto& PlotJ = ValuesGKPTW::PlotJ;
inline constexpr const auto& PlotLevel = ValuesGKPTW::PlotLevel;
inline constexpr const auto& PlotSize = ValuesGKPTW::PlotSize;
inline constexpr const auto& Plot2DLetterGiven = ValuesGKPTW::Plot2DLetterGiven;
inline constexpr const auto& P5Int1 = ValuesGKPTW::P5Int1;
inline constexpr const auto& P6Real1 = ValuesGKPTW::P6Real1;
inline constexpr const auto& P6Real2 = ValuesGKPTW::P6Real2;
inline constexpr const auto& P6Given = ValuesGKPTW::P6Given;
inline constexpr const auto& P7Char1 = ValuesGKPTW::P7Char1;
inline constexpr const auto& P8Int1 = ValuesGKPTW::P8Int1;
inline constexpr const auto& NumberedOutput = ValuesGKPTW::NumberedOutput;
inline constexpr const auto& ResultInterval = ValuesGKPTW::ResultInterval;
inline constexpr const auto& MonitorType = ValuesGKPTW::MonitorType;
inline constexpr const auto& P12Int1 = ValuesGKPTW::P12Int1;
inline constexpr const auto& NoP12Values = ValuesGKPTW::NoP12Values;
inline constexpr const auto& P12Values = ValuesGKPTW::P12Values;
inline constexpr const auto& P13Int1 = ValuesGKPTW::P13Int1;
inline constexpr const auto& NoP13Values = ValuesGKPTW::NoP13Values;
inline constexpr const auto& P13Values = ValuesGKPTW::P13Values;
inline constexpr const auto& P14Real1 = ValuesGKPTW::P14Real1;
inline constexpr const auto& DebugResultIter = ValuesGKPTW::DebugResultIter;
inline constexpr const auto& P16Int1 = ValuesGKPTW::P16Int1;
inline constexpr const auto& P16Int2 = ValuesGKPTW::P16Int2;
inline constexpr const auto& P16Int3 = ValuesGKPTW::P16Int3;
inline constexpr const auto& P16Int4 = ValuesGKPTW::P16Int4;
inline constexpr const auto& Title = ValuesGKPTW::Title;
inline constexpr const auto& StricklerCoef = ValuesGKPTW::StricklerCoef;
inline constexpr const auto& W1Real2 = ValuesGKPTW::W1Real2;
inline constexpr const auto& InitWaterLevel = ValuesGKPTW::InitWaterLevel;
inline constexpr const auto& W1Given = ValuesGKPTW::W1Given;
inline constexpr const auto& NoW2Values = ValuesGKPTW::NoW2Values;
inline constexpr const auto& W2Values = ValuesGKPTW::W2Values;
inline constexpr const auto& MWall = ValuesGKPTW::MWall;
inline constexpr const auto& MWallNo = ValuesGKPTW::MWallNo;
inline constexpr const auto& NoMovePointIGiven = ValuesGKPTW::NoMovePointIGiven;
inline constexpr const auto& NoMovePointJGiven = ValuesGKPTW::NoMovePointJGiven;
inline constexpr const auto& NoMovePointCountGiven = ValuesGKPTW::NoMovePointCountGiven;
inline constexpr const auto& Attractor = ValuesGKPTW::Attractor;
inline constexpr const auto& NoAttractors = ValuesGKPTW::NoAttractors;

}  // namespace quelm

// Sizes and record types of the G, K, P, T and W data sets (their values: model/control_values.h).
#pragma once

namespace quelm {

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

}  // namespace quelm

// Sizes and record types of the Q, S, N, I, M, H and L data sets (their values: model/control_values.h).
#pragma once

#include "model/records.h"

namespace quelm {

// Q: water-quality process records, one per accepted Q data set other than
// Q 0, in file order. Fields a code does not read stay 0.
inline constexpr int MaxWQProcesses = 200;
inline constexpr int WQIntPars = 6;    // I1..I6
inline constexpr int WQRealPars = 10;  // R1..R10

struct WQProcessRecord {
  int component = 0;             // the component whose equation the record acts on
  int code = 0;                  // the process code
  int intPar[WQIntPars] = {0};   // mostly component numbers
  double realPar[WQRealPars] = {0};
};

// Q 0: the name of each component (at most 39 characters and the terminator).
inline constexpr int MaxComponentNames = 40;
inline constexpr int ComponentNameLength = 40;

// S: diameter (m) and fall velocity (m/s) per sediment size 1..50; slot 0
// holds no size.
inline constexpr int MaxSizeSlots = 51;

// N: grain-size distributions; row d, column i is the fraction of size i in
// distribution d. Only row 0 is used.
inline constexpr int MaxGrainDistribs = 20;

// M: inflow concentration per discharge group (1..MaxDischargeGroups - 1)
// and variable 0..19 (component or sediment size number).
inline constexpr int MaxInflowVariables = 20;

struct GroupInflowConcRecord {
  int column[MaxInflowVariables];  // running number of the M data set, -1 when none
  double value[MaxInflowVariables];
};

// H: point lists 0..14 of up to 20 points each.
inline constexpr int MaxHPointLists = 15;
inline constexpr int MaxHPoints = 20;

struct HPointList {
  double value[MaxHPoints + 1] = {0};
  int int1[MaxHPoints + 1] = {0};
  int int2[MaxHPoints + 1] = {0};
  int noPoints = 0;
};

// L: one list of up to 20 values.
inline constexpr int MaxLValues = 20;

}  // namespace quelm

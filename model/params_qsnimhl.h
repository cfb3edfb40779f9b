// Control parameters of the Q, S, N, I, M, H and L data sets.
#pragma once

namespace quelm {

namespace control { struct ValueAccess; }
namespace test { struct ValueAccess; }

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

// M: inflow concentration per discharge group 0..9 and variable 0..19
// (component or sediment size number).
inline constexpr int MaxInflowGroups = 10;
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

namespace control { void setDefaultsQSNIMHL(); }
using control::setDefaultsQSNIMHL;

// The values themselves: only the control reader (through
// control::ValueAccess) and the tests (through test::ValueAccess) write
// them; every other reader sees them through the const names below.
class ValuesQSNIMHL {
  friend struct control::ValueAccess;
  friend struct test::ValueAccess;


  static inline WQProcessRecord WQProcess_[MaxWQProcesses];
  static inline int NoWQProcesses_ = 0;
  static inline char ComponentName_[MaxComponentNames][ComponentNameLength] = {};
  static inline double SedDiameter_[MaxSizeSlots] = {0};
  static inline double SedFallVelocity_[MaxSizeSlots] = {0};
  static inline double GrainDistrib_[MaxGrainDistribs][MaxSizeSlots] = {};
  static inline int NoNDataSets_ = 0;  // accepted N data sets

  // I: per-size value kept for control.new only.
  static inline double SedInflowConcI_[MaxSizeSlots] = {0};

  static inline GroupInflowConcRecord GroupInflowConc_[MaxInflowGroups];
  static inline int NoGroupInflowConc_ = 0;  // M data sets read

  static inline HPointList HPointLists_[MaxHPointLists];
  static inline int NoLValues_ = 0;
  static inline double LValues_[MaxLValues] = {0};


 public:
  static constexpr const auto& WQProcess = WQProcess_;
  static constexpr const auto& NoWQProcesses = NoWQProcesses_;
  static constexpr const auto& ComponentName = ComponentName_;
  static constexpr const auto& SedDiameter = SedDiameter_;
  static constexpr const auto& SedFallVelocity = SedFallVelocity_;
  static constexpr const auto& GrainDistrib = GrainDistrib_;
  static constexpr const auto& NoNDataSets = NoNDataSets_;
  static constexpr const auto& SedInflowConcI = SedInflowConcI_;
  static constexpr const auto& GroupInflowConc = GroupInflowConc_;
  static constexpr const auto& NoGroupInflowConc = NoGroupInflowConc_;
  static constexpr const auto& HPointLists = HPointLists_;
  static constexpr const auto& NoLValues = NoLValues_;
  static constexpr const auto& LValues = LValues_;
};

inline constexpr const auto& WQProcess = ValuesQSNIMHL::WQProcess;
inline constexpr const auto& NoWQProcesses = ValuesQSNIMHL::NoWQProcesses;
inline constexpr const auto& ComponentName = ValuesQSNIMHL::ComponentName;
inline constexpr const auto& SedDiameter = ValuesQSNIMHL::SedDiameter;
inline constexpr const auto& SedFallVelocity = ValuesQSNIMHL::SedFallVelocity;
inline constexpr const auto& GrainDistrib = ValuesQSNIMHL::GrainDistrib;
inline constexpr const auto& NoNDataSets = ValuesQSNIMHL::NoNDataSets;
inline constexpr const auto& SedInflowConcI = ValuesQSNIMHL::SedInflowConcI;
inline constexpr const auto& GroupInflowConc = ValuesQSNIMHL::GroupInflowConc;
inline constexpr const auto& NoGroupInflowConc = ValuesQSNIMHL::NoGroupInflowConc;
inline constexpr const auto& HPointLists = ValuesQSNIMHL::HPointLists;
inline constexpr const auto& NoLValues = ValuesQSNIMHL::NoLValues;
inline constexpr const auto& LValues = ValuesQSNIMHL::LValues;

}  // namespace quelm

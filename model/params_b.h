// Control parameters of the B data sets (second pass over the control file).
#pragma once

namespace quelm {

namespace control { struct ValueAccess; }
namespace test { struct ValueAccess; }

// One B data set: a kind and a range of structured grid lines.
struct BRecord {
  int kind = 0;  // 0..19
  int iFirst = 0, iLast = 0, jFirst = 0, jLast = 0;
};

inline constexpr int MaxBRecords = 20;

namespace control { void setDefaultsB(); }
using control::setDefaultsB;

// The values themselves: only the control reader (through
// control::ValueAccess) and the tests (through test::ValueAccess) write
// them; every other reader sees them through the const names below.
class ValuesB {
  friend struct control::ValueAccess;
  friend struct test::ValueAccess;

  static inline BRecord BRecords_[MaxBRecords];
  static inline int LastBRecord_ = -1;  // index of the last record stored, -1 none


 public:
  static constexpr const auto& BRecords = BRecords_;
  static constexpr const auto& LastBRecord = LastBRecord_;
};

inline constexpr const auto& BRecords = ValuesB::BRecords;
inline constexpr const auto& LastBRecord = ValuesB::LastBRecord;

}  // namespace quelm

// The tests' hook on the control values: inside namespace quelm::test each
// record name (FSets, GSets, ...) is the record itself, so a test sets the
// values its case needs; elsewhere the records are read only. The test, fuzz
// and bench programs that include it are built with QUELM_CONTROL_WRITES, as
// control/ is.
#pragma once

#include "control/values.h"

namespace quelm::test {

// The friend of ControlValues on the tests' side.
struct ValueHook {
  static constexpr FValues& F = ControlValues::F_;
  static constexpr GValues& G = ControlValues::G_;
  static constexpr KValues& K = ControlValues::K_;
  static constexpr PValues& P = ControlValues::P_;
  static constexpr TValues& T = ControlValues::T_;
  static constexpr WValues& W = ControlValues::W_;
  static constexpr QValues& Q = ControlValues::Q_;
  static constexpr SValues& S = ControlValues::S_;
  static constexpr NValues& N = ControlValues::N_;
  static constexpr IValues& I = ControlValues::I_;
  static constexpr MValues& M = ControlValues::M_;
  static constexpr HValues& H = ControlValues::H_;
  static constexpr LValues& L = ControlValues::L_;
  static constexpr BValues& B = ControlValues::B_;
};

inline constexpr FValues& FSets = ValueHook::F;
inline constexpr GValues& GSets = ValueHook::G;
inline constexpr KValues& KSets = ValueHook::K;
inline constexpr PValues& PSets = ValueHook::P;
inline constexpr TValues& TSets = ValueHook::T;
inline constexpr WValues& WSets = ValueHook::W;
inline constexpr QValues& QSets = ValueHook::Q;
inline constexpr SValues& SSets = ValueHook::S;
inline constexpr NValues& NSets = ValueHook::N;
inline constexpr IValues& ISets = ValueHook::I;
inline constexpr MValues& MSets = ValueHook::M;
inline constexpr HValues& HSets = ValueHook::H;
inline constexpr LValues& LSets = ValueHook::L;
inline constexpr BValues& BSets = ValueHook::B;

}  // namespace quelm::test

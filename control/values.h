// The control reader's writer of the control values: inside namespace
// quelm::control each record name (FSets, GSets, ...) is the record itself,
// where every other folder sees it through a const reference
// (model/control_values.h). The build defines QUELM_CONTROL_WRITES for the
// sources of control/ and of the test programs; tests/model/read_only_values.sh
// checks that no other file includes this header, defines the writer or sets
// that define.
#pragma once

#include "model/control_values.h"

#ifndef QUELM_CONTROL_WRITES
#error "control/values.h is for the control reader (control/) and the tests only"
#endif

namespace quelm {

namespace control {

// The friend of ControlValues on the reader's side.
struct ValueWriter {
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

inline constexpr FValues& FSets = ValueWriter::F;
inline constexpr GValues& GSets = ValueWriter::G;
inline constexpr KValues& KSets = ValueWriter::K;
inline constexpr PValues& PSets = ValueWriter::P;
inline constexpr TValues& TSets = ValueWriter::T;
inline constexpr WValues& WSets = ValueWriter::W;
inline constexpr QValues& QSets = ValueWriter::Q;
inline constexpr SValues& SSets = ValueWriter::S;
inline constexpr NValues& NSets = ValueWriter::N;
inline constexpr IValues& ISets = ValueWriter::I;
inline constexpr MValues& MSets = ValueWriter::M;
inline constexpr HValues& HSets = ValueWriter::H;
inline constexpr LValues& LSets = ValueWriter::L;
inline constexpr BValues& BSets = ValueWriter::B;

// The defaults of each group of values, set before the control file is read.
void setDefaultsF1to159();
void setDefaultsF160to337();
void setDefaultsGKPTW();
void setDefaultsQSNIMHL();
void setDefaultsB();

}  // namespace control

}  // namespace quelm

// F data sets 1 to 159.
#include <cctype>

#include "control/handlers.h"
#include "control/reader.h"
#include "model/params.h"

namespace quelm {

void setDefaultsF1to159() {
  DebugLetter = ' ';
  for (char& c : RunChoice) c = ' ';
  for (char& c : RunOptions) c = ' ';
  TimeStep = 1e-20;
  NoRunRepetitions = 1;
  InnerIterMax = 1;
  FlagTSC = 0;
  Hydrostatic = 0;
  NoFlowLevels = 0;
  PauseFlag = 0;
}

namespace control {

namespace {

// F 2: the task script. Characters are stored from position 0 on; the first
// character that is not printable (normally the line end) is stored and
// ends the read.
void readRunChoice() {
  for (char& c : RunChoice) c = ' ';
  for (int pos = 0; pos < 20; ++pos) {
    char c;
    if (!readCharRaw(c)) return;
    RunChoice[pos] = c;
    if (!std::isprint(static_cast<unsigned char>(c))) return;
  }
}

}  // namespace

bool handleF1to159(int key) {
  switch (key) {
    case 2:
      readRunChoice();
      return true;
    case 20:
      readInt(NoRunRepetitions);
      if (NoRunRepetitions < 1) refuseStandard('F', 20);
      return true;
    default:
      return false;
  }
}

}  // namespace control
}  // namespace quelm

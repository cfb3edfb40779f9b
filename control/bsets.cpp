// The second pass over the control file, for the B data sets.
#include <cctype>
#include <cstdio>

#include "common/stop.h"
#include "control/after_reading.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

constexpr int SecondPassByteLimit = 10000;

// The first pass reads the task letters of F 2, the option letters of F 7
// and the title of T as raw characters, stopping after the first one that is
// not printable. The second pass skips exactly those characters, so that a B
// among them is not taken for a data set and a B behind them is.
constexpr int F2LetterChars = 20;
constexpr int F7LetterChars = 8;
constexpr int TitleChars = MaxTitleChars + 1;

void skipTextLikeFirstPass(FILE* f, int most) {
  for (int n = 0; n < most; ++n) {
    int c = std::fgetc(f);
    if (c == EOF || !std::isprint(c)) return;
  }
}

[[noreturn]] void refuseB(FILE* f) {
  std::fclose(f);
  stopRun(1, "Input error for B in control");
}

// A B not followed by an integer starts no data set, as a letter without its
// key in the first pass.
void readB(FILE* f) {
  BRecord r;
  const int n = std::fscanf(f, " %d %d %d %d %d", &r.kind, &r.iFirst, &r.iLast, &r.jFirst, &r.jLast);
  if (n < 1) return;
  if (r.kind == 0) {
    r.iFirst = 2;
    r.iLast = NoGridI;
    r.jFirst = 2;
    r.jLast = NoGridJ;
  } else if (n < 5) {
    refuseB(f);
  }
  if (r.kind > 19 || r.kind < 0 || r.iFirst > NoGridI || r.iLast < 2 || r.jFirst > NoGridJ || r.jLast < 2 ||
      r.jFirst > r.jLast || r.iFirst > r.iLast)
    refuseB(f);
  if (LastBRecord + 1 >= MaxBRecords) refuseB(f);
  BRecords[++LastBRecord] = r;
}

}  // namespace

void setDefaultsB() {
  for (BRecord& r : BRecords) r = BRecord{};
  LastBRecord = -1;
}

void readBDataSets() {
  FILE* f = std::fopen("control", "r");
  if (!f) {
    std::snprintf(StatusText, sizeof StatusText, "cannot open file 'control' ");
    stopRun(-3);
  }
  for (int counter = 0; counter < SecondPassByteLimit; ++counter) {
    const int c = std::fgetc(f);
    if (c == EOF || c == 255) break;
    if (c == 'F') {
      int key = 0;
      if (std::fscanf(f, "%d", &key) != 1) continue;
      if (key == 2) skipTextLikeFirstPass(f, F2LetterChars);
      if (key == 7) skipTextLikeFirstPass(f, F7LetterChars);
    } else if (c == 'T') {
      skipTextLikeFirstPass(f, TitleChars);
    } else if (c == 'B') {
      readB(f);
    }
  }
  std::fclose(f);
}

}  // namespace quelm

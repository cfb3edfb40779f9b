// The second pass over the control file, for the B data sets.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/input_file.h"
#include "common/stop.h"
#include "control/after_reading.h"
#include "control/lookalikes.h"
#include "control/reader.h"
#include "control/value_table.h"
#include "model/params.h"
#include "model/state.h"
#include "control/values.h"

namespace quelm::control {

namespace {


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

// Whether the byte at `offset` belongs to a data set of the first pass: a B
// there is part of its values (a letter of G 24, a word), not a data set.
bool readByFirstPass(long offset) {
  for (const control::ReadSpan& span : control::FirstPassSpans)
    if (span.start <= offset && offset < span.end) return true;
  return false;
}

// The refusal names the line of the B data set (the reader's stream is this
// pass's file while a B data set is read).
[[noreturn]] void refuseB() { control::refuse(1, "Input error for B in control"); }

// A B not followed by an integer starts no data set, as a letter without its
// key in the first pass.
void readB(FILE* f, long letterAt) {
  BRecord r;
  if (!control::readKeyInt(r.kind)) return;
  control::beginDataSet("B", letterAt);
  int n = 1;
  // Kind 0 replaces the other four values, whatever stands there.
  if (r.kind == 0)
    n += std::fscanf(f, " %d %d %d %d", &r.iFirst, &r.iLast, &r.jFirst, &r.jLast);
  else
    n += control::readFormat(" %d %d %d %d", &r.iFirst, &r.iLast, &r.jFirst, &r.jLast);
  if (r.kind == 0) {
    r.iFirst = 2;
    r.iLast = GSets.NoGridI;
    r.jFirst = 2;
    r.jLast = GSets.NoGridJ;
  } else if (n < 5) {
    control::noteAllowed("five integers");
    refuseB();
  }
  const bool iInside = r.iFirst >= control::valueField('B', 1, 1).lo && r.iFirst <= r.iLast && r.iLast <= GSets.NoGridI;
  const bool jInside = r.jFirst >= control::valueField('B', 1, 3).lo && r.jFirst <= r.jLast && r.jLast <= GSets.NoGridJ;
  if (r.kind > 19 || r.kind < 0 || !iInside || !jInside) {
    control::noteAllowed("kind 0 to 19, 2 <= i first <= i last <= %d, 2 <= j first <= j last <= %d", GSets.NoGridI, GSets.NoGridJ);
    refuseB();
  }
  if (BSets.LastBRecord + 1 >= MaxBRecords) {
    control::noteAllowed("at most %d B data sets", MaxBRecords);
    refuseB();
  }
  BSets.BRecords[++BSets.LastBRecord] = r;
}

}  // namespace

void setDefaultsB() {
  for (BRecord& r : BSets.BRecords) r = BRecord{};
  BSets.LastBRecord = -1;
}

void readBDataSets() {
  FILE* f = openInputFile("control");
  if (!f) {
    const int error = errno;
    std::snprintf(StatusText, sizeof StatusText, "cannot open file 'control' ");
    stopRun(-3, "Error, cannot open file 'control' again for its B data sets (%s)\n", std::strerror(error));
  }
  // The first pass has refused a file longer than its scan reads: this pass
  // reads to the end, so that no B data set is dropped.
  control::ControlStream = f;
  for (;;) {
    const long at = std::ftell(f);
    const int c = std::fgetc(f);
    if (c == EOF || c == 255) break;
    if (c == 'F') {
      int key = 0;
      if (std::fscanf(f, "%d", &key) != 1) continue;
      if (key == 2) skipTextLikeFirstPass(f, F2LetterChars);
      if (key == 7) skipTextLikeFirstPass(f, F7LetterChars);
    } else if (c == 'T') {
      skipTextLikeFirstPass(f, TitleChars);
    } else if (c == 'B' && !readByFirstPass(at)) {
      readB(f, at);
    }
  }
  control::endDataSets();
  control::ControlStream = nullptr;
  std::fclose(f);
}

}  // namespace quelm::control

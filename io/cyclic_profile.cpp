// The cyclic inflow's averaged profile written beside each flow result, and
// read back with it: the profile is taken from the downstream cross-section
// only every F 174 iterations, so a run continued from a result needs the
// profile the interrupted run held to go on as that run would have.
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/input_file.h"
#include "common/log.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "io/output_files.h"
#include "io/io.h"
#include "io/restart.h"
#include "model/inflow_tables.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// Gates both the writer and the reader: unless the interval is above 0 and CyclicFlag is 0, no
// profile is written and one lying beside the result is ignored.
bool profileKept() { return FSets.CyclicInterval > 0 && CyclicFlag == 0; }

// The place is worked out before the close, because recordPlace needs the open stream. Ends the
// run with -3, so callers need no return after it.
[[noreturn]] void refuseProfile(std::FILE* f, long at, const char* name, const char* what) {
  const std::string where = recordPlace(f, at);
  std::fclose(f);
  stopRun(-3, "Error in reading the cyclic profile '%s' written with the result: %s, %s\n", name, what,
          where.c_str());
}

}  // namespace

std::string cyclicProfileName(const char* resultName) { return std::string(resultName) + ".cyclic"; }

// Returns null when there is no profile to write. Otherwise the file comes back still open, with
// its name in `name`, and closing it is left to the caller.
std::FILE* writeCyclicProfile(const char* resultName, bool numbered, char* name, std::size_t size) {
  if (!profileKept() || !CyclicProfileHeld) return nullptr;
  std::FILE* f;
  if (numbered) {
    f = createNumbered(name, size, "result.", "result.mpi%d.", 4, ".cyclic");
  } else {
    std::snprintf(name, size, "%s", cyclicProfileName(resultName).c_str());
    f = openOrStop(name, "cannot open file '%s' ");
  }
  const int top = cyclicProfileTop(GSets.NoGridK);
  // Seventeen significant digits bring each double back unchanged. The iteration runs on across
  // continued runs: with 300 restored in CyclicCountBefore and Iter at 50, the line says 350.
  std::fprintf(f, "Cyclic profile at %.17g seconds, iter = %d, levels = %d\n", Time, CyclicCountBefore + Iter, top);
  for (int l = 1; l <= top; ++l)
    std::fprintf(f, "%d %.17g %.17g %.17g\n", l, CyclicU[l], CyclicK[l], CyclicE[l]);
  std::fprintf(f, "%s\n", restartMarkLine().c_str());
  return f;
}

void removeStaleCyclicProfile(const char* resultName) {
  const std::string name = cyclicProfileName(resultName);
  struct stat st;
  // lstat does not follow links, so a symbolic link or a directory of that name stays; just a
  // regular file is removed.
  if (lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (std::remove(name.c_str()) == 0)
    logWrite("Removed the cyclic profile '%s' of an earlier result: the result '%s' written now holds no profile\n",
             name.c_str(), resultName);
}

// A profile that is absent, of another grid or of another time lets the run go on with a fresh
// one; a damaged profile ends it. The shared arrays are filled last, after every check.
void readCyclicProfile(const char* resultName) {
  if (!profileKept()) return;
  const std::string name = cyclicProfileName(resultName);
  std::FILE* f = openOptionalInputFile(name.c_str());
  if (!f) {
    logWrite("No cyclic profile '%s' beside the result: the cyclic inflow takes its profile afresh from the "
             "downstream cross-section in the first iterations\n",
             name.c_str());
    return;
  }
  const std::string mark = trailingRestartMark(f);
  double time = 0;
  // Wider than int, so that a count too large for an int is seen and refused below instead of
  // being cut down.
  long long count = 0, levels = 0;
  char line[200] = {0};
  // A count below 0 or beyond an int is damage, not another grid.
  if (!std::fgets(line, sizeof line, f) ||
      std::sscanf(line, "Cyclic profile at %lf seconds, iter = %lld, levels = %lld", &time, &count, &levels) !=
          3 ||
      !std::isfinite(time) || count < 0 || count > INT_MAX || levels < 0 || levels > INT_MAX)
    refuseProfile(f, 0, name.c_str(), "its first line does not give the time, the iteration and the levels");
  const int top = cyclicProfileTop(GSets.NoGridK);
  if (levels != top) {
    std::fclose(f);
    logWrite("Warning: the cyclic profile '%s' holds %lld levels where the grid's profile has %d: it belongs to "
             "another grid and is not used; the profile is taken afresh\n",
             name.c_str(), levels, top);
    return;
  }
  // A file without its mark: the result's first line gives its time to the
  // microsecond.
  if (mark.empty() && ResultFileTime >= 0 && std::fabs(time - ResultFileTime) > 1e-6) {
    // For example, a profile of 100 s beside a result of 120 s is dropped. A negative
    // ResultFileTime skips this comparison.
    std::fclose(f);
    logWrite("Warning: the cyclic profile '%s' was written at %.17g s, the result at %.17g s: it belongs to another "
             "result and is not used; the profile is taken afresh\n",
             name.c_str(), time, ResultFileTime);
    return;
  }
  double u[CyclicTableSize] = {0}, k[CyclicTableSize] = {0}, e[CyclicTableSize] = {0};
  for (int l = 1; l <= top; ++l) {
    // A line whole to its end: a file cut inside a number would otherwise
    // give a shorter number.
    const long at = std::ftell(f);
    // `used` gets the offset where parsing stopped, and %n does not add to the count of 4. A line
    // with a fifth value leaves text at that offset and fails. Requiring number == l also refuses
    // skipped, repeated or reordered levels.
    int number = 0, used = 0;
    const bool whole = std::fgets(line, sizeof line, f) && std::strchr(line, '\n') &&
                       std::sscanf(line, "%d %lf %lf %lf %n", &number, &u[l], &k[l], &e[l], &used) == 4 &&
                       line[used] == '\0' && number == l;
    if (!whole)
      refuseProfile(f, at, name.c_str(), ("the line of level " + std::to_string(l) + " is missing or incomplete").c_str());
    // Needed although the line parsed: %lf also accepts "nan" and "inf".
    if (!allPlausible({u[l], k[l], e[l]}))
      refuseProfile(f, at, name.c_str(),
                    ("a value of level " + std::to_string(l) + " is not a finite number within 1e12").c_str());
  }
  if (!onlyRestartMarkFollows(f)) refuseProfile(f, std::ftell(f) - 1, name.c_str(), "it holds more than its levels");
  std::fclose(f);
  checkRestartMark(name.c_str(), mark);
  for (int l = 1; l <= top; ++l) {
    CyclicU[l] = u[l];
    CyclicK[l] = k[l];
    CyclicE[l] = e[l];
  }
  // The cast loses nothing, as the count was held to 0..INT_MAX above.
  CyclicCountBefore = static_cast<int>(count);
  // Marking the profile as held lets the next result be written with one, even before a new
  // profile is taken.
  CyclicProfileRestored = CyclicProfileHeld = true;
  logWrite("Have read the cyclic profile of %d levels from '%s', taken by iteration %d of the run continued\n", top,
           name.c_str(), CyclicCountBefore);
}

}  // namespace quelm

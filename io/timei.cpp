// The time series of a transient computation ("timei"): per time the
// discharges, reference water levels, time steps, sediment inflow
// concentrations, wind, irradiance and air temperature, and the monitoring
// points of the time-series output.
//
// The file is read one character at a time; a capital record letter starts a
// record whose numbers are read free-format. Every entry, slot and item
// number is checked against its table before it is stored.
#include <mpi.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "common/log.h"
#include "common/process.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/timeo_records.h"

namespace quelm {

namespace {

// Whether the task letters run the sediment loop (letter S), the only user
// of the time steps of the M, N and J records.
bool sedimentLoopRuns() {
  for (int p = 0; p <= 9; ++p)
    if (FSets.RunChoice[p] == 'S') return true;
  return false;
}

// The time steps of the M, N and J records, given to a run whose flow steps
// by the control file's time step, are said to be unused.
void noteUnusedTimeSteps() {
  if (TimeiTimeStepFlag != 1 || sedimentLoopRuns() || NoTimeiSteps < 1) return;
  double least = TimeiTimeStep[0], most = TimeiTimeStep[0];
  for (int n = 1; n < NoTimeiSteps; ++n) {
    least = std::min(least, TimeiTimeStep[n]);
    most = std::max(most, TimeiTimeStep[n]);
  }
  logWrite("Note: the time steps of the timei records (%g to %g s) are not used: only the sediment loop of letter S "
           "steps by them; this run steps by the time step of the control file (F 17 or F 33)\n",
           least, most);
}

constexpr int GroupSlots = MaxDischargeGroups - 1;  // discharge slots from 1, one per discharge group
constexpr double SameTime = 1e-4;
// Magnitudes no number of the file can sensibly reach: no river carries
// 1e7 m3/s, and no time, level, concentration or weather value is beyond
// 1e12 in its unit. Larger ones are typing mistakes or bytes that are not
// text, and would end the run far from the file.
constexpr double MaxDischarge = 1e7;
constexpr double MaxMagnitude = 1e12;
constexpr const char* MonitorLetters = "pvuwfckedztqmhQ";

// Water-quality process codes that need the irradiance, and the one that
// needs the air temperature.
constexpr int IrradianceCodes[] = {42, 51, 132, 151, 152, 161, 162, 272, 281, 282, 6100};
constexpr int AirTempCode = 1060;

// The inflow groups whose sediment concentrations each record of the file
// gives. The processes of a chain share one timei: a block without inflow
// faces reads the concentrations of the chain's inflow groups, which lie on
// another block, so that the line is read whole (it refused the file,
// -8, as a line with extra columns). Every process of a chain reads the
// file at the same point, so they agree on the count there.
int inflowGroupsOfRecords(int own) {
  if (MpiBlock < 1 || NoProcesses <= 1) return own;
  int chain = own;
  MPI_Allreduce(&own, &chain, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  return own > 0 ? own : chain;
}

class TimeiReader {
 public:
  explicit TimeiReader(std::FILE* f)
      : f_(f), dischargesGiven_(FSets.MaxTimeSteps + 2L, 0), concentrationsGiven_(FSets.MaxTimeSteps + 2L, 0) {
    int own = 0;
    for (int g = 1; g <= GroupSlots; ++g)
      if (DischargeGroups[g].groupKind == 1 && DischargeGroups[g].surfaceCount > 0) ++own;
    inflowGroups_ = inflowGroupsOfRecords(own);
    for (int p = 0; p < QSets.NoWQProcesses && p < MaxWQProcesses; ++p) {
      const int code = QSets.WQProcess[p].code;
      if (std::find(std::begin(IrradianceCodes), std::end(IrradianceCodes), code) != std::end(IrradianceCodes))
        irradianceNeeded_ = true;
      if (code == AirTempCode) airTempNeeded_ = true;
    }
  }

  // Reads records until the end of the file, the step limit or the first
  // error. Returns 0 or the error code.
  int read() {
    const long stepLimit = static_cast<long>(FSets.MaxTimeSteps) * 3000;
    for (long step = 0; step < stepLimit; ++step) {
      const int ch = std::fgetc(f_);
      if (ch == EOF) break;
      int code = 0;
      if (ch != 0 && std::strchr("HIJMNDQCO", ch)) {
        record_ = static_cast<char>(ch);
        recordStart_ = std::ftell(f_) - 1;
        ++records_;
      }
      switch (ch) {
        case 'H': code = readH(); break;
        case 'I': code = readI(); break;
        case 'J': code = readJ(); break;
        case 'M': code = readM(); break;
        case 'N': code = readN(); break;
        case 'D': code = readD(); break;
        case 'Q': code = readQ(); break;
        case 'C': code = readC(); break;
        case 'O': code = readO(); break;
        default: break;
      }
      if (code != 0) return code;
      // A record takes its values and nothing more on the line it ends on.
      if (ch != 0 && std::strchr("HIJMNDQCO", ch) && !recordLineEnds(f_))
        return fail(8, "The " + std::string(1, record_) + " data set no. " + std::to_string(records_) +
                           " holds more than its values on its line: an extra column, or bytes that are not "
                           "numbers");
    }
    return checkCompleted();
  }

  int inflowGroups() const { return inflowGroups_; }
  long records() const { return records_; }
  // The record being read, its number from 1 and its place in the file, for
  // the error report; empty before the first record.
  std::string recordName() {
    if (records_ == 0) return std::string();
    std::string name = "The error is in the " + std::string(1, record_) + " data set no. " +
                       std::to_string(records_) + ", " + recordPlace(f_, recordStart_) + "\n";
    hint_ = recordHint();
    return name;
  }
  // A line on what the quoted line shows beside the error; empty when none.
  const std::string& hint() const { return hint_; }
  // What the quoted line shows beside the error: bytes that are not text,
  // or a record letter inside a word (a comment).
  std::string recordHint() {
    std::fseek(f_, recordStart_, SEEK_SET);
    std::string line;
    for (int c; (c = std::fgetc(f_)) != EOF && c != '\n' && line.size() <= MaxQuotedChars;)
      line += static_cast<char>(c);
    for (const char c : line)
      if ((c >= 0 && c < ' ' && c != '\t' && c != '\r') || c == 127)
        return "The line holds bytes that are not text: timei must be a text file\n";
    if (line.size() > 1 && std::isalpha(static_cast<unsigned char>(line[1])))
      return std::string("The capital ") + record_ +
             " starts a record, also inside a word: write comments without the capitals C, D, H, I, J, M, N, O "
             "and Q\n";
    return std::string();
  }
  // A line that explains the error in place of the code's own line.
  const std::string& detail() const { return detail_; }

 private:
  // " on the N data set" for the record being read.
  std::string onRecord() const { return " on the " + std::string(1, record_) + " data set"; }

  // Ends the record with `code` and the line that says what is wrong with
  // it, unless a number of it was already refused with its own line.
  int fail(int code, const std::string& line) {
    if (detail_.empty()) detail_ = line + "\n";
    return code;
  }

  // Reads one number into `v`. A value that is not a finite number (nan,
  // inf, or beyond the range of a double) or whose magnitude exceeds
  // `limit` is not stored: the record fails and the report names it.
  bool number(double& v, double limit = MaxMagnitude, const char* what = "a number") {
    double x;
    if (std::fscanf(f_, " %lf", &x) != 1) return false;
    if (!std::isfinite(x)) {
      detail_ = "The " + std::string(1, record_) + " data set no. " + std::to_string(records_) +
                " holds a number that is not finite\n";
      return false;
    }
    if (std::fabs(x) > limit) {
      char line[200];
      std::snprintf(line, sizeof line, "The %c data set no. %ld holds %s of %g, beyond %g in magnitude\n", record_,
                    records_, what, x, limit);
      detail_ = line;
      return false;
    }
    v = x;
    return true;
  }
  bool discharge(double& v) { return number(v, MaxDischarge, "a discharge (m3/s)"); }

  // Reads the numbers of a record's head in order; false at the first one
  // that cannot be read or is not finite.
  bool numbers(std::initializer_list<double*> values) {
    for (double* v : values)
      if (!number(*v)) return false;
    return true;
  }

  static bool wholeInteger(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
  }

  // Times and time steps must be numbers of at least 0; nan is not.
  static bool notNegative(double v) { return v >= 0; }

  // The first part of an entry record: `what` names its numbers. Not read,
  // or a negative time, is `code` with the line that says which.
  int headFailure(int code, const char* what, double time, bool read) {
    if (!read) return fail(code, "Have not read " + std::string(what) + onRecord());
    return fail(code, "The time " + shortNumber(time) + onRecord() + " is negative");
  }
  static std::string shortNumber(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  int outOfOrder(double time, double before) {
    return fail(9, "The time " + shortNumber(time) + onRecord() + " lies before the time " + shortNumber(before) +
                       " of the data set before it");
  }
  int negativeTimeStep(double dt) {
    return fail(12, "The time step " + shortNumber(dt) + onRecord() + " is negative");
  }

  // A time step the run cannot step by: a negative one, or 0 where the
  // sediment loop (letter S), the one user of these steps, would not advance.
  int refusedTimeStep(double dt) {
    if (!notNegative(dt)) return negativeTimeStep(dt);
    if (dt == 0 && sedimentLoopRuns())
      return fail(12, "The time step 0" + onRecord() + " is not above 0: the sediment loop of letter S steps by it");
    return 0;
  }

  static void mark(std::vector<char>& given, int entry) {
    if (entry >= 0 && entry < static_cast<int>(given.size())) given[entry] = 1;
  }

  // Records that complete existing entries must complete all of them: an
  // entry left without them would enter the run with zero discharges or
  // concentrations, as from a file cut short.
  int checkCompleted() {
    if (d_ > 0)
      for (int e = 0; e < NoTimeiSteps; ++e)
        if (!dischargesGiven_[e]) {
          detail_ = "No D, Q or N record gives the discharges of the time " + std::to_string(TimeiTime[e]) +
                    " (data set " + std::to_string(e + 1) + ")\n";
          return 15;
        }
    if (c_ > 0 && GSets.NoSizes * inflowGroups_ > 0)
      for (int e = 0; e < NoTimeiSteps; ++e)
        if (!concentrationsGiven_[e]) {
          detail_ = "No C, I or J record gives the sediment concentrations of the time " +
                    std::to_string(TimeiTime[e]) + " (data set " + std::to_string(e + 1) + ")\n";
          return 20;
        }
    return 0;
  }

  // The time of the new entry n may not lie before that of entry n - 1.
  bool inOrder(double time) const { return NoTimeiSteps == 0 || time >= TimeiTime[NoTimeiSteps - 1]; }

  // Adds the entry just read. `pending` is the code of a part that failed
  // without stopping the record (a negative time step).
  int addEntry(int pending) {
    ++NoTimeiSteps;
    if (pending) return pending;
    return NoTimeiSteps > FSets.MaxTimeSteps ? 11 : 0;
  }

  // Sediment concentrations per inflow group g (from 0) and size s into
  // slot NoSizes g + s of entry n.
  int readGroupConcentrations(int n, int code) {
    const long lastSlot = static_cast<long>(GSets.NoSizes) * inflowGroups_;
    if (lastSlot >= static_cast<long>(TimeiConc.cols())) {
      detail_ = "The time series table holds " + std::to_string(TimeiConc.cols() - 1) +
                " sediment concentrations per time, fewer than " + std::to_string(GSets.NoSizes) +
                " sediment sizes * " + std::to_string(inflowGroups_) + " inflow groups\n";
      return code;
    }
    for (int g = 0; g < inflowGroups_; ++g)
      for (int s = 1; s <= GSets.NoSizes; ++s)
        if (!number(TimeiConc[n][GSets.NoSizes * g + s])) return code;
    return 0;
  }

  // One concentration per M data set of the control file, slots 0.. .
  int readTableConcentrations(int n) {
    const int count = std::min<long>(std::min(MSets.NoGroupInflowConc, MaxInflowVariables), TimeiConc.cols());
    for (int v = 0; v < count; ++v)
      if (!number(TimeiConc[n][v]))
        return fail(10, "Not read " + std::to_string(count) + " concentrations (one per M data set of the control "
                        "file) on the " + std::string(1, record_) + " data set");
    return 0;
  }

  int readWind(int n) {
    if (FSets.Wind[0] <= 1e-10) return 0;
    for (int w = 0; w < 3; ++w)
      if (!number(TimeiWind[n][w]))
        return fail(12, "Have not read three wind parameters" + onRecord() + " (F 52 gives a wind speed)");
    return windAccepted(TimeiWind[n][0], TimeiWind[n][1], TimeiWind[n][2]);
  }

  // The wind of a record as F 52 takes it: a speed of 0 to 1000 m/s and a
  // direction whose two components' magnitudes add up to at most 2. A
  // record whose numbers stand one place off (a level where no G 6 reads
  // one) gave a direction of (15, 1) and no wind, in silence.
  int windAccepted(double speed, double x, double y) {
    if (speed < 0 || speed > 1000 || std::fabs(x) + std::fabs(y) > 2)
      return fail(12, "The wind " + shortNumber(speed) + " m/s towards (" + shortNumber(x) + ", " + shortNumber(y) +
                          ")" + onRecord() + " is not one F 52 takes: a speed of 0 to 1000 m/s and two direction "
                          "components whose magnitudes add up to at most 2 (a number too many or too few before "
                          "the wind moves it)");
    return 0;
  }

  int readIrradiance(int n) {
    if (!irradianceNeeded_ || number(TimeiIrradiance[n])) return 0;
    return fail(13, "Have not read irradiance parameter" + onRecord() +
                        " (a water-quality process of the Q data sets needs it)");
  }
  int readAirTemp(int n) {
    if (!airTempNeeded_ || number(TimeiAirTemp[n])) return 0;
    return fail(14, "Have not read the air temperature" + onRecord() + " (process Q 1060 needs it)");
  }
  int readReferenceLevel(int n) {
    if (SurfaceRefCell <= 0 || number(TimeiZRef[n])) return 0;
    return fail(14, "Have not read the reference level" + onRecord() +
                        " after its nine discharges (G 6 or G 62 gives a reference cell)");
  }

  int readDischarges(Row<double> slots, int code) {
    for (int g = 1; g <= GroupSlots; ++g)
      if (!discharge(slots[g])) return code;
    return 0;
  }

  // H: time, second and first reference level.
  int readH() {
    const int n = NoTimeiSteps;
    double time = 0, z2 = 0, z = 0;
    if (!numbers({&time, &z2, &z})) return 65;
    if (!notNegative(time)) return headFailure(65, "", time, true);
    if (!inOrder(time)) return outOfOrder(time, TimeiTime[NoTimeiSteps - 1]);
    TimeiTime[n] = time;
    TimeiZRef2[n] = z2;
    TimeiZRef[n] = z;
    TimeiTimeStepFlag = 0;
    return addEntry(0);
  }

  // The head of entry n that I and J lines share: its time, two
  // discharges and two reference levels.
  void storeTwoLevelHead(int n, double time, double q0, double q1, double z2, double z) {
    TimeiTime[n] = time;
    TimeiDischarge[n][0] = q0;
    TimeiDischarge[n][1] = q1;
    TimeiZRef2[n] = z2;
    TimeiZRef[n] = z;
  }

  // I: time, two discharges, two reference levels, then concentrations,
  // wind and irradiance as configured.
  int readI() {
    const int n = NoTimeiSteps;
    double time = 0, q0 = 0, q1 = 0, z2 = 0, z = 0;
    const bool got = number(time) && discharge(q0) && discharge(q1) && numbers({&z2, &z});
    if (!got || !notNegative(time))
      return headFailure(8, "five floats (time, two discharges, two levels)", time, got);
    if (!inOrder(time)) return outOfOrder(time, TimeiTime[NoTimeiSteps - 1]);
    storeTwoLevelHead(n, time, q0, q1, z2, z);
    int code = transientSediment() ? readGroupConcentrations(n, 101) : 0;
    if (transientSediment() && !code) mark(concentrationsGiven_, n);
    if (!code) code = readWind(n);
    if (!code) code = readIrradiance(n);
    if (code) return code;
    TimeiTimeStepFlag = 0;
    return addEntry(0);
  }

  // J: as I with a time step and without wind.
  int readJ() {
    const int n = NoTimeiSteps;
    double time = 0, q0 = 0, q1 = 0, z2 = 0, z = 0, dt = 0;
    const bool got = number(time) && discharge(q0) && discharge(q1) && numbers({&z2, &z, &dt});
    if (!got || !notNegative(time))
      return headFailure(8, "six numbers (time, two discharges, two levels, time step)", time, got);
    if (!inOrder(time)) return outOfOrder(time, TimeiTime[NoTimeiSteps - 1]);
    storeTwoLevelHead(n, time, q0, q1, z2, z);
    TimeiTimeStep[n] = dt;
    if (transientSediment()) {
      if (int code = readGroupConcentrations(n, 103)) return code;
      mark(concentrationsGiven_, n);
    }
    const int pending = refusedTimeStep(dt);
    if (int code = readIrradiance(n)) return pending ? pending : code;
    TimeiTimeStepFlag = 1;
    return addEntry(pending);
  }

  // M: time and time step, wind, the concentrations of the M data sets,
  // irradiance and air temperature.
  int readM() {
    const int n = NoTimeiSteps;
    double time = 0, dt = 0;
    const bool got = numbers({&time, &dt});
    if (!got || !notNegative(time)) return headFailure(8, "two numbers (time, time step)", time, got);
    if (!inOrder(time)) return outOfOrder(time, TimeiTime[NoTimeiSteps - 1]);
    TimeiTime[n] = time;
    TimeiTimeStep[n] = dt;
    int code = readWind(n);
    if (!code) code = readTableConcentrations(n);
    if (code) return code;
    return finishTimeStepRecord(n, dt);
  }

  // N: as M with the nine group discharges and, with a G 6 reference cell,
  // the reference level after the time step.
  int readN() {
    const int n = NoTimeiSteps;
    double time = 0, dt = 0;
    const bool got = numbers({&time, &dt});
    if (!got || !notNegative(time)) return headFailure(8, "two numbers (time, time step)", time, got);
    if (!inOrder(time)) return outOfOrder(time, TimeiTime[NoTimeiSteps - 1]);
    TimeiTime[n] = time;
    TimeiTimeStep[n] = dt;
    int code = readDischarges(TimeiDischarge[n], 10);
    if (code) return fail(code, "Not read nine discharges (groups 1 to 9) after the time step on the N data set");
    mark(dischargesGiven_, n);
    code = readReferenceLevel(n);
    if (!code) code = readWind(n);
    if (!code) code = readTableConcentrations(n);
    if (code) return code;
    TimeiPresent = 1;
    return finishTimeStepRecord(n, dt);
  }

  // The tail of M and N: a negative time step is reported once the
  // remaining parts are read, and the record is still added.
  int finishTimeStepRecord(int n, double dt) {
    const int pending = refusedTimeStep(dt);
    int code = readIrradiance(n);
    if (!code) code = readAirTemp(n);
    if (code) return pending ? pending : code;
    TimeiTimeStepFlag = 1;
    return addEntry(pending);
  }

  // D: the nine group discharges of entry d. When D records come first
  // they define the entries themselves.
  int readD() {
    double time = 0;
    if (!number(time)) return fail(8, "Have not read the time on the D data set");
    if (d_ == 0 && NoTimeiSteps == 0) dDefinesEntries_ = true;
    if (dDefinesEntries_) {
      if (d_ > 0 && !(time >= TimeiTime[d_ - 1])) return outOfOrder(time, TimeiTime[d_ - 1]);
      TimeiTime[d_] = time;
    } else if (!sameTime(d_, time)) {
      return timeDiffers(time, d_);
    }
    if (int code = readDischarges(TimeiDischarge[d_], 102)) return code;
    if (int code = readReferenceLevel(d_)) return code;
    TimeiPresent = 1;
    mark(dischargesGiven_, d_);
    if (dDefinesEntries_ && ++NoTimeiSteps > FSets.MaxTimeSteps) return 11;
    return ++d_ > FSets.MaxTimeSteps ? 11 : 0;
  }

  // Q: the nine group discharges of entry d, on the counter of D.
  int readQ() {
    double time = 0;
    if (!number(time)) return 63;
    if (!sameTime(d_, time)) return timeDiffers(time, d_);
    if (int code = readDischarges(TimeiDischarge[d_], 30)) return code;
    TimeiPresent = 1;
    mark(dischargesGiven_, d_);
    return ++d_ > FSets.MaxTimeSteps ? 11 : 0;
  }

  // C: the group concentrations of entry c.
  int readC() {
    double time = 0;
    if (!number(time) || !notNegative(time)) return 64;
    if (!sameTime(c_, time)) return timeDiffers(time, c_);
    if (int code = readGroupConcentrations(c_, 20)) return code;
    mark(concentrationsGiven_, c_);
    return ++c_ > FSets.MaxTimeSteps ? 11 : 0;
  }

  // A record that completes entry `e` must name an entry already read and
  // its time.
  bool sameTime(int e, double time) const { return e < NoTimeiSteps && std::fabs(time - TimeiTime[e]) <= SameTime; }
  int timeDiffers(double time, int e) {
    const std::string head = "The time " + shortNumber(time) + onRecord() + " ";
    if (e >= NoTimeiSteps)
      return fail(15, head + "would complete entry " + std::to_string(e + 1) +
                          ", but the H, I, J, M and N records before it give " + std::to_string(NoTimeiSteps));
    return fail(15, head + "is not the time " + shortNumber(TimeiTime[e]) + " of entry " + std::to_string(e + 1) +
                        " (the times on the I/J and D data sets are not the same)");
  }

  // O: a monitoring record, its start time and items.
  int readO() {
    TimeoRec r;
    std::fill(std::begin(r.letter), std::end(r.letter), ' ');
    // The count must be wholly an integer: of "2e9" a plain read would take
    // the 2 and read "e9" as an item.
    char count[32] = "";
    if (std::fscanf(f_, "%lf %31s", &r.startTime, count) != 2 || !wholeInteger(count, r.itemCount) ||
        r.itemCount < 0 || r.itemCount > MaxTimeoItems) {
      detail_ = std::string("The O data set must give a start time and a number of items from 0 to ") +
                std::to_string(MaxTimeoItems) + ", not \"" + quotedText(count) + "\"\n";
      return 1;
    }
    [[maybe_unused]] const int skipped = std::fscanf(f_, " ");
    if (!notNegative(r.startTime) || !std::isfinite(r.startTime)) {
      detail_ = "The start time " + shortNumber(r.startTime) + " of the O data set is negative or not finite\n";
      return 2;
    }
    if (NoTimeoRecords > 0 && r.startTime < TimeoRecord[NoTimeoRecords - 1].startTime) {
      detail_ = "The start time " + shortNumber(r.startTime) + " of the O data set lies before the start time " +
                shortNumber(TimeoRecord[NoTimeoRecords - 1].startTime) + " of the O data set before it\n";
      return 3;
    }
    for (int k = 0; k < r.itemCount; ++k)
      if (int code = readItem(r, k)) return code;
    if (NoTimeoRecords >= MaxTimeoRecords) {
      detail_ = "The file gives more than " + std::to_string(MaxTimeoRecords) + " O data sets\n";
      return 7;
    }
    TimeoRecord[NoTimeoRecords++] = r;
    return 0;
  }

  // The next field, wholly an integer of an int's range: of "1e300" a plain
  // read would take the 1 and read "e300" as the next item.
  bool integerField(int& value) {
    char text[32] = "";
    return std::fscanf(f_, "%31s", text) == 1 && wholeInteger(text, value);
  }

  int readItem(TimeoRec& r, int k) {
    char letter = 0;
    int number = 0;
    if (std::fscanf(f_, "%c", &letter) != 1 || !integerField(number) || number < 0) {
      detail_ = "The O data set gives " + std::to_string(r.itemCount) + " items, but item " + std::to_string(k + 1) +
                " is not a letter followed by a cell number of 0 or more (the file ends, or the item is cut short); "
                "an item is one of the letters " + MonitorLetters + " and its cell (z and h: two grid line "
                "numbers)\n";
      return 4;
    }
    if (letter == 0 || !std::strchr(MonitorLetters, letter)) {
      detail_ = "Item " + std::to_string(k + 1) + " of the O data set begins with '" + std::string(1, letter) +
                "', none of the letters " + MonitorLetters + "\n";
      return 5;
    }
    int index = 0;
    if (letter == 'z' || letter == 'h') {
      int j = 0;
      if (!integerField(j)) {
        detail_ = "Item " + std::string(1, letter) + " " + std::to_string(number) +
                  " of the O data set gives one grid line number: " + std::string(1, letter) +
                  " takes two, i and j (for example \"" + std::string(1, letter) + " 5 3\")\n";
        return 6;
      }
      if (number > GSets.NoGridI + 1 || j < 0 || j > GSets.NoGridJ + 1) {
        detail_ = "Item " + std::string(1, letter) + " " + std::to_string(number) + " " + std::to_string(j) +
                  " on the O data set lies outside the structured arrays of G 1 (i 0.." + std::to_string(GSets.NoGridI + 1) +
                  ", j 0.." + std::to_string(GSets.NoGridJ + 1) + ")\n";
        return 4;
      }
      r.gridI[k] = number;
      r.gridJ[k] = j;
    } else {
      if (letter == 'c' || letter == 'q') {
        const bool read = integerField(index);
        const bool fits = letter == 'c' ? index >= 0 && index <= GSets.NoSizes : index >= 0 && index < FSets.NoComponents;
        if (!read || !fits) {
          const std::string range =
              letter == 'c' ? "a sediment size 1.." + std::to_string(GSets.NoSizes) + " (G 1's fourth value)"
              : FSets.NoComponents > 0 ? "a component 0.." + std::to_string(FSets.NoComponents - 1) + " (F 67)"
                                 : std::string("a component, and the run has none (F 67)");
          detail_ = "Item " + std::string(1, letter) + " " + std::to_string(number) + " of the O data set " +
                    (read ? "gives " + std::string(letter == 'c' ? "size " : "component ") + std::to_string(index) +
                                "; it takes "
                          : std::string("gives no second number; it takes a cell and ")) +
                    range + "\n";
          return letter == 'c' ? 6 : 17;
        }
      }
      // Before a grid is loaded the cell capacity is the limit.
      const int lastCell = NoCells > 0 ? NoCells : FSets.MaxCeller;
      if (number > lastCell) {
        detail_ = "Item " + std::string(1, letter) + " " + std::to_string(number) +
                  " on the O data set names a cell above the last cell " + std::to_string(lastCell) + "\n";
        return 4;
      }
    }
    r.letter[k] = letter;
    r.cell[k] = number;
    r.index[k] = index;
    [[maybe_unused]] int skipped = std::fscanf(f_, " ");
    return 0;
  }

  std::FILE* f_;
  int inflowGroups_ = 0;
  bool irradianceNeeded_ = false;
  bool airTempNeeded_ = false;
  int d_ = 0;  // next entry of the D and Q records
  int c_ = 0;  // next entry of the C records
  bool dDefinesEntries_ = false;
  // Per entry: discharges of slots 1..9 given (D, Q, N), group
  // concentrations given (C, and I and J with F 37).
  std::vector<char> dischargesGiven_;
  std::vector<char> concentrationsGiven_;
  std::string detail_;
  std::string hint_;
  char record_ = ' ';  // letter of the record being read
  long recordStart_ = -1;  // its offset in the file
  long records_ = 0;   // records read so far, this one included
};

const char* codeLine(int code) {
  switch (code) {
    case 8: return "Have not read five floats on the I data set, or the time is negative\n";
    case 9: return "The times on the data set are not in increasing order\n";
    case 10: return "Not read enough numbers on the data set\n";
    case 11: return "Too many time steps given in the timei file. Use F 81 in the control file or increase its existing value";
    case 12: return "Have not read three wind parameters on the I data set\n";
    case 13: return "Have not read irradiance parameter on the I data set\n";
    case 15: return "The times on the I/J and D data sets are not the same\n";
    case 20: return "Not read enough concentration numbers on the C data set\n";
    case 30: return "Not read enough discharge numbers on the Q data set\n";
    case 63: return "Have not read the time on the Q data set\n";
    case 64: return "Have not read the time on the C data set, or it is negative\n";
    case 65: return "Have not read three numbers on the H data set\n";
    case 101: return "Not read enough sediment concentrations on the I data set\n";
    case 102: return "Have not read 9 discharges on the D data set\n";
    case 103: return "Not read enough sediment concentrations on the J data set\n";
    default: return nullptr;
  }
}

void reportError(int code, const TimeiReader& reader, const std::string& record) {
  logWrite("Error in timei file: code %d\n", code);
  if (!record.empty()) logWriteContinued("%s", record.c_str());
  if (!reader.detail().empty()) {
    logWriteContinued("%s", reader.detail().c_str());
  } else if (const char* line = codeLine(code)) {
    logWriteContinued("%s", line);
    if (code == 101 || code == 103)
      logWriteContinued("The number of floats should be %d * %d (sediment sizes * number of inflow groups)\n",
                        GSets.NoSizes, reader.inflowGroups());
  }
  if (!reader.hint().empty()) logWriteContinued("%s", reader.hint().c_str());
  if (code == 11)
    std::snprintf(StatusText, sizeof StatusText, "Error in 'timei': use F 81 or increase its value");
  else
    std::snprintf(StatusText, sizeof StatusText, "Error in 'timei' file: code %d ", code);
  updateStatus();
  // The entries read so far follow the reason; they are no part of it.
  closeErrorReport();

  logWrite("Have read %d data sets from timei file: \n", NoTimeiSteps);
  for (int n = 0; n < NoTimeiSteps; ++n) {
    char line[40 * (GroupSlots + 2)];
    int used = std::snprintf(line, sizeof line, "%lf ", TimeiTime[n]);
    for (int g = 1; g <= GroupSlots && used < static_cast<int>(sizeof line); ++g)
      used += std::snprintf(line + used, sizeof line - used, " %lf", TimeiDischarge[n][g]);
    logWrite("%s\n", line);
  }
}

// A series discharge ten or more times a group's F 237 discharge, or a
// tenth of it or less, is most likely written in other units (l/s where
// m3/s is meant): the run would start from the one and diverge at the
// other, and the solver's advice cannot name the series. Said once per
// group, at its first such entry, in the log and on standard error. A zero
// or negative entry (a closed or unset group) is no such mistake.
void warnDischargesFarFromControl() {
  if (TimeiPresent == 0 || TimeiDischarge.cols() <= static_cast<std::size_t>(GroupSlots)) return;
  const long entries = std::min<long>({NoTimeiSteps, static_cast<long>(TimeiDischarge.rows()),
                                       static_cast<long>(TimeiTime.size())});
  for (int g = 1; g <= GroupSlots; ++g) {
    const double given = FSets.GroupDischargeInput[g];
    if (!(given > 0)) continue;
    for (long n = 0; n < entries; ++n) {
      const double q = TimeiDischarge[n][g];
      if (!(q > 0) || (q < 10 * given && q > given / 10)) continue;
      char text[512];
      std::snprintf(text, sizeof text,
                    "Warning: timei entry %ld (time %g s) gives discharge group %d %g m3/s, %g times its F 237 "
                    "discharge of %g m3/s: timei discharges are in m3/s, as F 237's (a series in l/s gives 1000 "
                    "times the discharge)\n",
                    n + 1, TimeiTime[n], g, q, q / given, given);
      logWrite("%s", text);
      std::fputs(text, stderr);
      break;
    }
  }
}

}  // namespace

int readTimei() {
  NoTimeiSteps = 0;
  NoTimeoRecords = 0;
  std::FILE* f = openOptionalInputFile("timei");
  if (!f) {
    std::snprintf(StatusText, sizeof StatusText, "have not used 'timei' file ");
    updateStatus();
    return 0;
  }
  // The series exists only in a transient computation, the only one that
  // reads it.
  if (!TimeiTime.allocated()) {
    std::fclose(f);
    stopRun(-1, "Error: the timei file is read only in a transient computation (F 17 or F 33 time step)\n");
  }
  const long clearLast = std::min<long>(GSets.NoSizes, static_cast<long>(TimeiConc.cols()) - 1);
  for (long s = 0; s <= clearLast; ++s) TimeiConc[0][s] = 0;

  TimeiReader reader(f);
  const int code = reader.read();
  const std::string record = code > 0 ? reader.recordName() : std::string();
  std::fclose(f);
  if (code > 0) reportError(code, reader, record);
  if (code == 0) noteUnusedTimeSteps();
  // A file that is there but holds no record (empty, or comments only) is
  // most likely a mistake: the run takes its discharges and levels from the
  // control file.
  if (code == 0 && reader.records() == 0)
    logWrite("Warning: the timei file holds no record (a capital H, I, J, M, N, D, Q, C or O starts one): the "
             "transient run takes its discharges and levels from the control file\n");
  if (code == 0) warnDischargesFarFromControl();
  return code;
}

}  // namespace quelm

// The optional side files cyclic, inflow and inspace, read at the end of the
// control reading. Every count and index they give is checked against its
// table before anything is stored.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "common/input_file.h"
#include "common/log.h"
#include "common/stop.h"
#include "common/text_file.h"
#include "control/after_reading.h"
#include "model/inflow_tables.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/timeo_records.h"
#include "control/values.h"

namespace quelm::control {

namespace {

constexpr long MaxInflowRecords = 600000;
constexpr int InspaceScanLimit = 60000;
constexpr int InspaceValuesPerSize = 10;

// No inflow velocity, k or epsilon of a river reaches these magnitudes; a
// larger one is a typing mistake or damage (1e300 made the flow diverge).
constexpr double MaxInflowVelocity = 1000.0;   // m/s
constexpr double MaxInflowTurbulence = 1e6;    // m2/s2 and m2/s3
// Sediment inflow values (concentrations or loads) are never negative, and
// none reaches this.
constexpr double MaxInspaceValue = 1e6;

// Why an inflow or cyclic profile value is out of range, or empty.
std::string profileValueFault(double u, double k, double e) {
  char text[200] = "";
  if (std::fabs(u) > MaxInflowVelocity)
    std::snprintf(text, sizeof text, "the velocity %g lies beyond %g m/s", u, MaxInflowVelocity);
  else if (k < 0 || k > MaxInflowTurbulence)
    std::snprintf(text, sizeof text, "k %g lies outside 0..%g", k, MaxInflowTurbulence);
  else if (e < 0 || e > MaxInflowTurbulence)
    std::snprintf(text, sizeof text, "epsilon %g lies outside 0..%g", e, MaxInflowTurbulence);
  return text;
}

// The inspace file and the offset of the record being read, so that a
// refusal names the record's line.
FILE* InspaceFile = nullptr;
long InspaceRecordAt = -1;

// Ends the run with the reader's own lines (`fmt`), then the line of the
// record they are about.
[[noreturn]] void __attribute__((format(printf, 2, 3))) refuseInspace(int code, const char* fmt, ...) {
  char what[600];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(what, sizeof what, fmt, args);
  va_end(args);
  const std::string where = recordPlace(InspaceFile, InspaceRecordAt);
  stopRun(code, "%sThe record stands on %s of the inspace file\n", what, where.c_str());
}

// The rest of the line after a record's last value must be blank: a value
// more than the record takes is a line written for another layout.
void requireLineEnd(FILE* f, const char* record) {
  for (int c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) {
    if (std::isspace(c)) continue;
    refuseInspace(-8, "Error in reading the inspace file, the %s data set holds more than its %d values\n", record,
                  InspaceValuesPerSize);
  }
}

// The inspace tables hold sizes 1..InspaceSizeRows - 1.
bool inspaceSizeFits(int s) { return s >= 1 && s <= GSets.NoSizes && s < InspaceSizeRows; }

void readInspaceB(FILE* f) {
  if (FSets.NoInspaceSteps != 0)
    refuseInspace(-12,
                  "Error in inspace file or F 294 data set: The B data set in the inspace\n"
                  "file can not be used with the F 294 data set in the control file\n");
  int s = 0;
  if (std::fscanf(f, "%d", &s) != 1 || !inspaceSizeFits(s))
    refuseInspace(-8, "Error in reading the inspace file, not correct first integer on the B data set\n");
  for (int n = 1; n <= InspaceValuesPerSize; ++n) {
    double value = 0;
    if (std::fscanf(f, "%lf", &value) != 1)
      refuseInspace(-8, "Error in reading the inspace file, not enough data on the B data set\n");
    if (!allFinite({value}) || value < 0 || value > MaxInspaceValue)
      refuseInspace(-8,
                    "Error in reading the inspace file, value %d of size %d on the B data set, %g, is not a number "
                    "in 0..%g\n",
                    n, s, value, MaxInspaceValue);
    InspaceB[s][n] = value;
  }
  requireLineEnd(f, "B");
}

void readInspaceT(FILE* f) {
  if (FSets.NoInspaceSteps < 1)
    refuseInspace(-9,
                  "Error in reading inspace file, the T data set has to be used together with the F 294 data set\n");
  double time = 0;
  if (std::fscanf(f, "%lf", &time) != 1 || !allFinite({time}))
    refuseInspace(-8, "Error in reading the inspace file, no time on the T data set\n");
  if (NoInspaceTimes >= 1 && time < InspaceTime[NoInspaceTimes - 1])
    refuseInspace(-11, "Error in reading inspace file, time steps has to increase for time step %d\n", NoInspaceTimes);
  if (NoInspaceTimes >= FSets.NoInspaceSteps + 2)
    refuseInspace(-10, "Error in reading inspace file, increase F 294 integer\n");
  InspaceTime[NoInspaceTimes++] = time;
}

// Values of one size at the latest time; a time must have been given.
void readInspaceC(FILE* f) {
  if (FSets.NoInspaceSteps < 1)
    refuseInspace(-9,
                  "Error in reading inspace file, the C data set has to be used together with the F 294 data set\n");
  if (NoInspaceTimes < 1)
    refuseInspace(-9, "Error in reading inspace file, a T data set has to be given before the first C data set\n");
  const double time = InspaceTime[NoInspaceTimes - 1];
  int s = 0;
  if (std::fscanf(f, "%d", &s) != 1 || !inspaceSizeFits(s)) {
    refuseInspace(-8,
                  "Error in reading the inspace file, not correct first integer on the C data set\n"
                  "for time step %lf\n\n",
                  time);
  }
  Row<double> values = InspaceC[NoInspaceTimes - 1][s];
  for (int n = 1; n <= InspaceValuesPerSize; ++n) {
    double value = 0;
    if (std::fscanf(f, "%lf", &value) != 1) {
      refuseInspace(-8, "Error in reading the inspace file, not enough data on the C data set\n"
                        "for time step %lf, size no: %d, point no: %d\n\n", time, s, n);
    }
    if (!allFinite({value}) || value < 0 || value > MaxInspaceValue)
      refuseInspace(-8,
                    "Error in reading the inspace file, a value on the C data set, %g, is not a number in 0..%g\n"
                    "for time step %lf, size no: %d, point no: %d\n\n",
                    value, MaxInspaceValue, time, s, n);
    values[n] = value;
  }
  requireLineEnd(f, "C");
}

// The next line of `f` without its line end; false at the end of the file.
// A line longer than a cyclic line can be is cut (the rest is read over).
bool readLine(FILE* f, std::string& line) {
  line.clear();
  int c = std::fgetc(f);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::fgetc(f))
    if (line.size() < 4096) line.push_back(static_cast<char>(c));
  return true;
}

}  // namespace

// Profiles of consecutive levels from 1; the first line out of sequence ends
// the file. A line that does not hold its four numbers (cut short, or a
// title) is refused: the levels behind it would be dropped without a word.
void readCyclicFile() {
  if (CyclicFlag != 0 || FSets.CyclicInterval < 1) return;
  FILE* f = openOptionalInputFile("cyclic");
  if (!f) {
    logWrite("Have not used cyclic file\n");
    return;
  }
  const int top = std::min(GSets.NoGridK, CyclicTableSize - 1);
  int levels = 0;
  for (int l = 1; l <= top; ++l) {
    // One line per level; blank lines between them are passed over.
    std::string line;
    long at = -1;
    while (line.find_first_not_of(" \t\r") == std::string::npos) {
      at = std::ftell(f);
      if (!readLine(f, line)) break;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos) break;
    int number = 0, used = 0;
    double value[3] = {0, 0, 0};
    const int read = std::sscanf(line.c_str(), "%d %lf %lf %lf %n", &number, &value[0], &value[1], &value[2], &used);
    if (read != 4 || line.find_first_not_of(" \t\r", used) != std::string::npos) {
      const std::string where = recordPlace(f, at);
      std::fclose(f);
      stopRun(-3, "Error in reading cyclic file: the line of level %d, %s, does not hold a level number and three "
                  "values\n", l, where.c_str());
    }
    if (!allFinite({value[0], value[1], value[2]})) {
      const std::string where = recordPlace(f, at);
      std::fclose(f);
      stopRun(-3, "Error in reading cyclic file: a value of level %d is not a finite number, %s\n", l, where.c_str());
    }
    if (number < 1) {
      const std::string where = recordPlace(f, at);
      std::fclose(f);
      stopRun(-3, "Error in reading cyclic file: the level number %d is not a level (1..%d), %s\n", number, top,
              where.c_str());
    }
    if (const std::string fault = profileValueFault(value[0], value[1], value[2]); !fault.empty()) {
      const std::string where = recordPlace(f, at);
      std::fclose(f);
      stopRun(-3, "Error in reading cyclic file: level %d: %s, %s\n", l, fault.c_str(), where.c_str());
    }
    // The values stand at level l even on a line out of sequence, which then
    // ends the file.
    CyclicU[l] = value[0];
    CyclicK[l] = value[1];
    CyclicE[l] = value[2];
    if (number != l) break;
    levels = l;
  }
  logWrite("Have read %d points from cyclic file\n", levels);
  if (levels >= 2) CyclicFlag = 1;
  if (levels < 2)
    logWrite("Warning: the cyclic file gives %d levels: F 174's cyclic inflow profile needs at least 2 and is not "
             "used\n",
             levels);
  else if (levels == top && moreDataInFile(f))
    logWrite("Warning: the cyclic file holds lines beyond the %d levels of the grid: they are not used\n", top);
  std::fclose(f);
}

// The line (from 1) of the character at `offset` of `f`; the reading
// position is moved.
long lineOfOffset(FILE* f, long offset) {
  std::rewind(f);
  long line = 1;
  for (long at = 0; at < offset; ++at) {
    const int c = std::fgetc(f);
    if (c == EOF) break;
    if (c == '\n') ++line;
  }
  return line;
}

// Records "D i k" with five values; the end of the file ends the records.
// Every record must be whole: a header that cannot be read (a cut record, a
// title line, a letter other than D) is refused with its place, because
// the points after it would stay empty while the table is used as read.
// White space before the first record is passed over as between records.
void readInflowFile() {
  const OpenFile file(openOptionalInputFile("inflow"));
  FILE* f = file.get();
  if (!f) {
    logWrite("Have not used inflow file\n");
    return;
  }
  long records = 0;
  while (records < MaxInflowRecords) {
    char letter = 0;
    int i = 0, k = 0;
    if (!moreDataInFile(f)) break;
    const long at = std::ftell(f) - 1;
    std::fseek(f, at, SEEK_SET);
    const int header = std::fscanf(f, "%c %d %d", &letter, &i, &k);
    if (header >= 1 && letter != 'D') {
      const std::string where = recordPlace(f, at);
      stopRun(-8, "Error in reading inflow file, the D data set has to be used\nRecord %ld, %s\n", records + 1,
              where.c_str());
    }
    if (header != 3) {
      const std::string where = recordPlace(f, at);
      stopRun(-3, "Error in reading inflow file: record %ld, %s, is cut short: it must be \"D i k\" and five numbers\n",
              records + 1, where.c_str());
    }
    if (i >= InflowPointsI || k >= InflowPointsK) {
      const std::string where = recordPlace(f, at);
      stopRun(-2, "Error in reading inflow file, too large indexes in inflow file: %d %d\nRecord %ld, %s\n", i, k,
              records + 1, where.c_str());
    }
    if (i < 0 || k < 0) {
      const std::string where = recordPlace(f, at);
      stopRun(-2, "Error in reading inflow file, negative indexes in inflow file: %d %d\nRecord %ld, %s\n", i, k,
              records + 1, where.c_str());
    }
    double v[5];
    if (std::fscanf(f, "%lf %lf %lf %lf %lf\n", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5 ||
        !allFinite({v[0], v[1], v[2], v[3], v[4]})) {
      // "for line" gives the point (i, k); the file's own line of the values
      // is said too where they run on to a later line than the record's.
      const long stoppedLine = std::feof(f) ? 0 : lineOfOffset(f, std::ftell(f));
      const std::string where = recordPlace(f, at);
      const long recordLine = lineOfOffset(f, at);
      const std::string later =
          stoppedLine > recordLine ? "; its values stop on line " + std::to_string(stoppedLine) : "";
      stopRun(-3,
              "Error in reading inflow file for line: %d %d\n"
              "Note that five floating point numbers must be given\n"
              "Record %ld, %s%s\n",
              i, k, records + 1, where.c_str(), later.c_str());
    }
    const double speed = std::max(std::fabs(v[0]), std::fabs(v[1]));
    if (const std::string fault = profileValueFault(std::max(speed, std::fabs(v[2])), v[3], v[4]); !fault.empty()) {
      const std::string where = recordPlace(f, at);
      stopRun(-3, "Error in reading inflow file for line: %d %d: %s\nRecord %ld, %s\n", i, k, fault.c_str(),
              records + 1, where.c_str());
    }
    InflowU[i][k] = v[0];
    InflowV[i][k] = v[1];
    InflowValue3[i][k] = v[2];
    InflowK[i][k] = v[3];
    InflowEps[i][k] = v[4];
    InflowGiven[i][k] = true;
    InflowMaxI = std::max(InflowMaxI, i);
    InflowMaxK = std::max(InflowMaxK, k);
    ++records;
  }
  logWrite("Have read %ld points in a %d x %d array from inflow file\n", records, InflowMaxI, InflowMaxK);
  // A file without records gives group 1 no inflow at all.
  if (records == 0)
    stopRun(-8, "Error in reading inflow file, the D data set has to be used\nThe file holds no record\n");
}

void clearMonitoringRecords() {
  NoTimeoRecords = 0;
  for (TimeoRec& r : TimeoRecord) {
    r = TimeoRec{};
    std::fill(std::begin(r.letter), std::end(r.letter), ' ');
  }
}

// An optional A data set first, then B (one size constant in time) or T (a
// time) followed by its C data sets (one size at that time).
void readInspaceFile() {
  const OpenFile file(openOptionalInputFile("inspace"));
  FILE* f = file.get();
  if (!f) return;
  // The first character is an A record or a title's, but a file that starts
  // with a record (B, T or C) has its record read, not dropped.
  InspaceFile = f;
  InspaceRecordAt = 0;
  const int first = std::fgetc(f);
  if (first == 'A') {
    if (std::fscanf(f, "%d", &InspaceA) != 1 || InspaceA < 1)
      refuseInspace(-8, "Error in reading the inspace file, the A data set has to be used with an integer\n");
  } else if (first == 'B' || first == 'T' || first == 'C') {
    std::ungetc(first, f);
  }
  int bRecords = 0, cRecords = 0;
  for (int counter = 0; counter < InspaceScanLimit; ++counter) {
    const int c = std::fgetc(f);
    if (c == EOF || c == 255) break;
    InspaceRecordAt = std::ftell(f) - 1;
    if (c == 'B') readInspaceB(f), ++bRecords;
    if (c == 'T') readInspaceT(f);
    if (c == 'C') readInspaceC(f), ++cRecords;
  }
  // The line says what the run takes from the file.
  logWrite("Inspace file read: A %d, %d B records (values per size), %d times (T) with %d C records\n", InspaceA,
           bRecords, NoInspaceTimes, cRecords);
}

void readSideFiles() {
  readCyclicFile();
  readInflowFile();
  clearMonitoringRecords();
  readInspaceFile();
  std::snprintf(StatusText, sizeof StatusText, " Have read data file    ");
}

}  // namespace quelm::control

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "common/chain_notice.h"
#include "common/input_file.h"
#include "common/log.h"
#include "common/stop.h"
#include "control/after_reading.h"
#include "control/control.h"
#include "control/handlers.h"
#include "control/lookalikes.h"
#include "control/reader.h"
#include "control/value_table.h"
#include "model/params.h"
#include "model/state.h"
#include "control/values.h"

namespace quelm::control {

namespace {

constexpr int ScanByteLimit = 30000;

// Reads the key of a data set; false when no integer follows the letter. Such
// a letter starts no data set and the scan goes on behind it.
bool readKey(int& key) { return control::readKeyInt(key); }

// The data set's name for its refusals, and where its letter stood.
void begin(long letterAt, const char* fmt, int key = 0, int key2 = 0) {
  char name[32];
  std::snprintf(name, sizeof name, fmt, key, key2);
  control::beginDataSet(name, letterAt);
}

// A key of a known letter without a data set is a mistake, not text: its
// values would be skipped without a word.
[[noreturn]] void refuseUnknownKey(char letter, int key, const char* known) {
  control::noteAllowed("%s", known);
  control::refuse(-1, "Error in control file: data set %c %d does not exist\n", letter, key);
}

// The data sets read so far, by name and the values that say which element
// they set, with the line of the last one.
std::map<std::string, int> GivenDataSets;

// How many leading values of a data set say which element it sets: values
// that a later value of the data set names in brackets ("g" of F 237 in
// "GroupDischargeInput[g]").
int leadingIndexes(char letter, int number) {
  const auto field = [&](int position) -> const ValueField* {
    for (const ValueField& f : valueFields())
      if (f.letter == letter && f.number == number && f.position == position) return &f;
    return nullptr;
  };
  int n = 0;
  for (const ValueField* lead; (lead = field(n + 1)) != nullptr && !stored(*lead); ++n) {
    const std::string mark = std::string("[") + lead->name + "]";
    bool named = false;
    for (const ValueField& f : valueFields())
      named = named || (f.letter == letter && f.number == number && f.position > n + 1 &&
                        std::strstr(f.name, mark.c_str()) != nullptr);
    if (!named) break;
  }
  return n;
}

// The data sets that are records of lists or tables, given line by line and
// meant to be given several times: G 7 blocks, G 10 and G 11 boxes, G 12
// inflow concentrations, G 13 columns, G 14 points, G 18 initial values,
// G 41 and G 42 profiles and pairs, W 4 walls, W 6 fixed points, W 7
// attractors; M and Q add a column or a process at each line. Every other
// data set holds one record, which a second line replaces.
bool holdsOneRecord(char letter, int key) {
  switch (letter) {
    case 'G': {
      constexpr int lists[] = {7, 10, 11, 12, 13, 14, 18, 41, 42};
      return std::find(std::begin(lists), std::end(lists), key) == std::end(lists);
    }
    case 'W': return key == 1 || key == 2;
    case 'M':
    case 'Q': return false;
    default: return true;
  }
}

// A data set of one record given again replaces the values of the earlier
// line without a word from the reader: the log names both lines. `key` is
// -1 for the letters without a key (T, L); N names its distribution and
// size by its two keys (`key2`).
void noteRepeatedDataSet(char letter, int key, long letterAt, int key2 = -1) {
  if (!holdsOneRecord(letter, key)) return;
  FILE* f = control::ControlStream;
  const long at = std::ftell(f);
  char rest[256] = "";
  if (!std::fgets(rest, sizeof rest, f)) rest[0] = '\0';
  std::istringstream values(rest);
  std::string name(1, letter);
  if (letter != 'T' && letter != 'L') name += " " + std::to_string(key);
  if (key2 >= 0) name += " " + std::to_string(key2);
  std::string value;
  if (key2 < 0)
    for (int n = leadingIndexes(letter, key); n > 0 && values >> value; --n) name += " " + value;
  const int line = control::controlLineNumber(letterAt);
  std::fseek(f, at, SEEK_SET);
  const auto [entry, first] = GivenDataSets.emplace(name, line);
  if (first) return;
  logWrite("Warning: data set %s is given on line %d and again on line %d of control: the values of line %d "
           "replace those of line %d\n",
           name.c_str(), entry->second, line, line, entry->second);
  entry->second = line;
}

constexpr const char* KnownFKeys = "the numbers from 1 to 337 that have an F data set";
constexpr const char* KnownGKeys = "1 to 7, 9 to 14, 18, 24 to 27, 30, 40 to 42, 50, 62";
constexpr const char* KnownHKeys = "0 to 14";
constexpr const char* KnownKKeys = "1 to 6";
constexpr const char* KnownPKeys = "2 to 16";
constexpr const char* KnownWKeys = "1, 2, 4, 6, 7";

void dispatch(int letter, long letterAt) {
  using namespace control;
  int key = 0, key2 = 0;
  switch (letter) {
    case 'F': {
      if (!readKey(key)) return;
      begin(letterAt, "F %d", key);
      noteRepeatedDataSet('F', key, letterAt);
      bool known = false;
      if (key >= 1 && key <= 159)
        known = handleF1to159(key);
      else if (key >= 160 && key <= 337)
        known = handleF160to337(key);
      if (!known) refuseUnknownKey('F', key, KnownFKeys);
      return;
    }
    case 'G':
      if (!readKey(key)) return;
      begin(letterAt, "G %d", key);
      noteRepeatedDataSet('G', key, letterAt);
      if (!handleG(key)) refuseUnknownKey('G', key, KnownGKeys);
      return;
    case 'H':
      if (!readKey(key)) return;
      begin(letterAt, "H %d", key);
      noteRepeatedDataSet('H', key, letterAt);
      skipWhiteSpace();
      if (!handleH(key)) refuseUnknownKey('H', key, KnownHKeys);
      return;
    case 'I':
      if (!readKey(key)) return;
      begin(letterAt, "I %d", key);
      noteRepeatedDataSet('I', key, letterAt);
      handleI(key);
      return;
    case 'K':
      if (!readKey(key)) return;
      begin(letterAt, "K %d", key);
      noteRepeatedDataSet('K', key, letterAt);
      skipWhiteSpace();
      if (!handleK(key)) refuseUnknownKey('K', key, KnownKKeys);
      return;
    case 'L':
      begin(letterAt, "L");
      noteRepeatedDataSet('L', -1, letterAt);
      handleL();
      return;
    case 'M':
      if (!readKey(key)) return;
      begin(letterAt, "M %d", key);
      handleM(key);
      return;
    case 'N':
      if (!readKey(key) || !readKey(key2)) return;
      if (!control::keyEndsHere()) {
        begin(letterAt, "N %d", key);
        refuseNForm();
      }
      begin(letterAt, "N %d %d", key, key2);
      noteRepeatedDataSet('N', key, letterAt, key2);
      handleN(key, key2);
      return;
    case 'P':
      if (!readKey(key)) return;
      begin(letterAt, "P %d", key);
      noteRepeatedDataSet('P', key, letterAt);
      skipWhiteSpace();
      if (key <= 0) {
        noteAllowed("%s", KnownPKeys);
        refuse(-1, "Error in rezizo file: data set P %d does not exist\n\n", key);
      }
      if (!handleP(key)) refuseUnknownKey('P', key, KnownPKeys);
      return;
    case 'Q':
      if (!readKey(key) || !readKey(key2)) return;
      begin(letterAt, "Q %d %d", key, key2);
      handleQ(key, key2);
      return;
    case 'S':
      if (!readKey(key)) return;
      begin(letterAt, "S %d", key);
      noteRepeatedDataSet('S', key, letterAt);
      handleS(key);
      return;
    case 'T':
      begin(letterAt, "T");
      noteRepeatedDataSet('T', -1, letterAt);
      handleT();
      return;
    case 'W':
      if (!readKey(key)) return;
      begin(letterAt, "W %d", key);
      noteRepeatedDataSet('W', key, letterAt);
      skipWhiteSpace();
      if (!handleW(key)) refuseUnknownKey('W', key, KnownWKeys);
      return;
    default:
      return;
  }
}

[[noreturn]] void refuseControlFile(long at, const char* what) {
  control::endDataSets();
  stopRun(-1, "Error in control file: line %d %s\n", control::controlLineNumber(at), what);
}

[[noreturn]] void refuseNotPlainText(const char* what) {
  control::endDataSets();
  stopRun(-1,
          "Error in control file: %s.\n"
          "The control file must be plain text with one byte per character (ASCII or UTF-8)\n",
          what);
}

// A control file saved as UTF-16 or UTF-32 holds NUL bytes, a byte of value
// 255 ended the scan of earlier versions: both are refused before anything is
// read, with the line where they stand. A UTF-8 byte-order mark is skipped.
void checkControlBytes(FILE* f) {
  std::rewind(f);
  unsigned char head[4] = {1, 1, 1, 1};
  const size_t got = std::fread(head, 1, sizeof head, f);
  if (got >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
    refuseNotPlainText("it begins with a UTF-16 or UTF-32 byte-order mark");
  if (got == 4 && head[0] == 0 && head[1] == 0 && head[2] == 0xFE && head[3] == 0xFF)
    refuseNotPlainText("it begins with a UTF-32 byte-order mark");
  std::rewind(f);
  long at = 0;
  for (int c; (c = std::fgetc(f)) != EOF; ++at) {
    if (c == 0) {
      char what[80];
      std::snprintf(what, sizeof what, "line %d holds a NUL byte", control::controlLineNumber(at));
      refuseNotPlainText(what);
    }
    if (c == 255) refuseControlFile(at, "holds a byte of value 255");
  }
  std::rewind(f);
  const bool utf8Mark = std::fread(head, 1, 3, f) == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  if (!utf8Mark) std::rewind(f);
}

bool isDataSetLetter(int c) { return c != 0 && std::strchr("FGHIKLMNPQSTW", c) != nullptr; }

}  // namespace

void setControlDefaults() {
  setRunStateDefaults();
  setDefaultsF1to159();
  setDefaultsF160to337();
  setDefaultsGKPTW();
  setDefaultsQSNIMHL();
  setDefaultsB();
  // Set twice in the defaults block; the later value holds.
  FSets.TimeStepGiven = 1e-20;
  K1ZeroLine = 0;
  startRunValues();
}

void scanControlFirstPass() {
  checkControlBytes(control::ControlStream);
  control::FirstPassSpans.clear();
  GivenDataSets.clear();
  for (int counter = 0;; ++counter) {
    const long at = std::ftell(control::ControlStream);
    int c = std::fgetc(control::ControlStream);
    if (c == EOF) break;
    // A file longer than the scan takes is refused, never read in part.
    if (counter >= ScanByteLimit) refuseControlFile(at, "lies beyond the first 30000 characters that the scan reads");
    if (!isDataSetLetter(c)) continue;
    dispatch(c, at);
    control::FirstPassSpans.push_back({at, std::ftell(control::ControlStream)});
  }
  control::endDataSets();
  control::warnSkippedLookalikes(control::ControlStream, control::FirstPassSpans);
}

void kread() {
  startProcessLog();
  learnChainLogs();
  control::ControlStream = openInputFile("control", false, -4);
  if (!control::ControlStream) {
    const int error = errno;
    std::snprintf(StatusText, sizeof StatusText, "cannot open file 'control' ");
    stopRun(-4, "Error, cannot open file 'control'\n(%s)\n", std::strerror(error));
  }
  std::snprintf(StatusText, sizeof StatusText, " Reading data file    ");
  std::snprintf(StatusText2, sizeof StatusText2, " In kread         ");
  logWrite("In kread \n\n");

  setControlDefaults();
  scanControlFirstPass();
  std::fclose(control::ControlStream);
  control::ControlStream = nullptr;

  finishControlReading();
}

}  // namespace quelm::control

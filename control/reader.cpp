#include "control/reader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/stop.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// The data set being read: its name for the refusals, the offset of its
// letter, how many values it has read and where the last one stood.
struct DataSetInProgress {
  char name[32] = "";
  long start = -1;
  int valuesRead = 0;
  long lastValue = -1;
};
DataSetInProgress Current;

// The allowed values of the refusal to come, recorded by the failing test.
char Allowed[200] = "";

// Longer tokens are kept up to this length for the messages.
constexpr size_t MaxTokenChars = 400;
// Longer control lines are shortened in the refusal line.
constexpr size_t MaxLineChars = 160;

bool isSpace(int c) { return c != EOF && std::isspace(c); }

// The next token, up to white space or the end of the file; `start` is its
// offset. False at the end of the file.
bool nextToken(std::string& token, long& start) {
  skipWhiteSpace();
  start = std::ftell(ControlStream);
  token.clear();
  int c;
  while ((c = std::fgetc(ControlStream)) != EOF && !isSpace(c)) {
    // A number written right before the next data set's letter ends there.
    if (!token.empty() && std::isdigit(static_cast<unsigned char>(token.back())) &&
        std::strchr("BFGHIKLMNPQSTW", c) != nullptr)
      break;
    if (token.size() < MaxTokenChars) token.push_back(static_cast<char>(c));
  }
  if (c != EOF) std::ungetc(c, ControlStream);
  return !token.empty();
}

// A token that begins as a number does: a digit, or a point before a digit,
// after an optional sign. It must then be wholly a number.
bool beginsAsNumber(const std::string& t) {
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) return true;
  return i + 1 < t.size() && t[i] == '.' && std::isdigit(static_cast<unsigned char>(t[i + 1]));
}

// The words that "%lf" takes for a number that is not finite.
bool isNonFiniteWord(const std::string& t) {
  std::string w = (t[0] == '+' || t[0] == '-') ? t.substr(1) : t;
  for (char& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return w == "nan" || w == "inf" || w == "infinity" || w.rfind("nan(", 0) == 0;
}

// A data-set letter standing alone or before its key ("F", "F24", "W1").
bool startsDataSet(const std::string& t) {
  if (std::strchr("BFGHIKLMNPQSTW", t[0]) == nullptr) return false;
  return t.size() == 1 || !std::isalpha(static_cast<unsigned char>(t[1]));
}

// Control characters of a line are shown as '?'.
std::string printable(const std::string& s) {
  std::string out;
  for (char ch : s) {
    const unsigned char u = static_cast<unsigned char>(ch);
    out.push_back(ch == '\t' ? ' ' : (u < 32 || u == 127) ? '?' : ch);
  }
  if (out.size() > MaxLineChars) out = out.substr(0, MaxLineChars) + "...";
  return out;
}

// The number (from 1) and text of the line holding `offset`. Only as much
// of the line is kept as a message shows (printable cuts it), however long
// the line is.
void lineAt(long offset, int& number, std::string& text) {
  number = 1;
  text.clear();
  std::rewind(ControlStream);
  int c;
  const auto keep = [&text](int ch) {
    if (ch != '\r' && text.size() <= MaxLineChars) text.push_back(static_cast<char>(ch));
  };
  for (long pos = 0; pos < offset && (c = std::fgetc(ControlStream)) != EOF; ++pos) {
    if (c == '\n') {
      ++number;
      text.clear();
    } else {
      keep(c);
    }
  }
  while (text.size() <= MaxLineChars && (c = std::fgetc(ControlStream)) != EOF && c != '\n') keep(c);
}

// The line after every refusal of a data set: where it stands and what it
// may hold.
void logRefusedLine(long offset) {
  if (!ControlStream || offset < 0 || Current.name[0] == '\0') return;
  int number = 0;
  std::string text;
  lineAt(offset, number, text);
  if (Allowed[0] != '\0')
    logWrite("Line %d of control: \"%s\"; allowed for %s: %s\n", number, printable(text).c_str(), Current.name,
             Allowed);
  else
    logWrite("Line %d of control: \"%s\"\n", number, printable(text).c_str());
}

[[noreturn]] void refuseValue(const std::string& token, long start, const char* what, const char* allowed) {
  std::snprintf(Allowed, sizeof Allowed, "%s", allowed);
  logWrite("Error for %s in control: value %d, \"%s\", %s\n", Current.name, Current.valuesRead + 1,
           printable(token).c_str(), what);
  logRefusedLine(start);
  stopRun(1);
}

enum class NumberKind { Int, Double };

// Reads one value of the data set in progress (see readInt).
bool readNumber(NumberKind kind, int& i, double& d) {
  std::string t;
  long start = -1;
  if (!nextToken(t, start)) return false;
  const char* allowed = kind == NumberKind::Int ? "an integer" : "a finite number";
  if (beginsAsNumber(t)) {
    char* end = nullptr;
    errno = 0;
    if (kind == NumberKind::Int) {
      const long long v = std::strtoll(t.c_str(), &end, 10);
      if (*end != '\0') {
        const bool real = (std::strtod(t.c_str(), &end), *end == '\0');
        refuseValue(t, start, real ? "is not an integer" : "is not a number", allowed);
      }
      if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        refuseValue(t, start, "lies beyond the range of an integer", allowed);
      i = static_cast<int>(v);
    } else {
      const double v = std::strtod(t.c_str(), &end);
      if (*end != '\0') refuseValue(t, start, "is not a number", allowed);
      if (!std::isfinite(v)) refuseValue(t, start, "is not a finite number", allowed);
      d = v;
    }
    ++Current.valuesRead;
    Current.lastValue = start;
    return true;
  }
  if (isNonFiniteWord(t)) refuseValue(t, start, "is not a finite number", allowed);
  if (Current.valuesRead == 0 && !startsDataSet(t)) refuseValue(t, start, "is not a number", allowed);
  // The values end here: the word goes back to the scanner as text.
  std::fseek(ControlStream, start, SEEK_SET);
  return false;
}

// Keeps the test's result; a failed test leaves its allowed range for the
// refusal, a passed one clears it.
bool recordRange(bool ok, const char* fmt, double a, double b = 0) {
  if (ok)
    Allowed[0] = '\0';
  else
    std::snprintf(Allowed, sizeof Allowed, fmt, a, b);
  return ok;
}

}  // namespace

void beginDataSet(const char* name, long start) {
  std::snprintf(Current.name, sizeof Current.name, "%s", name);
  Current.start = start;
  Current.valuesRead = 0;
  Current.lastValue = -1;
  Allowed[0] = '\0';
}

void endDataSets() { Current = DataSetInProgress{}; }

int currentDataSetLine() {
  if (!ControlStream || Current.start < 0) return 0;
  const long at = std::ftell(ControlStream);
  const int number = controlLineNumber(Current.start);
  std::fseek(ControlStream, at, SEEK_SET);
  return number;
}

int controlLineNumber(long offset) {
  int number = 0;
  std::string text;
  lineAt(offset, number, text);
  return number;
}

bool readInt(int& v) {
  double unused = 0;
  return readNumber(NumberKind::Int, v, unused);
}

bool readDouble(double& v) {
  int unused = 0;
  return readNumber(NumberKind::Double, unused, v);
}

bool readKeyInt(int& v) {
  int x;
  if (std::fscanf(ControlStream, "%d", &x) != 1) return false;
  v = x;
  return true;
}

bool readCharSkipWs(char& c) {
  char x;
  if (std::fscanf(ControlStream, " %c", &x) != 1) return false;
  c = x;
  return true;
}

bool keyEndsHere() {
  const int x = std::fgetc(ControlStream);
  if (x == EOF) return true;
  std::ungetc(x, ControlStream);
  return std::isspace(x) != 0;
}

bool readCharRaw(char& c) {
  int x = std::fgetc(ControlStream);
  if (x == EOF) return false;
  c = static_cast<char>(x);
  return true;
}

void skipWhiteSpace() {
  int x;
  while ((x = std::fgetc(ControlStream)) != EOF && std::isspace(x)) {
  }
  if (x != EOF) std::ungetc(x, ControlStream);
}

int readFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int n = 0;
  for (const char* p = fmt; *p != '\0'; ++p) {
    if (std::isspace(static_cast<unsigned char>(*p))) {
      skipWhiteSpace();
      continue;
    }
    bool ok = false;
    if (std::strncmp(p, "%d", 2) == 0) {
      ok = readInt(*va_arg(args, int*));
      p += 1;
    } else if (std::strncmp(p, "%lf", 3) == 0) {
      ok = readDouble(*va_arg(args, double*));
      p += 2;
    } else if (*p == '%') {
      // A word: "%<width>s".
      char conversion[16] = "%";
      size_t len = 1;
      while (std::isdigit(static_cast<unsigned char>(p[len])) && len < 10) ++len;
      if (p[len] != 's') break;
      std::memcpy(conversion + 1, p + 1, len);
      conversion[len + 1] = '\0';
      ok = std::fscanf(ControlStream, conversion, va_arg(args, char*)) == 1;
      p += len;
    } else {
      break;  // the formats of the handlers hold no literal text
    }
    if (!ok) break;
    ++n;
  }
  va_end(args);
  return n;
}

bool within(double v, double lo, double hi) { return recordRange(v >= lo && v <= hi, "%g to %g", lo, hi); }
bool atLeast(double v, double lo) { return recordRange(v >= lo, "at least %g", lo); }
bool atMost(double v, double hi) { return recordRange(v <= hi, "at most %g", hi); }

bool counted(int n, int needed) { return recordRange(n == needed, "%g numbers", needed); }

void noteAllowed(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(Allowed, sizeof Allowed, fmt, args);
  va_end(args);
}

bool holds(bool ok, const char* fmt, ...) {
  if (ok) {
    Allowed[0] = '\0';
    return true;
  }
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(Allowed, sizeof Allowed, fmt, args);
  va_end(args);
  return false;
}

void refuse(int code, const char* fmt, ...) {
  char message[2048];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(message, sizeof message, fmt, args);
  va_end(args);
  const size_t len = std::strlen(message);
  // The specified text, then the line of the refused data set on a line of
  // its own.
  const bool lineEnded = len == 0 || message[len - 1] == '\n';
  if (ControlStream && Current.name[0] != '\0' && (code == 1 || code == -1))
    logWrite("%s%s", message, lineEnded ? "" : "\n");
  else
    logWrite("%s", message);
  // A refused value (exit 1 or -1) names its line; a file that cannot be
  // written is no mistake of the control file.
  // The error stop repeats on the standard error the report that begins
  // with a line naming an error; a text that names none ("Two numbers are
  // required on F 33 data set") would reach it without its first lines, so
  // it goes there first, before the line of the data set that the stop
  // repeats.
  const char* firstEnd = std::strchr(message, '\n');
  const std::string first(message, firstEnd ? static_cast<size_t>(firstEnd - message) : len);
  if ((code == 1 || code == -1) && len > 0 && first.find("rror") == std::string::npos) {
    std::fputs(message, stderr);
    if (!lineEnded) std::fputc('\n', stderr);
  }
  if (code == 1 || code == -1) logRefusedLine(Current.lastValue >= 0 ? Current.lastValue : Current.start);
  stopRun(code);
}

void refuseStandard(char letter, int key) { refuse(1, "Error for %c %d in control", letter, key); }

}  // namespace quelm::control

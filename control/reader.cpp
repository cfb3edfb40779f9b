#include "control/reader.h"

#include <cctype>
#include <cstdarg>

#include "common/log.h"
#include "common/stop.h"

namespace quelm::control {

bool readInt(int& v) {
  int x;
  if (std::fscanf(ControlStream, "%d", &x) != 1) return false;
  v = x;
  return true;
}

bool readDouble(double& v) {
  double x;
  if (std::fscanf(ControlStream, "%lf", &x) != 1) return false;
  v = x;
  return true;
}

bool readCharSkipWs(char& c) {
  char x;
  if (std::fscanf(ControlStream, " %c", &x) != 1) return false;
  c = x;
  return true;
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
  int n = std::vfscanf(ControlStream, fmt, args);
  va_end(args);
  return n == EOF ? 0 : n;
}

void refuse(int code, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logWriteV(fmt, args);
  va_end(args);
  stopRun(code);
}

void refuseStandard(char letter, int key) { refuse(1, "Error for %c %d in control", letter, key); }

}  // namespace quelm::control

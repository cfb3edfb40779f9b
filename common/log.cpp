#include "common/log.h"

#include <cstdio>
#include <cstdlib>

#include "common/stop.h"
#include "model/state.h"

namespace quelm {

namespace {
void formatLogName() { std::snprintf(LogFileName, sizeof LogFileName, "rezizo.mpi%d", MpiRank + 1); }
}  // namespace

bool createProcessLog() {
  formatLogName();
  FILE* f = std::fopen(LogFileName, "w");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void logWriteV(const char* fmt, va_list args) {
  formatLogName();
  FILE* f = std::fopen(LogFileName, "a");
  if (!f) {
    std::snprintf(StatusText, sizeof StatusText, "cannot open file %s ", LogFileName);
    std::exit(-3);
  }
  std::vfprintf(f, fmt, args);
  std::fclose(f);
}

void logWrite(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logWriteV(fmt, args);
  va_end(args);
}

static bool appendV(const char* fileName, const char* fmt, va_list args) {
  FILE* f = std::fopen(fileName, "a");
  if (!f) return false;
  std::vfprintf(f, fmt, args);
  std::fclose(f);
  return true;
}

bool appendToFile(const char* fileName, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  bool ok = appendV(fileName, fmt, args);
  va_end(args);
  return ok;
}

void sharedLogWrite(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  bool ok = appendV("rezizo", fmt, args);
  va_end(args);
  if (!ok) stopRun(-3, "Error, cannot open file 'rezizo'\n");
}

}  // namespace quelm

namespace quelm {

void appendFormatV(std::string& text, const char* fmt, va_list args) {
  char line[512];
  std::vsnprintf(line, sizeof line, fmt, args);
  text += line;
}

void appendFormat(std::string& text, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  appendFormatV(text, fmt, args);
  va_end(args);
}

}  // namespace quelm

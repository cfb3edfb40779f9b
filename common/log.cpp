#include "common/log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/stop.h"
#include "common/process.h"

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

namespace {

// The last message this process wrote to its log: an error stop that was
// given no message of its own repeats it on the standard error.
char LastMessage[512] = {0};

void keepLastMessage(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
#pragma omp critical(log_last_message)
  std::vsnprintf(LastMessage, sizeof LastMessage, fmt, copy);
  va_end(copy);
}

}  // namespace

bool tryLogWriteV(const char* fmt, va_list args) {
  formatLogName();
  keepLastMessage(fmt, args);
  FILE* f = std::fopen(LogFileName, "a");
  if (!f) return false;
  std::vfprintf(f, fmt, args);
  const bool failed = std::ferror(f) != 0;
  return std::fclose(f) == 0 && !failed;
}

void logWriteV(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const bool written = tryLogWriteV(fmt, copy);
  va_end(copy);
  if (written) return;
  // Without its log the process would go on with nothing to tell what it did.
  const int error = errno;
  std::snprintf(StatusText, sizeof StatusText, "cannot open file %s ", LogFileName);
  std::fprintf(stderr, "Error: cannot write the process log '%s' (%s); the message was:\n", LogFileName,
               std::strerror(error));
  std::vfprintf(stderr, fmt, args);
  endProcess(-3);
}

const char* lastLogMessage() { return LastMessage; }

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

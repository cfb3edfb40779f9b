#include "common/stop.h"

#include <mpi.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/arrays.h"
#include "common/chain_notice.h"
#include "common/log.h"
#include "common/signals.h"
#include "common/process.h"

namespace quelm {

namespace {

const char* statusMeaning(int status) {
  if (status == 1) return "finished ok";
  if (status == 0) return "stopped by the letter X";
  if (status == -1) return "refused input or geometry, or a computation that failed";
  if (status == 2 || status == -2) return "a fixed table is too small";
  if (status == -3) return "a file could not be opened, read or written, or memory is short";
  if (status <= -4 && status >= -12) return "an error in an input file";
  if (status == -44 || status == -45) return "an error in the bed layers";
  if (status == -77 || status == -78) return "an impossible surface code";
  if (status == StoppedBySignalStatus) return "stopped by a signal";
  return "an error";
}

// True while this process is one of several in a running MPI chain.
bool inRunningChain() {
  if (NoProcesses <= 1) return false;
  int started = 0, finished = 0;
  MPI_Initialized(&started);
  MPI_Finalized(&finished);
  return started && !finished;
}

std::string firstLine(const char* text) {
  const char* end = std::strchr(text, '\n');
  return end ? std::string(text, end) : std::string(text);
}

// The reason of the stop under way, for the notice to the chain's other
// processes: the first line of the stop's text or report that begins an
// error ("Error ..."), else the first that names one ("Input error ..."),
// else its first line. ("The run ends after the error report ..." names
// none: the reason follows it.)
std::string StopReason;
bool StopIsEveryProcesses = false;

std::string reasonLine(const std::string& text) {
  std::string first, namesError;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == ' ' || line.back() == '.' || line.back() == '\r')) line.pop_back();
    if (line.empty()) continue;
    if (line.find("Error") != std::string::npos) return line;
    if (namesError.empty() && line.find("rror") != std::string::npos && line.find("error report") == std::string::npos)
      namesError = line;
    if (first.empty()) first = line;
  }
  return namesError.empty() ? first : namesError;
}

void toStandardError(const char* text) {
  if (!text || !*text) return;
  std::fputs(text, stderr);
  if (text[std::strlen(text) - 1] != '\n') std::fputc('\n', stderr);
}

}  // namespace

std::string runEndLine(int status) {
  char line[512];
  if (status == 1)
    std::snprintf(line, sizeof line, "%s: process %d of %d finished ok\n", ProcessorName, MpiRank + 1, NoProcesses);
  else
    std::snprintf(line, sizeof line, "%s: process %d of %d ended with status %d: %s\n", ProcessorName, MpiRank + 1,
                  NoProcesses, status, statusMeaning(status));
  return line;
}

void printRunEnd(int status) {
  std::fputs(runEndLine(status).c_str(), stdout);
  std::fflush(stdout);
}

void endProcess(int status) {
#ifdef QUELM_FUZZ_BUILD
  throw RunStopped{status};
#else
  printRunEnd(status);
  std::fflush(nullptr);
  // Letter X stops every process of a chain alike; an error stops one, and
  // the others would wait for its next message. A neighbour that found the
  // same fault (both ends of an interface do) is given a moment to write its
  // own reason before the abort ends it.
  if (status < 0 && inRunningChain()) {
    if (!StopIsEveryProcesses)
      tellChainPartners(status, statusMeaning(status),
                        StopReason.empty() ? reasonLine(lastLogMessage()) : StopReason);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    MPI_Abort(MPI_COMM_WORLD, status);
  }
  std::exit(status);
#endif
}

void stopMadeByEveryProcess() { StopIsEveryProcesses = true; }

void stopRun(int code, const char* fmt, ...) {
  if (fmt) {
    char text[2048];
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, fmt, copy);
    va_end(copy);
    // A message that does not name the error itself ends the report the
    // caller logged before it ("file and try again"): the standard error
    // gets the whole report.
    const std::string report = errorReport();
    const bool namesError = std::strstr(firstLine(text).c_str(), "rror") != nullptr;
    if (!namesError) toStandardError(report.c_str());
    StopReason = reasonLine(namesError ? std::string(text) : report + "\n" + text);
    toStandardError(text);
    if (!tryLogWriteV(fmt, args))
      std::fprintf(stderr, "Error: the message could not be written to the process log '%s'\n", LogFileName);
    va_end(args);
  } else if (const std::string report = errorReport(); !report.empty()) {
    toStandardError(report.c_str());
    StopReason = reasonLine(report);
  } else if (*lastLogMessage()) {
    toStandardError(lastLogMessage());
    StopReason = reasonLine(lastLogMessage());
  } else {
    toStandardError(StatusText);
    StopReason = reasonLine(StatusText);
  }
  std::fflush(nullptr);
  endProcess(code == 1 ? RefusedStatus : code);
}

void indexFault(const char* what, long index, long size) {
  std::fprintf(stderr, "index fault: %s index %ld outside 0..%ld\n", what, index, size - 1);
  std::abort();
}

}  // namespace quelm

#include "common/stop.h"

#include <mpi.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "common/arrays.h"
#include "common/chain_notice.h"
#include "common/log.h"
#include "common/signals.h"
#include "common/process.h"

namespace quelm {

namespace {

// The reason of the stop under way (stopReason of its text or report), for
// the notice to the chain's other processes and the status words.
std::string StopReason;
bool StopIsEveryProcesses = false;

// The time-series reader ends a run with its own codes negated, which meet
// other codes (-2, -3, ...): a stop whose reason names the timei file says so.
bool timeiStop() {
  const std::size_t end = StopReason.find('\n');
  return StopReason.substr(0, end).find("timei file") != std::string::npos;
}

const char* statusMeaning(int status) {
  if (status == 1) return "finished ok";
  if (status < 0 && status != StoppedBySignalStatus && timeiStop()) return "an error in the timei file";
  if (status == 0) return "stopped by the letter X";
  if (status == -1) return "refused input or geometry, or a computation that failed";
  if (status == 2 || status == -2) return "a fixed table is too small";
  if (status == -3) return "a file could not be opened, read or written, or memory is short";
  if (status <= -4 && status >= -12) return "an error in an input file";
  if (status == -15 || status == -17 || status == -20 || status == -63 || status == -64 || status == -65 ||
      (status <= -101 && status >= -103))
    return "an error in the timei file";
  if (status == -44 || status == -45) return "an error in the bed layers";
  if (status == -77 || status == -78) return "an impossible surface code";
  if (status == StoppedBySignalStatus) return "stopped by a signal";
  return "an error";
}

#ifndef QUELM_FUZZ_BUILD
// True while this process is one of several in a running MPI chain.
bool inRunningChain() {
  if (NoProcesses <= 1) return false;
  int started = 0, finished = 0;
  MPI_Initialized(&started);
  MPI_Finalized(&finished);
  return started && !finished;
}
#endif

std::string firstLine(const char* text) {
  const char* end = std::strchr(text, '\n');
  return end ? std::string(text, end) : std::string(text);
}

// Longest reason passed on: a report of a table's size stays readable.
constexpr std::size_t kReasonLength = 1500;

}  // namespace

std::string stopReason(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(line.begin());
    if (!line.empty()) lines.push_back(line);
  }
  std::size_t from = lines.size(), namesError = lines.size();
  for (std::size_t k = 0; k < lines.size() && from == lines.size(); ++k) {
    if (lines[k].find("Error") != std::string::npos) from = k;
    else if (namesError == lines.size() && lines[k].find("rror") != std::string::npos &&
             lines[k].find("error report") == std::string::npos)
      namesError = k;
  }
  if (from == lines.size()) from = namesError == lines.size() ? 0 : namesError;
  std::string reason;
  for (std::size_t k = from; k < lines.size(); ++k) reason += (reason.empty() ? "" : " ") + lines[k];
  if (reason.size() > kReasonLength) reason = reason.substr(0, kReasonLength - 4) + " ...";
  // The notice puts its own full stop after the reason.
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
  return reason;
}

namespace {

void toStandardError(const char* text) {
  if (!text || !*text) return;
  std::fputs(text, stderr);
  if (text[std::strlen(text) - 1] != '\n') std::fputc('\n', stderr);
}

}  // namespace

std::string runEndLine(int status, bool unconverged, bool waterNotKept, int unconvergedSteps, int steps) {
  char line[512];
  char flow[128] = "its flow not converged";
  if (unconvergedSteps > 0)
    std::snprintf(flow, sizeof flow, "its flow not converged in %d of its %d time steps", unconvergedSteps, steps);
  unconverged = unconverged || unconvergedSteps > 0;
  if (status == 1 && (unconverged || waterNotKept))
    std::snprintf(line, sizeof line, "%s: process %d of %d finished with status 1, %s%s%s\n", ProcessorName,
                  MpiRank + 1, NoProcesses, unconverged ? flow : "", unconverged && waterNotKept ? " and " : "",
                  waterNotKept ? "its water not kept" : "");
  else if (status == 1)
    std::snprintf(line, sizeof line, "%s: process %d of %d finished ok\n", ProcessorName, MpiRank + 1, NoProcesses);
  else
    std::snprintf(line, sizeof line, "%s: process %d of %d ended with status %d: %s\n", ProcessorName, MpiRank + 1,
                  NoProcesses, status, statusMeaning(status));
  return line;
}

void printRunEnd(int status, bool unconverged, bool waterNotKept, int unconvergedSteps, int steps) {
  std::fputs(runEndLine(status, unconverged, waterNotKept, unconvergedSteps, steps).c_str(), stdout);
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
  // The notice comes after that moment and right before the abort, so that
  // it is the last line of each partner's log (a partner writes nothing
  // after a notice: common/log.cpp).
  if (status < 0 && inRunningChain()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // A stop that every process makes on its own gives each log its own
    // reason: no partner's notice follows it.
    if (!StopIsEveryProcesses)
      tellChainPartners(status, statusMeaning(status),
                        StopReason.empty() ? stopReason(lastLogMessage()) : StopReason);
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
    StopReason = stopReason(namesError ? std::string(text) : report + "\n" + text);
    toStandardError(text);
    if (!tryLogWriteV(fmt, args))
      std::fprintf(stderr, "Error: the message could not be written to the process log '%s'\n", LogFileName);
    va_end(args);
  } else if (const std::string report = errorReport(); !report.empty()) {
    toStandardError(report.c_str());
    StopReason = stopReason(report);
  } else if (*lastLogMessage()) {
    toStandardError(lastLogMessage());
    StopReason = stopReason(lastLogMessage());
  } else {
    toStandardError(StatusText);
    StopReason = stopReason(StatusText);
  }
  std::fflush(nullptr);
  endProcess(code == 1 ? RefusedStatus : code);
}

void indexFault(const char* what, long index, long size) {
  std::fprintf(stderr, "index fault: %s index %ld outside 0..%ld\n", what, index, size - 1);
  std::abort();
}

}  // namespace quelm

#include "common/log.h"

#include <mpi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/log_claim.h"
#include "common/output_file.h"
#include "common/process.h"
#include "common/signals.h"
#include "common/stop.h"

namespace quelm {

const char* formatLogName() {
  std::snprintf(LogFileName, sizeof LogFileName, "rezizo.mpi%d", MpiRank + 1);
  return LogFileName;
}

namespace {

// How a process's claim of the folder went, in the order of gravity: the
// chain takes the gravest of its processes.
enum ClaimOutcome { Claimed = 0, LockNotMade = 1, HeldByAnotherRun = 2 };

struct ChainClaim {
  int outcome;
  int rank;
};

// The gravest outcome of every process of a running chain, and the process
// that met it; this process's own outcome in a single process.
ChainClaim chainClaim(int outcome) {
  ChainClaim own{outcome, MpiRank};
  int started = 0, finished = 0;
  MPI_Initialized(&started);
  MPI_Finalized(&finished);
  if (NoProcesses <= 1 || !started || finished) return own;
  ChainClaim gravest{};
  MPI_Allreduce(&own, &gravest, 1, MPI_2INT, MPI_MAXLOC, MPI_COMM_WORLD);
  return gravest;
}

[[noreturn]] void refuseUnlockedFolder(int unlocked) {
  // A folder where nothing can be written gives its log the same reason.
  if (unlocked == EROFS || unlocked == EACCES || unlocked == EPERM) {
    struct stat folder;
    const bool modeBits = unlocked == EACCES && stat(".", &folder) == 0 && (folder.st_mode & 0222) == 0;
    std::fprintf(stderr, "Error: cannot create the process log '%s' (%s): nothing can be written in this folder%s\n",
                 LogFileName, std::strerror(unlocked),
                 modeBits ? ", which is read-only (give it write permission, chmod u+w, to run a case there)" : "");
    endProcess(-3);
  }
  // Without the lock this process cannot tell whether another run holds the
  // folder, so it writes nothing there, its log included.
  std::fprintf(stderr,
               "Error: cannot make the lock file '%s' of this folder (%s), which keeps a second run out while this "
               "one runs. This run ends without writing a file\n",
               FolderLockName, std::strerror(unlocked));
  endProcess(-3);
}

}  // namespace

void claimFolder() {
  formatLogName();
  const int unlocked = claimFolderForThisRun(MpiRank);
  const int outcome = unlocked == 0 ? Claimed : unlocked == FolderHeldByAnotherRun ? HeldByAnotherRun : LockNotMade;
  // No process of a chain writes in the folder before the whole chain holds
  // it: a process that got its own byte of the lock while a partner found
  // the folder another run's ends as well, before it writes a file.
  const ChainClaim chain = chainClaim(outcome);
  if (chain.outcome == Claimed) return;
  if (outcome == HeldByAnotherRun) refuseHeldFolder(LogFileName);
  if (outcome == LockNotMade) refuseUnlockedFolder(unlocked);
  std::fprintf(stderr,
               "Error: process %d of this chain %s: this process ends without writing a file in the folder\n",
               chain.rank + 1,
               chain.outcome == HeldByAnotherRun ? "found the folder held by another run"
                                                 : "could not make the folder's lock file");
  endProcess(chain.outcome == HeldByAnotherRun ? RefusedStatus : -3);
}

void startProcessLog() {
  claimFolder();
  const int fd = openOutputFd(LogFileName, OutputStart::Anew);
  if (fd < 0) {
    // The log at the name is not this run's (an earlier run's, kept
    // read-only or in a folder this process may not write): the reason goes
    // to the standard error alone.
    const int error = errno;
    std::snprintf(StatusText, sizeof StatusText, "cannot open file 'rezizo' ");
    std::fprintf(stderr, "Error: cannot create the process log '%s' (%s)\n", LogFileName, std::strerror(error));
    endProcess(-3);
  }
  close(fd);
  // The folder is this run's and the log its own: a stop signal may now say
  // why in the log.
  logStopSignalsIn(LogFileName);
  logWrite("QUELM 2 2012 output file. MPI block no. %d\n", MpiRank + 1);
  removeStrayTemporaries();
}

void requireLogReachable() {
  const int fd = openOutputFd(formatLogName(), OutputStart::Append);
  if (fd < 0) {
    std::snprintf(StatusText, sizeof StatusText, "cannot open file %s ", LogFileName);
    stopRun(-3, "Error: cannot write the process log '%s' (%s)\n", LogFileName, std::strerror(errno));
  }
  close(fd);
}

namespace {

// The last message this process wrote to its log: an error stop that was
// given no message of its own repeats it on the standard error.
char LastMessage[512] = {0};

// The error report in progress: the messages logged from the last one
// whose first line names an error on. An error stop without a message of
// its own gives the whole report on the standard error, not only its last
// line. A report that grows past its limits is dropped: what follows is no
// longer an error report but the run going on.
enum class ReportState { None, Open, Closed };
ReportState Report = ReportState::None;
std::string ReportText;
int ReportMessages = 0;
constexpr int MaxReportMessages = 60;
constexpr std::size_t MaxReportChars = 6000;
bool NextMessageContinues = false;

bool startsReport(const char* text) {
  const char* end = std::strchr(text, '\n');
  const std::size_t length = end ? static_cast<std::size_t>(end - text) : std::strlen(text);
  const std::string first(text, length);
  return first.find("rror") != std::string::npos;
}

void noteReport(const char* text) {
  if (startsReport(text) && !NextMessageContinues) {
    Report = ReportState::Open;
    ReportText.clear();
    ReportMessages = 0;
  }
  NextMessageContinues = false;
  if (Report != ReportState::Open) return;
  if (++ReportMessages > MaxReportMessages || ReportText.size() + std::strlen(text) > MaxReportChars) {
    Report = ReportState::None;
    ReportText.clear();
    return;
  }
  ReportText += text;
}

// In a chain another process appends to this log only to say that it ended
// the chain (common/chain_notice.h). The size this process left its log at
// tells such a notice from its own lines; -1 before its first message.
long long OwnLogEnd = -1;

long long sizeOf(FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool endedByPartner(FILE* f) {
  if (NoProcesses <= 1 || OwnLogEnd < 0) return false;
  const long long size = sizeOf(f);
  return size > OwnLogEnd;
}

void noteOwnEnd(FILE* f) { OwnLogEnd = sizeOf(f); }

void keepLastMessage(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
#pragma omp critical(log_last_message)
  {
    std::vsnprintf(LastMessage, sizeof LastMessage, fmt, copy);
    noteReport(LastMessage);
  }
  va_end(copy);
}

}  // namespace

bool tryLogWriteV(const char* fmt, va_list args) {
  formatLogName();
  keepLastMessage(fmt, args);
  bool written = true;
  // One message at a time, so that the end this process left its log at is
  // its own.
#pragma omp critical(log_write)
  {
    FILE* f = openOutputFile(LogFileName, OutputStart::Append);
    if (!f) {
      written = false;
    } else if (endedByPartner(f)) {
      // A partner that ended the chain closed this log with its notice,
      // and this process ends with it: the notice stays the log's last line.
      written = closeOutputFile(f);
    } else {
      std::vfprintf(f, fmt, args);
      std::fflush(f);
      noteOwnEnd(f);
      written = closeOutputFile(f);
    }
  }
  return written;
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

std::string errorReport() {
  std::string text;
#pragma omp critical(log_last_message)
  text = Report == ReportState::None ? std::string() : ReportText;
  return text;
}

void closeErrorReport() {
#pragma omp critical(log_last_message)
  if (Report == ReportState::Open) Report = ReportState::Closed;
}

void logWriteContinued(const char* fmt, ...) {
#pragma omp critical(log_last_message)
  NextMessageContinues = true;
  va_list args;
  va_start(args, fmt);
  logWriteV(fmt, args);
  va_end(args);
}

void logWrite(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logWriteV(fmt, args);
  va_end(args);
}

namespace {

enum class Appended { Written, NotOpened, NotWritten };

Appended appendV(const char* fileName, const char* fmt, va_list args) {
  FILE* f = openOutputFile(fileName, OutputStart::Append);
  if (!f) return Appended::NotOpened;
  std::vfprintf(f, fmt, args);
  return closeOutputFile(f) ? Appended::Written : Appended::NotWritten;
}

[[noreturn]] void stopOnAppend(Appended result, const char* fileName) {
  const int error = errno;
  if (result == Appended::NotOpened)
    stopRun(-3, "Error, cannot open file '%s' (%s)\n", fileName, std::strerror(error));
  stopRun(-3, "Error: could not write the '%s' file (%s)\n", fileName, std::strerror(error));
}

}  // namespace

bool appendToFile(const char* fileName, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const Appended result = appendV(fileName, fmt, args);
  va_end(args);
  return result == Appended::Written;
}

void appendToFileOrStop(const char* fileName, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const Appended result = appendV(fileName, fmt, args);
  va_end(args);
  if (result != Appended::Written) stopOnAppend(result, fileName);
}

void sharedLogWrite(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const Appended result = appendV("rezizo", fmt, args);
  va_end(args);
  if (result != Appended::Written) stopOnAppend(result, "rezizo");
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

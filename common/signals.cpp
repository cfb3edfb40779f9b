#include "common/signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/log.h"
#include "common/output_file.h"
#include "common/process.h"
#include "common/replace_file.h"
#include "common/stop.h"

namespace quelm {

namespace {

// Everything the handler writes is prepared before a signal can come, as it
// may call only async-signal-safe functions (lstat, open, fstat, fcntl,
// write, close, unlink, _exit).
struct StopText {
  int signal;
  const char* name;
  char log[256];
  char out[512];
};
StopText Texts[] = {{SIGTERM, "SIGTERM", "", ""}, {SIGINT, "SIGINT", "", ""}, {SIGHUP, "SIGHUP", "", ""}};
// The process log, once this process has claimed the folder and made it;
// empty before. LogNamed is set after the name is whole.
char LogName[64] = "";
volatile std::sig_atomic_t LogNamed = 0;
// The stop signals the program was started with set to be ignored (nohup
// ignores SIGHUP), as seen before any library's constructor ran: they stay
// ignored. Plain flags, as they are set before the C++ runtime is ready.
int IgnoredAtStart[3] = {0, 0, 0};
// 1 in a chain of several processes: a stopped process then ends by the
// signal itself after its lines, which the launcher answers by ending the
// partners at every moment of the start. An exit with a status of its own
// before MPI had started left the partners waiting for it for ever.
volatile std::sig_atomic_t EndBySignal = 0;
const std::time_t ProcessStart = std::time(nullptr);

void writeAll(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(fd, text, left);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

extern "C" void onStopSignal(int signal) {
  removeTemporariesNow();
  const StopText* text = &Texts[0];
  for (const StopText& t : Texts)
    if (t.signal == signal) text = &t;
  if (LogNamed) {
    const int log = openOutputFd(LogName, OutputStart::Append);
    if (log >= 0) {
      writeAll(log, text->log);
      close(log);
    }
  }
  writeAll(STDERR_FILENO, text->log);
  writeAll(STDOUT_FILENO, text->out);
  if (EndBySignal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), signal);
  }
  _exit(StoppedBySignalStatus);
}

bool processRuns(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

}  // namespace

void logStopSignalsIn(const char* logName) {
  LogNamed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::snprintf(LogName, sizeof LogName, "%s", logName);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  LogNamed = 1;
}

namespace {

// The three stop signals as a set, for blocking them while the texts the
// handler writes are being prepared.
sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const StopText& t : Texts) sigaddset(&set, t.signal);
  return set;
}

// Sets the signals that were ignored at the start back to ignored: a
// library's constructor may have given one a handler of its own.
void keepIgnoredSignalsIgnored() {
  for (int k = 0; k < 3; ++k)
    if (IgnoredAtStart[k]) std::signal(Texts[k].signal, SIG_IGN);
}

}  // namespace

void holdStopSignalsAtLoad() {
  const sigset_t set = stopSignalSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
  for (int k = 0; k < 3; ++k) {
    struct sigaction now {};
    if (sigaction(Texts[k].signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) IgnoredAtStart[k] = 1;
  }
}

void holdStopSignals() {
  const sigset_t set = stopSignalSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
  keepIgnoredSignalsIgnored();
}

void installStopSignals() {
  // A signal that comes while the texts change waits until they are whole.
  const sigset_t set = stopSignalSet();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &set, &before);
  for (StopText& t : Texts) {
    std::snprintf(t.log, sizeof t.log,
                  "The run was stopped by the signal %s: the temporary files being written were removed and the "
                  "files they were to replace are kept\n",
                  t.name);
    std::string line = runEndLine(StoppedBySignalStatus);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::snprintf(t.out, sizeof t.out, "%s (%s)\n", line.c_str(), t.name);
  }
  EndBySignal = NoProcesses > 1 ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigfillset(&action.sa_mask);
  for (int k = 0; k < 3; ++k)
    if (!IgnoredAtStart[k]) sigaction(Texts[k].signal, &action, nullptr);
  keepIgnoredSignalsIgnored();
  // Again, should the start of MPI have set handlers of its own.
  ignoreWriteSignals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void ignoreWriteSignals() {
  // A file-size limit then fails the write, which ends the run with its
  // reason and keeps the old file, instead of killing the process in the
  // middle of a replacement (or while MPI starts and makes its shared
  // memory files). A reader of the standard output that has gone (a pipe
  // into head) must not change how the run ends: the lines on the standard
  // output are a courtesy, the log and the files are the record.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

void removeStrayTemporaries() {
  DIR* dir = opendir(".");
  if (!dir) return;
  const long self = static_cast<long>(getpid());
  while (const dirent* entry = readdir(dir)) {
    const long pid = replacementTemporaryOwner(entry->d_name);
    if (pid <= 0 || pid == self || processRuns(pid)) continue;
    struct stat st;
    if (lstat(entry->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (NoProcesses > 1 && st.st_mtime >= ProcessStart) continue;
    if (unlink(entry->d_name) == 0)
      logWrite("Removed the temporary file '%s' left by process %ld, which no longer runs: a run was stopped "
               "while writing it\n",
               entry->d_name, pid);
  }
  closedir(dir);
}

}  // namespace quelm

#include "common/log_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "common/stop.h"

namespace quelm {

namespace {

// The log's descriptor with the lock, open until the process ends: an
// flock lock belongs to the open file, so the log writer's own opens and
// closes of the log leave it in place.
int HeldLog = -1;

// The open descriptor of `name` (never through a link), or -1.
int openLog(const char* name) { return open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }

[[noreturn]] void refuse(const char* name) {
  std::fprintf(stderr,
               "Error: another run in this folder is writing the log '%s': two runs in one folder would mix their "
               "logs and replace each other's files. This run ends without writing a file; start it in a folder "
               "of its own, or when the other run has ended\n",
               name);
  endProcess(RefusedStatus);
}

// Whether the process that started this one holds its lock on the open log
// `fd` (from /proc/locks, whose lines read "N: FLOCK ADVISORY WRITE pid
// major:minor:inode start end"). Such a process is started by the run itself,
// as a test harness re-runs its own program in the run's folder, and belongs
// to that run; another run in the folder is never its parent.
bool heldByParent(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  std::FILE* locks = std::fopen("/proc/locks", "r");
  if (!locks) return false;
  const long parent = static_cast<long>(getppid());
  const unsigned long inode = static_cast<unsigned long>(st.st_ino);
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, locks)) {
    char kind[16];
    long pid = 0;
    unsigned int major = 0, minor = 0;
    unsigned long node = 0;
    if (std::sscanf(line, "%*[^:]: %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &major, &minor, &node) == 5)
      found = std::string_view(kind) == "FLOCK" && pid == parent && node == inode;
  }
  std::fclose(locks);
  return found;
}

}  // namespace

void refuseLogHeldByAnotherRun(const char* name) {
  // A process that reads its control file again (tests, fuzz targets) is
  // the same run: its own lock is no other run's.
  if (HeldLog >= 0) {
    close(HeldLog);
    HeldLog = -1;
  }
  const int fd = openLog(name);
  if (fd < 0) return;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK && !heldByParent(fd);
  close(fd);
  if (held) refuse(name);
}

void holdLogForThisRun(const char* name) {
  const int fd = openLog(name);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK && !heldByParent(fd);
    close(fd);
    if (held) refuse(name);
    return;
  }
  HeldLog = fd;
}

}  // namespace quelm

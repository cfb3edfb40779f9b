#include "common/log_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  if (held) refuse(name);
}

void holdLogForThisRun(const char* name) {
  const int fd = openLog(name);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    if (held) refuse(name);
    return;
  }
  HeldLog = fd;
}

}  // namespace quelm

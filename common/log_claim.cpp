#include "common/log_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/stop.h"

namespace quelm {

namespace {

// The lock file's descriptor, open until the process ends. The locks are
// record locks of this process: closing any descriptor of the file would drop
// them, so the file is opened once per folder and never again.
int HeldFile = -1;
int HeldRank = -1;

}  // namespace

void refuseHeldFolder(const char* logName) {
  std::fprintf(stderr,
               "Error: another run in this folder is writing the log '%s': two runs in one folder would mix their "
               "logs and replace each other's files. This run ends without writing a file; start it in a folder "
               "of its own, or when the other run has ended\n",
               logName);
  endProcess(RefusedStatus);
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the held descriptor is the lock file standing in this folder now.
bool holdsThisFolder() {
  struct stat held, here;
  return HeldFile >= 0 && fstat(HeldFile, &held) == 0 && lstat(FolderLockName, &here) == 0 && sameFile(held, here);
}

// The lock file, opened for reading and writing (a record lock for writing
// needs it) and never through a link: a link at the name is removed and a
// file made in its place. -1 with errno set.
int openLockFile() {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int fd = open(FolderLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      struct stat st;
      if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
      close(fd);
      errno = EINVAL;  // a FIFO or a device at the name
      return -1;
    }
    struct stat st;
    if (errno != ELOOP || lstat(FolderLockName, &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
    if (unlink(FolderLockName) != 0 && errno != ENOENT) return -1;
  }
  errno = ELOOP;
  return -1;
}

struct flock byteOf(int rank, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = rank;
  lock.l_len = 1;
  return lock;
}

}  // namespace

int claimFolderForThisRun(int rank) {
  // A process that reads its control file again (tests, fuzz targets) is
  // the same run: its own lock is no other run's.
  if (holdsThisFolder() && HeldRank == rank) return 0;
  if (HeldFile >= 0) close(HeldFile);
  HeldFile = -1;
  HeldRank = -1;

  // A folder whose owner took its write permission away keeps what it
  // holds, for root too, as a read-only file does (common/output_file.h).
  struct stat folder;
  if (stat(".", &folder) == 0 && (folder.st_mode & 0222) == 0) return EACCES;
  const int fd = openLockFile();
  if (fd < 0) return errno;
  struct flock lock = byteOf(rank, F_WRLCK);
  if (fcntl(fd, F_SETLK, &lock) == 0) {
    HeldFile = fd;
    HeldRank = rank;
    return 0;
  }
  const int error = errno;
  if (error != EACCES && error != EAGAIN) {
    close(fd);
    return error;
  }
  struct flock holder = byteOf(rank, F_WRLCK);
  const bool byParent = fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK && holder.l_pid == getppid();
  close(fd);
  return byParent ? 0 : FolderHeldByAnotherRun;
}

}  // namespace quelm

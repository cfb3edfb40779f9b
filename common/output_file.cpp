#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/stop.h"

namespace quelm {

namespace {

// A name that changes between the look and the open (another process
// creating or replacing it) is looked at again, a few times.
constexpr int Attempts = 8;

constexpr int WriteFlags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

int createExclusive(const char* name, mode_t mode, int appendFlag) {
  return open(name, WriteFlags | O_CREAT | O_EXCL | appendFlag, mode);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The regular file of one name that `name` held at `seen`, opened for
// appending; -1 when the name holds something else by now.
int appendToPlainFile(const char* name, const struct stat& seen) {
  // O_NONBLOCK: a FIFO put there meanwhile must not block the open.
  const int fd = open(name, WriteFlags | O_APPEND | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat opened;
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 && sameFile(opened, seen)) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
  }
  close(fd);
  errno = EAGAIN;
  return -1;
}

// The size an appended file had when it was opened, by descriptor (-1:
// none): an append that fails is cut back to it, so that a file appended to
// line by line ends at its last whole line (a full disk takes part of a
// line otherwise).
constexpr int TrackedDescriptors = 4096;
off_t AppendStart[TrackedDescriptors];
const bool AppendStartCleared = [] {
  for (off_t& start : AppendStart) start = -1;
  return true;
}();

void noteAppendStart(int fd) {
  struct stat st;
  if (fd >= 0 && fd < TrackedDescriptors) AppendStart[fd] = fstat(fd, &st) == 0 ? st.st_size : -1;
}

off_t takeAppendStart(int fd) {
  if (fd < 0 || fd >= TrackedDescriptors) return -1;
  const off_t start = AppendStart[fd];
  AppendStart[fd] = -1;
  return start;
}

}  // namespace

void keepOwner(int fd, const struct stat& old) {
  if (old.st_uid != geteuid() || old.st_gid != getegid()) (void)!fchown(fd, old.st_uid, old.st_gid);
}

bool keptReadOnly(const char* name, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return true;
  return faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

std::string readOnlyAdvice(const char* name) {
  struct stat st;
  const int error = errno;
  const bool kept = lstat(name, &st) == 0 && S_ISREG(st.st_mode) && keptReadOnly(name, st);
  errno = error;
  if (!kept) return "";
  return std::string("; the file '") + name +
         "' is read-only and is kept as it is: to let a run replace it, give it write permission (chmod u+w) or "
         "move it away";
}

int openOutputFd(const char* name, OutputStart start) {
  const int appendFlag = start == OutputStart::Append ? O_APPEND : 0;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    struct stat st;
    if (lstat(name, &st) != 0) {
      if (errno != ENOENT) return -1;
      const int fd = createExclusive(name, 0666, appendFlag);
      if (fd >= 0 || errno != EEXIST) return fd;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    const bool plain = S_ISREG(st.st_mode) && st.st_nlink == 1;
    if (plain && keptReadOnly(name, st)) {
      errno = EACCES;
      return -1;
    }
    if (plain && start == OutputStart::Append) {
      const int fd = appendToPlainFile(name, st);
      if (fd >= 0) return fd;
      if (errno != ENOENT && errno != ELOOP && errno != EAGAIN && errno != ENXIO) return -1;
      continue;
    }
    // Started anew, or not a plain file: a new file takes the name, so that
    // nothing a link leads to is truncated or written.
    if (unlink(name) != 0 && errno != ENOENT) return -1;
    const mode_t kept = (st.st_mode & 07777) | S_IWUSR;
    const int fd = createExclusive(name, plain ? kept : 0666, appendFlag);
    // The file made anew keeps the permissions of the one it replaces: the
    // umask, which the creation applied, is for new files only.
    if (fd >= 0 && plain) {
      keepOwner(fd, st);
      fchmod(fd, kept);
    }
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EBUSY;
  return -1;
}

std::FILE* openOutputFile(const char* name, OutputStart start) {
  const int fd = openOutputFd(name, start);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, start == OutputStart::Append ? "a" : "w");
  if (!f) {
    const int error = errno;
    close(fd);
    errno = error;
    return f;
  }
  if (start == OutputStart::Append) noteAppendStart(fd);
  return f;
}

bool closeOutputFile(std::FILE* f) {
  // A failed write leaves the stream's error flag; the flush repeats a
  // write that is still buffered and gives its reason afresh.
  const off_t appendStart = takeAppendStart(fileno(f));
  int error = 0;
  if (std::fflush(f) != 0) error = errno;
  if (!error && std::ferror(f)) error = errno ? errno : EIO;
  // An append that failed is cut back to where it began, after the close
  // (which may write once more): the file keeps its whole lines only.
  const int kept = error && appendStart >= 0 ? dup(fileno(f)) : -1;
  if (std::fclose(f) != 0 && !error) error = errno;
  if (kept >= 0) {
    struct stat st;
    if (fstat(kept, &st) == 0 && st.st_size > appendStart) (void)!ftruncate(kept, appendStart);
    close(kept);
  }
  if (!error) return true;
  errno = error;
  return false;
}

std::FILE* openOutputOrStop(const char* name, OutputStart start, int status) {
  std::FILE* f = openOutputFile(name, start);
  if (!f) {
    const int error = errno;
    stopRun(status, "Error, cannot open file '%s' (%s)%s\n", name, std::strerror(error),
            readOnlyAdvice(name).c_str());
  }
  return f;
}

void closeOutputOrStop(std::FILE* f, const char* name) {
  if (!closeOutputFile(f)) stopRun(-3, "Error: could not write the '%s' file (%s)\n", name, std::strerror(errno));
}

}  // namespace quelm

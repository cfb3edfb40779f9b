/*
 * Opens the program's input files and ends the run on a name that leads to anything but a regular
 * file. The opening functions build on one another: the optional variant calls openInputFile,
 * which checks the name before the open and the descriptor again after it. A failed open comes
 * back as null with its reason in errno, by which the optional variant tells an absent file from
 * an unreadable one. The quoting functions turn an offset in an open file into text for a message.
 */
#include "common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/stop.h"

namespace quelm {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

[[noreturn]] void refuse(const char* name, mode_t mode, int status) {
  stopRun(status, "Error: the input file '%s' is %s, not a regular file: it is not read and the run ends\n", name,
          kindOf(mode));
}

}  // namespace

void requireRegularFile(const char* name, int refusedStatus) {
  struct stat st;
  if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) refuse(name, st.st_mode, refusedStatus);
}

std::FILE* openInputFile(const char* name, bool binary, int refusedStatus) {
  // A device or FIFO already found under the name is refused here without being opened.
  requireRegularFile(name, refusedStatus);
  // Without O_NONBLOCK the open of a FIFO waits for a writer; the check after
  // the open holds for the file actually opened.
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // close may overwrite errno, from which the caller learns why the open failed.
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    refuse(name, st.st_mode, refusedStatus);
  }
  // The flag was needed for the open alone; reads through the stream are to block as usual.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, binary ? "rb" : "r");
  // A failed fdopen leaves the descriptor open, so it is closed here; after a success the stream
  // owns it and fclose releases it.
  if (!f) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

std::FILE* openOptionalInputFile(const char* name, bool binary, int refusedStatus) {
  std::FILE* f = openInputFile(name, binary, refusedStatus);
  if (f) return f;
  const int error = errno;
  // A link whose target is gone names a file the user meant to give.
  struct stat st;
  // open gives ENOENT for a dangling link and for an absent name alike; lstat does not follow the
  // link and so tells them apart.
  if (error == ENOENT && lstat(name, &st) == 0 && S_ISLNK(st.st_mode))
    stopRun(refusedStatus,
            "Error: the input file '%s' is there but cannot be opened (a link to a file that does not exist: %s): "
            "it is not read and the run ends\n",
            name, std::strerror(error));
  if (error != ENOENT)
    stopRun(refusedStatus,
            "Error: the input file '%s' is there but cannot be opened (%s): it is not read and the run ends\n", name,
            std::strerror(error));
  errno = error;
  return nullptr;
}

std::string quotedText(const std::string& line) {
  std::string out;
  for (char ch : line) {
    // Tested before each character is added: a line of 120 characters comes back whole, one of 121
    // as its first 120 and "...".
    if (out.size() >= MaxQuotedChars) return out + "...";
    const unsigned char u = static_cast<unsigned char>(ch);
    out.push_back(ch == '\t' ? ' ' : (u < 32 || u == 127) ? '?' : ch);
  }
  return out;
}

std::string quotedLineAt(std::FILE* f, long at) {
  std::string line;
  if (!f || at < 0 || std::fseek(f, at, SEEK_SET) != 0) return line;
  // Reads up to one character more than is quoted, so that quotedText sees the line is longer and
  // marks the cut.
  for (int c = std::fgetc(f); c != EOF && c != '\n' && line.size() <= MaxQuotedChars; c = std::fgetc(f))
    if (c != '\r') line.push_back(static_cast<char>(c));
  return quotedText(line);
}

std::string recordPlace(std::FILE* f, long at) {
  if (!f || at < 0) return "at an unknown place";
  std::rewind(f);
  long line = 1;
  for (long pos = 0; pos < at; ++pos) {
    const int c = std::fgetc(f);
    if (c == EOF) break;
    if (c == '\n') ++line;
  }
  return "line " + std::to_string(line) + ": \"" + quotedLineAt(f, at) + "\"";
}

}  // namespace quelm

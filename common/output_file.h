// Files the program writes in place rather than by replacement: the logs,
// the residual and time-series files it appends to, and the few files it
// starts anew (control.new, cellvol). None of them is ever written through a
// link: whatever stands at the name that is not a regular file of this one
// name (a symbolic link, a file with a second hard link, a FIFO, a device)
// is removed as a name and a new file is created in its place, as a renamed
// replacement would do; the target of a link is never opened. A directory
// at the name is refused (EISDIR), and so is a regular file that its owner
// made read-only or that this process may not write (EACCES): its content
// stays as it is.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace quelm {

enum class OutputStart { Anew, Append };

// Whether the regular file `name`, seen as `st`, is one the run must keep:
// its owner made it read-only (no write permission for anyone; the mode
// bits are tested, as root may write any file), or this process may not
// write it.
bool keptReadOnly(const char* name, const struct stat& st);

// Gives the new file `fd` the owner and group of the file `old` it
// replaces, where this process may (root may; another user keeps the file
// as its own, as it may not give a file away).
void keepOwner(int fd, const struct stat& old);

// For a message on a file that could not be written: what keeps it and how
// to let a run write it, when `name` is a file the run must keep; else "".
std::string readOnlyAdvice(const char* name);

// Opens `name` for writing: Anew starts it empty (a new file, with the
// permissions of a regular file that stood there, the umask not applied), Append adds to a regular
// file of that name or creates it. A file descriptor, or -1 with errno set.
// Only lstat, open, fstat, fcntl, unlink and close are called, so the
// handler of a stop signal may use it.
int openOutputFd(const char* name, OutputStart start);

// openOutputFd as a stream; null with errno set.
std::FILE* openOutputFile(const char* name, OutputStart start);

// Closes `f`: true when every write, the flush and the close succeeded;
// otherwise false with errno holding the reason.
bool closeOutputFile(std::FILE* f);

// openOutputFile; a file that cannot be opened ends the run with `status`
// and "Error, cannot open file '<name>' (<reason>)".
std::FILE* openOutputOrStop(const char* name, OutputStart start, int status = -3);

// closeOutputFile; a write that did not reach the file ends the run with -3
// and "Error: could not write the '<name>' file (<reason>)".
void closeOutputOrStop(std::FILE* f, const char* name);

}  // namespace quelm

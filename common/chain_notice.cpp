#include "common/chain_notice.h"

#include <fcntl.h>
#include <mpi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/process.h"

namespace quelm {

namespace {

// Where a process's log is: its working directory and the identity of the
// file, so that a notice never lands in a file that took the log's place.
struct LogPlace {
  char directory[PATH_MAX] = {0};
  std::uint64_t device = 0, inode = 0;
};

std::vector<LogPlace> ChainLogs;

// Whether MPI runs with the processes this process counts: a test that
// plays a process of a chain in a world of one must not gather.
bool chainOfProcesses() {
  if (NoProcesses <= 1) return false;
  int started = 0, finished = 0, size = 0;
  MPI_Initialized(&started);
  MPI_Finalized(&finished);
  if (!started || finished) return false;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  return size == NoProcesses;
}

std::string logPath(const LogPlace& place, int process) {
  return std::string(place.directory) + "/rezizo.mpi" + std::to_string(process);
}

// Appends `line` to the file at `path` when it is still the regular file
// learnt; quietly nothing otherwise.
void appendToLearntLog(const std::string& path, const LogPlace& place, const std::string& line) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == place.device &&
      static_cast<std::uint64_t>(st.st_ino) == place.inode) {
    appendWholeLine(fd, line);
  }
  close(fd);
}

}  // namespace

bool appendWholeLine(int fd, const std::string& line) {
  const ssize_t written = write(fd, line.data(), line.size());
  if (written >= 0 && static_cast<std::size_t>(written) == line.size()) return true;
  if (written <= 0) return false;
  // Cut back to where the write began, where nothing was appended after it
  // (the partner writes its own log meanwhile).
  const off_t end = lseek(fd, 0, SEEK_CUR);
  struct stat st;
  if (end >= written && fstat(fd, &st) == 0 && st.st_size == end) (void)!ftruncate(fd, end - written);
  return false;
}

void learnChainLogs() {
  if (!chainOfProcesses()) return;
  LogPlace mine;
  struct stat st;
  if (getcwd(mine.directory, sizeof mine.directory) && stat(LogFileName, &st) == 0) {
    mine.device = static_cast<std::uint64_t>(st.st_dev);
    mine.inode = static_cast<std::uint64_t>(st.st_ino);
  } else {
    mine = LogPlace{};
  }
  ChainLogs.assign(static_cast<std::size_t>(NoProcesses), LogPlace{});
  MPI_Allgather(&mine, sizeof mine, MPI_BYTE, ChainLogs.data(), sizeof mine, MPI_BYTE, MPI_COMM_WORLD);
}

void tellChainPartners(int status, const char* meaning, const std::string& reason) {
  if (ChainLogs.size() != static_cast<std::size_t>(NoProcesses) || MpiRank < 0 || MpiRank >= NoProcesses) return;
  const LogPlace& own = ChainLogs[static_cast<std::size_t>(MpiRank)];
  if (own.inode == 0) return;
  for (int p = 0; p < NoProcesses; ++p) {
    const LogPlace& place = ChainLogs[static_cast<std::size_t>(p)];
    if (p == MpiRank || place.inode == 0) continue;
    // The partner's log names the failing one's log as the partner finds
    // it: by its name beside it, by its whole path in another folder.
    const std::string ownLog = std::strcmp(own.directory, place.directory) == 0
                                   ? "rezizo.mpi" + std::to_string(MpiRank + 1)
                                   : logPath(own, MpiRank + 1);
    char head[400];
    std::snprintf(head, sizeof head, "Error: process %d of %d ended the chain with status %d (%s); this process ends with it. ",
                  MpiRank + 1, NoProcesses, status, meaning);
    std::string line = std::string(head) + (reason.empty() ? "" : "Its reason: " + reason + ". ") +
                       "Its log '" + ownLog + "' gives the whole report\n";
    appendToLearntLog(logPath(place, p + 1), place, line);
  }
}

}  // namespace quelm

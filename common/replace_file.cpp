#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/stop.h"

namespace quelm {

namespace {

struct Replacement {
  std::FILE* file;
  std::string name;
  std::string temporary;
  int slot;
};

// The temporary names of the files being written, in fixed storage that a
// signal handler may read: a slot is filled before its file is created and
// freed once the file is renamed or removed.
constexpr int PendingSlots = 64;
constexpr std::size_t PendingPathSize = 1024;
enum : int { SlotFree = 0, SlotFilling = 1, SlotReady = 2 };
struct PendingSlot {
  std::atomic<int> state{SlotFree};
  char path[PendingPathSize];
};
PendingSlot Pending[PendingSlots];

// -1 when every slot is taken or the name does not fit: the file is written
// all the same, and a stop by a signal leaves it for the next run to remove.
int reserveSlot(const std::string& path) {
  if (path.size() >= PendingPathSize) return -1;
  for (int i = 0; i < PendingSlots; ++i) {
    int expected = SlotFree;
    if (!Pending[i].state.compare_exchange_strong(expected, SlotFilling)) continue;
    std::memcpy(Pending[i].path, path.c_str(), path.size() + 1);
    Pending[i].state.store(SlotReady, std::memory_order_release);
    return i;
  }
  return -1;
}

void releaseSlot(int slot) {
  if (slot >= 0) Pending[slot].state.store(SlotFree, std::memory_order_release);
}

std::vector<Replacement>& openReplacements() {
  static std::vector<Replacement> open;
  return open;
}
std::mutex replacementsMutex;

void removeLeftTemporaries() {
  std::lock_guard<std::mutex> lock(replacementsMutex);
  for (const Replacement& r : openReplacements()) std::remove(r.temporary.c_str());
}

// Takes the entry of `f` out of the table; false when there is none.
bool takeReplacement(std::FILE* f, Replacement& entry) {
  std::lock_guard<std::mutex> lock(replacementsMutex);
  auto& open = openReplacements();
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (it->file != f) continue;
    entry = *it;
    open.erase(it);
    return true;
  }
  return false;
}

}  // namespace

std::FILE* openReplacement(const char* name, bool binary) {
  // The table is made before the exit handler is registered, so that it is
  // destroyed after the handler has run.
  static std::once_flag cleanup;
  std::call_once(cleanup, [] {
    openReplacements();
    std::atexit(removeLeftTemporaries);
  });

  const std::string temporary = std::string(name) + ".tmp" + std::to_string(static_cast<long>(getpid()));
  mode_t mode = 0666;  // less the umask, as for a new file
  struct stat old;
  if (stat(name, &old) == 0) {
    // A directory of that name cannot be replaced: the file cannot be opened.
    if (S_ISDIR(old.st_mode)) {
      errno = EISDIR;
      return nullptr;
    }
    mode = old.st_mode & 07777;
  }
  const int slot = reserveSlot(temporary);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    const int error = errno;
    releaseSlot(slot);
    errno = error;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, binary ? "wb" : "w");
  if (!f) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    releaseSlot(slot);
    errno = error;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(replacementsMutex);
  openReplacements().push_back(Replacement{f, name, temporary, slot});
  return f;
}

bool isReplacement(std::FILE* f) {
  std::lock_guard<std::mutex> lock(replacementsMutex);
  for (const Replacement& r : openReplacements())
    if (r.file == f) return true;
  return false;
}

bool commitReplacement(std::FILE* f, const char** reason) {
  Replacement r;
  if (!takeReplacement(f, r)) {
    if (reason) *reason = "not a file being replaced";
    return false;
  }
  // A write that failed earlier leaves its errno behind as long as nothing
  // else has failed since.
  int error = 0;
  if (std::ferror(f)) error = errno ? errno : EIO;
  if (!error && std::fflush(f) != 0) error = errno;
  if (!error && fsync(fileno(f)) != 0 && errno != EINVAL) error = errno;
  if (std::fclose(f) != 0 && !error) error = errno;
  if (!error && std::rename(r.temporary.c_str(), r.name.c_str()) != 0) error = errno;
  if (!error) {
    releaseSlot(r.slot);
    return true;
  }
  std::remove(r.temporary.c_str());
  releaseSlot(r.slot);
  if (reason) *reason = std::strerror(error);
  return false;
}

void commitReplacementOrStop(std::FILE* f) {
  std::string name;
  {
    std::lock_guard<std::mutex> lock(replacementsMutex);
    for (const Replacement& r : openReplacements())
      if (r.file == f) name = r.name;
  }
  const char* reason = "";
  if (commitReplacement(f, &reason)) return;
  stopRun(-3, "Error: could not write the '%s' file (%s); the previous file is kept\n", name.c_str(), reason);
}

void discardReplacement(std::FILE* f) {
  Replacement r;
  if (!takeReplacement(f, r)) return;
  std::fclose(f);
  std::remove(r.temporary.c_str());
  releaseSlot(r.slot);
}

void removeTemporariesNow() {
  for (PendingSlot& p : Pending)
    if (p.state.load(std::memory_order_acquire) == SlotReady) unlink(p.path);
}

}  // namespace quelm

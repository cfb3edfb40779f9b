#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/log.h"
#include "common/output_file.h"
#include "common/process.h"
#include "common/stop.h"

namespace quelm {

namespace {

// A numbered family's place: the name is start + number + suffix, and the
// caller's buffer learns the number the file got.
struct NumberedName {
  std::string start, suffix;
  int width = 0, number = 0, last = 0;
  char* out = nullptr;
  std::size_t outSize = 0;
  std::string name() const {
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", width, number);
    return start + text + suffix;
  }
};

struct Replacement {
  std::FILE* file;
  std::string name;
  std::string temporary;
  int slot;
  dev_t device;
  ino_t inode;
  bool numbered = false;
  NumberedName family{};
};

// The temporary names of the files being written, in fixed storage that a
// signal handler may read: a slot is filled before its file is created
// (SlotCreating), marked SlotReady once the file exists, and freed once the
// file is renamed or removed.
constexpr int PendingSlots = 64;
constexpr std::size_t PendingPathSize = 1024;
enum : int { SlotFree = 0, SlotFilling = 1, SlotCreating = 2, SlotReady = 3 };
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
    Pending[i].state.store(SlotCreating, std::memory_order_release);
    return i;
  }
  return -1;
}

void markCreated(int slot) {
  if (slot >= 0) Pending[slot].state.store(SlotReady, std::memory_order_release);
}

void releaseSlot(int slot) {
  if (slot >= 0) Pending[slot].state.store(SlotFree, std::memory_order_release);
}

std::vector<Replacement>& openReplacements() {
  static std::vector<Replacement> open;
  return open;
}
std::mutex replacementsMutex;

// The numbered files of one set (beginNumberedSet): written whole and
// waiting under their temporary names, or already placed under the set's
// number. `at` is where each file stands now.
struct SetFile {
  Replacement file;
  std::string provisional;
  std::string at;
  bool placed = false;
};
bool SetOpen = false;
std::vector<SetFile> SetFiles;
// The names the files of the set placed last were written under, and the
// names they got.
std::vector<std::pair<std::string, std::string>> PlacedNames;

// Whether the temporary name of `r` still holds the file this process
// created, not something that took the name meanwhile.
bool holdsOwnTemporary(const Replacement& r) {
  struct stat st;
  return lstat(r.temporary.c_str(), &st) == 0 && st.st_dev == r.device && st.st_ino == r.inode;
}

// Removes the temporary file of `r` when its name still holds the file this
// process created: a name that something else has taken meanwhile is left.
void removeTemporary(const Replacement& r) {
  if (holdsOwnTemporary(r)) unlink(r.temporary.c_str());
}

void removeLeftTemporaries() {
  std::lock_guard<std::mutex> lock(replacementsMutex);
  for (const Replacement& r : openReplacements()) removeTemporary(r);
  for (const SetFile& f : SetFiles)
    if (!f.placed) removeTemporary(f.file);
}

// The temporary names tried for one file: "<name>.tmp<pid>", then
// "<name>.tmp<pid>.1" and on while a name is taken (a link or a file that
// this process did not make).
constexpr int TemporaryNames = 100;

std::string temporaryName(const char* name, int attempt) {
  std::string temporary = std::string(name) + ".tmp" + std::to_string(static_cast<long>(getpid()));
  if (attempt > 0) temporary += "." + std::to_string(attempt);
  return temporary;
}

// The temporary file, created exclusively: an existing name, a link above
// all, is never opened. Its slot is taken before it is created, so that a
// stop signal at any moment finds it. -1 with errno set when no name can be
// created.
int createTemporary(const char* name, mode_t mode, std::string& temporary, int& slot) {
  for (int attempt = 0; attempt < TemporaryNames; ++attempt) {
    temporary = temporaryName(name, attempt);
    slot = reserveSlot(temporary);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    const int error = errno;
    if (fd >= 0) {
      markCreated(slot);
      return fd;
    }
    releaseSlot(slot);
    slot = -1;
    errno = error;
    if (errno != EEXIST) return fd;
    if (attempt == 0)
      logWrite("The temporary name '%s' is taken by a file this run did not make; it is left as it is and "
               "another name is used\n",
               temporary.c_str());
  }
  errno = EEXIST;
  return -1;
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

// The patterns of the names the program writes by replacement, given by the
// writers' room (useReplacedOutputNames).
const char* const* ReplacedNames = nullptr;
std::size_t NoReplacedNames = 0;

// Whether `name` (its first `length` characters) matches `pattern`.
bool matchesName(const char* name, std::size_t length, const char* pattern) {
  std::size_t i = 0;
  for (const char* p = pattern; *p; ++p) {
    if (*p != '#') {
      if (i >= length || name[i] != *p) return false;
      ++i;
      continue;
    }
    const std::size_t first = i;
    while (i < length && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    if (i == first) return false;
  }
  return i == length;
}

bool isReplacedName(const char* name, std::size_t length) {
  for (std::size_t n = 0; n < NoReplacedNames; ++n)
    if (matchesName(name, length, ReplacedNames[n])) return true;
  return false;
}

bool allDigits(const char* text) {
  if (!*text) return false;
  for (; *text; ++text)
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  return true;
}

}  // namespace

bool useReplacedOutputNames(const char* const* patterns, std::size_t count) {
  ReplacedNames = patterns;
  NoReplacedNames = count;
  return true;
}

bool isReplacedOutputName(const char* name) { return isReplacedName(name, std::strlen(name)); }

long replacementTemporaryOwner(const char* name) {
  // "<output>.tmp<pid>" or "<output>.tmp<pid>.<n>".
  for (const char* tmp = std::strstr(name, ".tmp"); tmp; tmp = std::strstr(tmp + 1, ".tmp")) {
    const char* digits = tmp + 4;
    std::string pid(digits);
    if (const std::size_t dot = pid.find('.'); dot != std::string::npos) {
      if (!allDigits(pid.c_str() + dot + 1)) continue;
      pid.resize(dot);
    }
    if (!allDigits(pid.c_str()) || pid.size() > 9) continue;
    if (!isReplacedName(name, static_cast<std::size_t>(tmp - name))) continue;
    return std::strtol(pid.c_str(), nullptr, 10);
  }
  return 0;
}

namespace {

// Moves the file at `from` to the name `to` where nothing stands at `to`;
// 0, EEXIST when something does, or another reason.
int placeExclusively(const std::string& from, const std::string& to) {
  int placed = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the exclusive rename: a second link is made
    // exclusively, then the first name is dropped.
    placed = link(from.c_str(), to.c_str());
    if (placed == 0) unlink(from.c_str());
  }
  return placed == 0 ? 0 : errno;
}

// Moves the temporary file of `r` to its name; 0 or the reason. A numbered
// file never replaces one that appeared meanwhile: it takes the next free
// number instead (the last number is replaced when all are taken).
int placeFile(Replacement& r) {
  if (!r.numbered || r.family.number >= r.family.last)
    return std::rename(r.temporary.c_str(), r.name.c_str()) == 0 ? 0 : errno;
  for (;;) {
    const int placed = placeExclusively(r.temporary, r.name);
    if (placed == 0) break;
    if (placed != EEXIST) return placed;
    ++r.family.number;
    r.name = r.family.name();
    if (r.family.number >= r.family.last) return std::rename(r.temporary.c_str(), r.name.c_str()) == 0 ? 0 : errno;
  }
  return 0;
}

bool inSet(const NumberedName& family) {
  for (const SetFile& f : SetFiles)
    if (f.file.family.start == family.start && f.file.family.suffix == family.suffix &&
        f.file.family.width == family.width)
      return true;
  return false;
}

// When this process started: a partner's numbered file made since is one
// of this run's writes.
const timespec ProcessStartTime = [] {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

bool olderThanProcess(const struct stat& st) {
  return st.st_mtim.tv_sec < ProcessStartTime.tv_sec ||
         (st.st_mtim.tv_sec == ProcessStartTime.tv_sec && st.st_mtim.tv_nsec < ProcessStartTime.tv_nsec);
}

// The family's name for process `block` of the chain: its own tag "mpiN"
// (N this process's number) becomes "mpi<block>"; "" when it has none.
std::string partnerName(const NumberedName& family, int block) {
  const std::string own = "mpi" + std::to_string(MpiRank + 1);
  for (std::size_t at = family.start.find(own); at != std::string::npos; at = family.start.find(own, at + 1)) {
    const std::size_t end = at + own.size();
    if (end < family.start.size() && std::isdigit(static_cast<unsigned char>(family.start[end]))) continue;
    NumberedName partner = family;
    partner.start.replace(at, own.size(), "mpi" + std::to_string(block));
    return partner.name();
  }
  return "";
}

// Whether number `family.number` is taken for the set: by a file of this
// process's family, or in a chain by a file of a partner's family that
// stood there before this run (the partners' own files of this run take
// the same numbers as this process's, write by write). So every process of
// a chain gives the files of one moment the same number, the first free in
// all of them.
bool numberTaken(const NumberedName& family) {
  struct stat st;
  if (lstat(family.name().c_str(), &st) == 0) return true;
  for (int block = 1; block <= NoProcesses && NoProcesses > 1; ++block) {
    if (block == MpiRank + 1) continue;
    const std::string partner = partnerName(family, block);
    if (!partner.empty() && lstat(partner.c_str(), &st) == 0 && olderThanProcess(st)) return true;
  }
  return false;
}

// The first number from `from` on at which no family of the set has a
// file; the last number of the families when all are taken.
int firstNumberFreeForAll(int from, int last) {
  for (int n = from; n < last; ++n) {
    bool free = true;
    for (SetFile& f : SetFiles) {
      NumberedName family = f.file.family;
      family.number = n;
      if (numberTaken(family)) {
        free = false;
        break;
      }
    }
    if (free) return n;
  }
  return last;
}

// Places every file of the set under number `n`; EEXIST when a name was
// taken meanwhile (the files placed so far stay where they are), 0, or
// another reason.
int placeSetAt(int n, int last) {
  for (SetFile& f : SetFiles) {
    f.file.family.number = n;
    const std::string target = f.file.family.name();
    if (f.placed && f.at == target) continue;
    const int result =
        n >= last ? (std::rename(f.at.c_str(), target.c_str()) == 0 ? 0 : errno) : placeExclusively(f.at, target);
    if (result != 0) return result;
    if (!f.placed) releaseSlot(f.file.slot);
    f.placed = true;
    f.at = target;
  }
  return 0;
}

}  // namespace

void beginNumberedSet() {
  SetOpen = true;
  SetFiles.clear();
}

bool placeNumberedSet(const char** reason) {
  SetOpen = false;
  PlacedNames.clear();
  int last = INT_MAX;
  for (const SetFile& f : SetFiles) last = std::min(last, f.file.family.last);
  int error = 0;
  if (!SetFiles.empty()) {
    // A partner of a chain that writes the same family may take a name
    // between the look and the placing: the set then moves on together.
    int n = firstNumberFreeForAll(0, last);
    while ((error = placeSetAt(n, last)) == EEXIST && n < last) n = firstNumberFreeForAll(n + 1, last);
  }
  for (SetFile& f : SetFiles) {
    if (f.placed) {
      PlacedNames.emplace_back(f.provisional, f.at);
      continue;
    }
    removeTemporary(f.file);
    releaseSlot(f.file.slot);
  }
  SetFiles.clear();
  if (error != 0 && reason) *reason = std::strerror(error);
  return error == 0;
}

void discardNumberedSet() {
  SetOpen = false;
  PlacedNames.clear();
  for (SetFile& f : SetFiles) {
    if (f.placed) continue;
    removeTemporary(f.file);
    releaseSlot(f.file.slot);
  }
  SetFiles.clear();
}

void placedNumberedName(char* name, std::size_t size) {
  for (const auto& [provisional, placed] : PlacedNames)
    if (provisional == name) {
      std::snprintf(name, size, "%s", placed.c_str());
      return;
    }
}

std::FILE* openNumberedReplacement(char* name, std::size_t size, const char* start, int width, const char* suffix,
                                   int last, bool binary) {
  NumberedName family{start, suffix, width, 0, last, name, size};
  std::string first = family.name();
  for (struct stat st; family.number < last && lstat(first.c_str(), &st) == 0;) {
    ++family.number;
    first = family.name();
  }
  std::snprintf(name, size, "%s", first.c_str());
  std::FILE* f = openReplacement(first.c_str(), binary);
  if (!f) return nullptr;
  std::lock_guard<std::mutex> lock(replacementsMutex);
  for (Replacement& r : openReplacements())
    if (r.file == f) {
      r.numbered = true;
      r.family = family;
    }
  return f;
}

int replaceableOutput(const char* name) {
  struct stat st;
  if (lstat(name, &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISREG(st.st_mode) && keptReadOnly(name, st)) return EACCES;
  return 0;
}

std::FILE* openReplacement(const char* name, bool binary) {
  // The table is made before the exit handler is registered, so that it is
  // destroyed after the handler has run.
  static std::once_flag cleanup;
  std::call_once(cleanup, [] {
    openReplacements();
    std::atexit(removeLeftTemporaries);
  });

  if (const int refused = replaceableOutput(name); refused != 0) {
    errno = refused;
    return nullptr;
  }
  mode_t mode = 0666;  // less the umask, as for a new file
  bool keepMode = false;
  struct stat old;
  // A link at the name is replaced by the file; its target is not looked at.
  if (lstat(name, &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
    keepMode = true;
  }
  std::string temporary;
  int slot = -1;
  const int fd = createTemporary(name, mode, temporary, slot);
  if (fd < 0) return nullptr;
  // The new file keeps the owner, group and permissions of the one it
  // replaces: the umask, which the creation applied, is for new files only,
  // and a file that root replaces stays its owner's (where the process may
  // not give it away, it is the process's own). The owner is set first, as
  // a change of owner may clear the set-id bits.
  if (keepMode) {
    keepOwner(fd, old);
    fchmod(fd, mode);
  }
  struct stat made;
  if (fstat(fd, &made) != 0) {
    const int failure = errno;
    close(fd);
    unlink(temporary.c_str());
    releaseSlot(slot);
    errno = failure;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, binary ? "wb" : "w");
  if (!f) {
    const int failure = errno;
    close(fd);
    unlink(temporary.c_str());
    releaseSlot(slot);
    errno = failure;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(replacementsMutex);
  openReplacements().push_back(Replacement{f, name, temporary, slot, made.st_dev, made.st_ino});
  return f;
}

std::FILE* openReplacementOrStop(const char* name, bool binary) {
  std::FILE* f = openReplacement(name, binary);
  if (!f) {
    const int error = errno;
    stopRun(-3, "Error, cannot open file '%s' (%s)%s\n", name, std::strerror(error), readOnlyAdvice(name).c_str());
  }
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
  // Only the file this process wrote is renamed: a temporary name that
  // something else took meanwhile is neither renamed nor removed.
  if (!error && !holdsOwnTemporary(r)) {
    releaseSlot(r.slot);
    if (reason) *reason = "its temporary file was replaced while it was written";
    return false;
  }
  if (!error && r.numbered && SetOpen && !inSet(r.family)) {
    // Placed with the other files of its set, under their common number.
    std::snprintf(r.family.out, r.family.outSize, "%s", r.name.c_str());
    SetFiles.push_back(SetFile{r, r.name, r.temporary});
    return true;
  }
  if (!error) error = placeFile(r);
  if (!error) {
    releaseSlot(r.slot);
    if (r.numbered) std::snprintf(r.family.out, r.family.outSize, "%s", r.name.c_str());
    return true;
  }
  removeTemporary(r);
  releaseSlot(r.slot);
  if (reason) *reason = std::strerror(error);
  return false;
}

namespace {

// Flushes, syncs and closes the file of `r`; 0 when its temporary holds
// it whole, else the reason (the temporary is left for the caller).
int finishReplacement(std::FILE* f, const Replacement& r) {
  int error = 0;
  if (std::ferror(f)) error = errno ? errno : EIO;
  if (!error && std::fflush(f) != 0) error = errno;
  if (!error && fsync(fileno(f)) != 0 && errno != EINVAL) error = errno;
  if (std::fclose(f) != 0 && !error) error = errno;
  if (!error && !holdsOwnTemporary(r)) error = EEXIST;
  return error;
}

void dropTemporary(const Replacement& r) {
  removeTemporary(r);
  releaseSlot(r.slot);
}

}  // namespace

bool commitReplacementPair(std::FILE* first, std::FILE* second, const char** reason) {
  Replacement a, b;
  const bool tookA = takeReplacement(first, a), tookB = takeReplacement(second, b);
  if (!tookA || !tookB) {
    if (tookA) std::fclose(first), dropTemporary(a);
    if (tookB) std::fclose(second), dropTemporary(b);
    if (reason) *reason = "not a file being replaced";
    return false;
  }
  // Both whole on disk before either takes its name: a full disk or a
  // failed write leaves both previous files.
  const int errorA = finishReplacement(first, a);
  const int errorB = finishReplacement(second, b);
  int error = errorA ? errorA : errorB;
  if (!error) error = placeFile(a);
  static thread_local std::string failure;
  if (error) {
    dropTemporary(a);
    dropTemporary(b);
    failure = std::string(std::strerror(error)) + "; both earlier files are kept as they were";
    if (reason) *reason = failure.c_str();
    return false;
  }
  releaseSlot(a.slot);
  // The first stands new: a second that cannot follow it must not stay
  // beside it from the write before.
  error = placeFile(b);
  if (!error) {
    releaseSlot(b.slot);
    return true;
  }
  dropTemporary(b);
  unlink(b.name.c_str());
  failure = std::string(std::strerror(error)) + "; the first file is written, the second's earlier file removed";
  if (reason) *reason = failure.c_str();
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
  stopRun(-3, "Error: could not write the '%s' file (%s); %s\n", name.c_str(), reason, whatIsKept(name.c_str()));
}

const char* whatIsKept(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0 ? "the previous file is kept" : "no file of that name is left";
}

void discardReplacement(std::FILE* f) {
  Replacement r;
  if (!takeReplacement(f, r)) return;
  std::fclose(f);
  removeTemporary(r);
  releaseSlot(r.slot);
}

void removeTemporariesNow() {
  for (PendingSlot& p : Pending) {
    const int state = p.state.load(std::memory_order_acquire);
    // A slot whose file is being created holds a file of this process only
    // when the open has succeeded: a name that was taken before (a link, a
    // file with another link) is not this process's to remove.
    struct stat st;
    if (state == SlotReady ||
        (state == SlotCreating && lstat(p.path, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1))
      unlink(p.path);
  }
}

}  // namespace quelm

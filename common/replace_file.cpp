#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
};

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
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, binary ? "wb" : "w");
  if (!f) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    errno = error;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(replacementsMutex);
  openReplacements().push_back(Replacement{f, name, temporary});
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
  if (!error) return true;
  std::remove(r.temporary.c_str());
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
}

}  // namespace quelm

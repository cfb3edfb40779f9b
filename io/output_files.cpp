#include "io/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/log.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

constexpr int LastNumber = 999998;

}  // namespace

void stopOnOpen(const char* status, const char* name) {
  const int error = errno;
  std::snprintf(StatusText, sizeof StatusText, status, name);
  updateStatus();
  const std::string quoted = std::string("'") + name + "'";
  if (std::strstr(StatusText, quoted.c_str()))
    stopRun(-3, "%s(%s)\n", StatusText, std::strerror(error));
  stopRun(-3, "%s(%s: %s)\n", StatusText, quoted.c_str(), std::strerror(error));
}

bool numberedOutput() { return ResultInterval != 0 || DebugResultIter != 0; }

void processFileName(char* name, std::size_t size, const char* stem, const char* extension) {
  if (MpiBlock > 0)
    std::snprintf(name, size, "%s.mpi%d%s", stem, MpiBlock, extension);
  else
    std::snprintf(name, size, "%s%s", stem, extension);
}

std::FILE* tryCreateNumbered(char* name, std::size_t size, const char* prefix, const char* blockPrefix, int width,
                             const char* suffix, bool binary) {
  char start[FileNameSize];
  if (MpiBlock > 0 && blockPrefix)
    std::snprintf(start, sizeof start, blockPrefix, MpiBlock);
  else
    std::snprintf(start, sizeof start, "%s", prefix);
  for (int number = 0; number <= LastNumber; ++number) {
    std::snprintf(name, size, "%s%0*d%s", start, width, number, suffix);
    std::FILE* f = std::fopen(name, binary ? "wbx" : "wx");
    if (f || errno != EEXIST) return f;
  }
  return openReplacement(name, binary);
}

std::FILE* createNumbered(char* name, std::size_t size, const char* prefix, const char* blockPrefix, int width,
                          const char* suffix, bool binary) {
  std::FILE* f = tryCreateNumbered(name, size, prefix, blockPrefix, width, suffix, binary);
  if (!f) stopOnOpen("cannot open file '%s' ", name);
  return f;
}

std::FILE* openOrStop(const char* name, const char* status, bool binary) {
  std::FILE* f = openReplacement(name, binary);
  if (!f) stopOnOpen(status, name);
  return f;
}

bool closeWrittenOk(std::FILE* f) {
  if (isReplacement(f)) return commitReplacement(f);
  const bool failed = std::ferror(f) != 0;
  return std::fclose(f) == 0 && !failed;
}

void closeWritten(std::FILE* f, const char* name) {
  if (isReplacement(f)) {
    commitReplacementOrStop(f);
    return;
  }
  if (!closeWrittenOk(f)) {
    // A new numbered file: a cut one would be read as whole.
    const int error = errno;
    std::remove(name);
    std::snprintf(StatusText, sizeof StatusText, "cannot write file '%s' ", name);
    updateStatus();
    stopRun(-3, "Error: could not write the whole '%s' file (%s)\n", name, std::strerror(error));
  }
}

}  // namespace quelm

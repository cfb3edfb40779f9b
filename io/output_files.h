// Internal helpers of the result, restart and profile writers: file names in
// block mode, numbered names, and the checks around opening and closing.
#pragma once

#include <cstddef>
#include <cstdio>

namespace quelm {

inline constexpr int FileNameSize = 96;

// True when P 10 or P 15 asks for numbered result files.
bool numberedOutput();

// "stem.mpiN" + extension in block mode (F 308), else stem + extension; so
// processes sharing a directory keep their files apart.
void processFileName(char* name, std::size_t size, const char* stem, const char* extension);

// Opens the first file of the family prefix + number + suffix that does not
// exist yet, the number zero-padded to `width` digits (more digits written in
// full), trying 0 .. 999998. The file is written under a temporary name and
// appears whole when closeWritten puts it in place, never over a file that
// another process sharing the directory wrote meanwhile (it then takes the
// next number, and `name`, which must live until then, says which); when
// every name exists the last one is replaced. In block mode `blockPrefix`
// (with one %d for the block number) replaces `prefix` when it is given. The
// name goes to `name`. A file that cannot be created sets StatusText to
// "cannot open file '%s' " and ends the process with exit code -3.
std::FILE* createNumbered(char* name, std::size_t size, const char* prefix, const char* blockPrefix, int width,
                          const char* suffix, bool binary = false);

// As createNumbered, but a name that cannot be created gives null (with the
// name in `name`): for writers whose callers go on after a failed write.
std::FILE* tryCreateNumbered(char* name, std::size_t size, const char* prefix, const char* blockPrefix, int width,
                             const char* suffix, bool binary = false);

// Ends the process with -3 for a file that cannot be opened for writing:
// StatusText is `status` (a format with at most one %s for the name); the
// log and the standard error give it with the reason (errno), and the name
// actually opened where the status does not give it.
[[noreturn]] void stopOnOpen(const char* status, const char* name);

// Opens `name` for writing as a replacement of the file of that name (see
// io/replace_file.h): the file appears when closeWritten has written it
// whole. On failure sets StatusText to `status` (a format with at most one %s
// for the name) and ends the process with exit code -3.
std::FILE* openOrStop(const char* name, const char* status, bool binary = false);

// A result-time output: numbered (numberedPrefix + number + numberedSuffix,
// numberedBlockPrefix in block mode) when P 10 or P 15 asks for it, else the
// process's own stem + extension (processFileName).
struct ResultOutput {
  const char* stem;
  const char* extension;
  const char* numberedPrefix;
  const char* numberedBlockPrefix;
  int width;
  const char* numberedSuffix;
};

// Opens `output` for writing, numbered when `numbered` (createNumbered), else
// under its own name (openOrStop, with `status` for a file that cannot be
// opened); its name goes to `name`.
std::FILE* openResultOutput(char* name, std::size_t size, const ResultOutput& output, const char* status,
                            bool numbered = numberedOutput());

// Closes a written file (and puts a replacement in place); a write that did
// not reach the disk whole ends the process with exit code -3, since a
// truncated result is no result. The file a replacement was to replace stays.
void closeWritten(std::FILE* f, const char* name);

// Closes a written file (and puts a replacement in place): false when a
// write did not reach the disk whole; a replaced file then stays.
bool closeWrittenOk(std::FILE* f);

}  // namespace quelm

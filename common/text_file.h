// Small helpers for the text input files.
#pragma once

#include <cctype>
#include <cstdio>

namespace quelm {

// Reads on to the first character that is not white space: true when there
// is one (the file holds more data), false at the end of the file.
inline bool moreDataInFile(std::FILE* f) {
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
    if (!std::isspace(c)) return true;
  return false;
}

}  // namespace quelm

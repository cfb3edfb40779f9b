// Text lines formatted in thread parts and written in order.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/threads.h"

namespace quelm {

// Writes one line for each item first..last to f, in item order. The lines
// are formatted by line(item, buffer, size), which prints one line into the
// buffer as snprintf does and returns its length; `parts` thread parts
// format `perPart` items each at a time, and the parts' text is written in
// part order, so the file is the same whatever `parts` is. Formatting
// numbers, not writing them, is what takes the time of a large text file.
template <class Line>
void writeOrderedLines(std::FILE* f, int first, int last, int parts, int perPart, Line line) {
  parts = std::max(1, parts);
  perPart = std::max(1, perPart);
  std::vector<std::string> text(parts);
  const long pass = static_cast<long>(parts) * perPart;
  for (long start = first; start <= last; start += pass) {
    const int end = static_cast<int>(std::min<long>(last, start + pass - 1));
#pragma omp parallel for schedule(static) if (parts > 1)
    for (int part = 0; part < parts; ++part) {
      int lo, hi;
      threadPart(static_cast<int>(start), end, part, parts, lo, hi);
      std::string& out = text[part];
      out.clear();
      char buffer[512];
      for (int item = lo; item <= hi; ++item) {
        const int n = line(item, buffer, sizeof buffer);
        if (n <= 0) continue;
        if (static_cast<std::size_t>(n) < sizeof buffer) {
          out.append(buffer, static_cast<std::size_t>(n));
        } else {  // a line longer than the buffer is printed again whole
          std::string longer(static_cast<std::size_t>(n) + 1, '\0');
          line(item, longer.data(), longer.size());
          out.append(longer.data(), static_cast<std::size_t>(n));
        }
      }
    }
    for (const std::string& t : text) std::fwrite(t.data(), 1, t.size(), f);
  }
}

}  // namespace quelm

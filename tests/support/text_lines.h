// Splitting the text of a written file for checks.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace quelm::test {

// The lines of a text, without their line feeds.
inline std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The lines joined again, each ended by a line feed.
inline std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The blank-separated words of a line.
inline std::vector<std::string> lineWords(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace quelm::test

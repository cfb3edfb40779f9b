// Keeps the reference's generated entries (docs/reference.md) in step with
// the value table: each group of the table (a letter, or a range of its
// numbers) has its entries between the lines "<!-- generated ID -->" and
// "<!-- end of generated ID -->", ID being the group's id.
//
// Usage: reference_rows --check REFERENCE.md   (exit 0 when they agree)
//        reference_rows --write REFERENCE.md   (rewrites the entries)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "control/value_table.h"

namespace {

using quelm::control::valueGroups;

std::string generatedEntries(const quelm::control::ValueGroup& group) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  std::fprintf(f, "| Data set | Values (position. parameter, type, default) | Accepted values | What it does |\n");
  std::fprintf(f, "|---|---|---|---|\n");
  quelm::control::writeReferenceRows(f, group);
  std::fclose(f);
  std::string s(text, size);
  std::free(text);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "--check") != 0 && std::strcmp(argv[1], "--write") != 0)) {
    std::fprintf(stderr, "usage: reference_rows --check|--write REFERENCE.md\n");
    return 2;
  }
  const bool write = std::strcmp(argv[1], "--write") == 0;
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  int faults = 0;
  for (const quelm::control::ValueGroup* group : valueGroups()) {
    const std::string begin = std::string("<!-- generated ") + group->id + " -->\n";
    const std::string end = std::string("<!-- end of generated ") + group->id + " -->\n";
    const size_t b = text.find(begin);
    const size_t e = b == std::string::npos ? b : text.find(end, b);
    if (e == std::string::npos) {
      std::printf("%s has no generated entries of the %s data sets\n", argv[2], group->id);
      ++faults;
      continue;
    }
    const size_t from = b + begin.size();
    const std::string wanted = generatedEntries(*group);
    if (text.compare(from, e - from, wanted) == 0) continue;
    if (write) {
      text.replace(from, e - from, wanted);
    } else {
      std::printf("the %s entries of %s differ from the value table (control/value_table_*.cpp);\n"
                  "regenerate them with: scripts/generate-reference.sh BUILD_DIR\n", group->id, argv[2]);
      ++faults;
    }
  }
  if (write) {
    std::ofstream(argv[2]) << text;
    return faults == 0 ? 0 : 1;
  }
  return faults == 0 ? 0 : 1;
}

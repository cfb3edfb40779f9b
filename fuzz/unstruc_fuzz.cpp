// The unstruc grid reader, every version, on a small model allocated anew
// for each input.
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "io/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelm;
  fuzz::startInput();
  fuzz::freshModel(size);
  fuzz::writeFile("unstruc", data, size);
  std::FILE* f = std::fopen("unstruc", "r");
  // The reader closes the file when it returns; a refusal leaves it open.
  if (fuzz::runToStop([f] { readUnstrucFile(f, "unstruc"); }) != 0) std::fclose(f);
  return 0;
}

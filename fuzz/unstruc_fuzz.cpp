// The unstruc grid reader, every version, on a fresh small model.
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "io/io.h"

namespace {

void readUnstruc() {
  std::FILE* f = std::fopen("unstruc", "r");
  // The reader closes the file when it returns; a refusal leaves it open.
  try {
    quelm::readUnstrucFile(f, "unstruc");
  } catch (const quelm::RunStopped&) {
    std::fclose(f);
    throw;
  }
}

constexpr quelm::fuzz::FileReader Readers[] = {{"unstruc", readUnstruc}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quelm::fuzz::runFileReader({.readers = Readers, .optionByte = false}, data, size);
}

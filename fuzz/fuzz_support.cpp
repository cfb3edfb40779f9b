#include "fuzz/fuzz_support.h"

#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "control/control.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/model.h"
#include "model/records.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm::fuzz {

void enterWorkDir() {
  static bool entered = false;
  if (entered) return;
  // The grid geometry synchronises the processes of a run: here one process.
  int initialised = 0;
  MPI_Initialized(&initialised);
  if (!initialised) {
    MPI_Init(nullptr, nullptr);
    std::atexit([] { MPI_Finalize(); });
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quelm-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
    std::perror("quelm fuzz: working directory");
    std::abort();
  }
  entered = true;
}

void startInput() {
  enterWorkDir();
  for (const char* name : {"rezizo.mpi1", "rezizo", "interres", "interres14", "interres15"}) std::remove(name);
}

void writeFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) {
    std::perror(name);
    std::abort();
  }
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

Split splitOptions(const uint8_t* data, size_t size) {
  if (size == 0) return Split{0, data, 0};
  return Split{data[0], data + 1, size - 1};
}

namespace {

// The surface lists of the discharge groups (80 MB in all) are obtained once
// and kept from input to input, which makes a target a hundred times faster
// under the sanitizers. An input of n bytes holds fewer than n numbers, so
// clearing the first n + 1 entries of each list leaves the next input the
// state of a fresh allocation.
struct GroupLists {
  Vec1<int> surfaceList[MaxDischargeGroups], surfaceLevel[MaxDischargeGroups];
};

void takeGroupLists(GroupLists& kept) {
  for (int g = 0; g < MaxDischargeGroups; ++g) {
    std::swap(kept.surfaceList[g], DischargeGroups[g].surfaceList);
    std::swap(kept.surfaceLevel[g], DischargeGroups[g].surfaceLevel);
  }
}

void clearGroups(size_t inputSize) {
  static GroupLists kept;
  takeGroupLists(kept);
  for (int g = 0; g < MaxDischargeGroups; ++g) {
    DischargeGroups[g] = DischargeGroup{};
    for (Vec1<int>* list : {&kept.surfaceList[g], &kept.surfaceLevel[g]}) {
      const size_t n = std::min(list->size(), inputSize + 1);
      for (size_t k = 0; k < n; ++k) (*list)[k] = 0;
    }
  }
  takeGroupLists(kept);
}

}  // namespace

void freshModel(size_t inputSize, void (*configure)(uint8_t), uint8_t options) {
  setControlDefaults();
  NoGridI = 12;
  NoGridJ = 12;
  NoGridK = 6;
  MaxCeller = 1000;
  MaxFlater = 4000;
  MaxPoints = 2000;
  MaxConnSurfaces = 1000;
  if (configure) configure(options);
  clearGroups(inputSize);
  GroupLists kept;
  takeGroupLists(kept);
  resetArrayPointers();
  takeGroupLists(kept);
  if (allocateStructuredArrays() != 0 || allocateUnstructuredArrays() < 0) {
    std::fprintf(stderr, "quelm fuzz: the small model cannot be allocated\n");
    std::abort();
  }
  for (Block& b : Blocks) b = Block{};
  NoBlocks = NoCells = NoSurface = NoPoints = 0;
  NoConnections = NoConnSurfaces = 0;
}

}  // namespace quelm::fuzz

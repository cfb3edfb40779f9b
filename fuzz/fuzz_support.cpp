#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <mpi.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "control/control.h"
#include "model/array_list.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/inflow_tables.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/timeo_records.h"
#include "support/control_values.h"

namespace quelm::fuzz {

namespace {

std::string workDir;

void removeWorkDir() {
  std::error_code ignored;
  std::filesystem::remove_all(workDir, ignored);
}

}  // namespace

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
  workDir = pattern;
  std::atexit(removeWorkDir);
  entered = true;
}

namespace {

// The logs the readers append to, a line at a time.
constexpr const char* Logs[] = {"rezizo.mpi1", "rezizo"};

}  // namespace

// The logs go to the null device: each line opens the log anew, and its
// writes and stream buffers would cost more than the reader. A log that a
// reader replaced by a file is linked again.
void startInput() {
  enterWorkDir();
  for (const char* name : Logs) {
    struct stat link;
    if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) continue;
    std::remove(name);
    if (symlink("/dev/null", name) != 0) {
      std::perror(name);
      std::abort();
    }
  }
  for (const char* name : {"interres", "interres14", "interres15"}) std::remove(name);
}

// Plain system calls: a stream costs a buffer from the sanitizer's allocator
// on every input.
void writeFile(const char* name, const uint8_t* data, size_t size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size))) {
    std::perror(name);
    std::abort();
  }
  close(fd);
}

Split splitOptions(const uint8_t* data, size_t size) {
  if (size == 0) return Split{0, data, 0};
  return Split{data[0], data + 1, size - 1};
}

namespace {

using allocation::ArrayVisitor;

// Hands every overload of ArrayVisitor to the template `take` of Derived.
template <class Derived>
class EachArray : public ArrayVisitor {
 public:
  void visit(Vec1<int>& a, bool when, Extents e) override { self().take(a, when, e); }
  void visit(Vec1<double>& a, bool when, Extents e) override { self().take(a, when, e); }
  void visit(Table2<int>& a, bool when, Extents e) override { self().take(a, when, e); }
  void visit(Table2<double>& a, bool when, Extents e) override { self().take(a, when, e); }
  void visit(Table3<int>& a, bool when, Extents e) override { self().take(a, when, e); }
  void visit(Table3<double>& a, bool when, Extents e) override { self().take(a, when, e); }
  void visit(Table4<double>& a, bool when, Extents e) override { self().take(a, when, e); }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

// The sizes the allocation would give every array under the current control
// values (-1 for an array it leaves absent), and the values it fills in:
// two models of the same shape start alike.
class ShapeOf : public EachArray<ShapeOf> {
 public:
  std::vector<long> shape;

  template <class A>
  void take(A&, bool when, Extents e) {
    if (!when) {
      shape.push_back(-1);
      return;
    }
    shape.push_back(static_cast<long>(e.size()));
    shape.insert(shape.end(), e.begin(), e.end());
  }
};

std::vector<long> currentShape() {
  ShapeOf s;
  visitModelArrays(s);
  // The first grain-size distribution fills the bed fractions.
  s.shape.push_back(NSets.NoNDataSets);
  for (double f : NSets.GrainDistrib[0]) s.shape.push_back(std::bit_cast<long>(f));
  return std::move(s.shape);
}

// One array of a kept model, held while another model is in use.
struct Held {
  virtual ~Held() = default;
};
template <class A>
struct HeldArray : Held {
  A array;
};

// Exchanges every array of the model with the held arrays of `held`, in the
// order of the array list: the first exchange stores the arrays in use, the
// second puts them back. An array listed twice is exchanged once.
class Exchange : public EachArray<Exchange> {
 public:
  explicit Exchange(std::vector<std::unique_ptr<Held>>& held) : held_(held) {}

  template <class A>
  void take(A& a, bool, Extents) {
    if (!seen_.insert(&a).second) return;
    if (next_ == held_.size()) held_.push_back(std::make_unique<HeldArray<A>>());
    std::swap(a, static_cast<HeldArray<A>&>(*held_[next_++]).array);
  }

 private:
  std::vector<std::unique_ptr<Held>>& held_;
  std::unordered_set<const void*> seen_;
  size_t next_ = 0;
};

// A block of memory, the variable that owns it (the array object, or the
// table itself) and the bytes it held at the start; none when they were all
// zero.
struct Snapshot {
  void* at;
  size_t bytes;
  const void* owner;
  std::vector<unsigned char> start;

  Snapshot(void* p, size_t n, const void* o) : at(p), bytes(n), owner(o) {
    const auto* b = static_cast<const unsigned char*>(p);
    if (std::any_of(b, b + n, [](unsigned char c) { return c != 0; })) start.assign(b, b + n);
  }
  void restore() const {
    if (start.empty())
      std::memset(at, 0, bytes);
    else
      std::memcpy(at, start.data(), bytes);
  }
  bool unchanged() const {
    if (!start.empty()) return std::memcmp(at, start.data(), bytes) == 0;
    const auto* b = static_cast<const unsigned char*>(at);
    return std::all_of(b, b + bytes, [](unsigned char c) { return c == 0; });
  }
};

// The data blocks of the allocated arrays.
class ArrayBlocks : public EachArray<ArrayBlocks> {
 public:
  std::vector<Snapshot> blocks;

  template <class A>
  void take(A& a, bool, Extents) {
    if (a.allocated() && seen_.insert(&a).second) blocks.emplace_back(a.data(), a.bytes(), &a);
  }

 private:
  std::unordered_set<const void*> seen_;
};

// A model allocated for one shape: its arrays, held while another model is
// in use, and their contents after the allocation.
struct KeptModel {
  std::vector<long> shape;
  std::vector<std::unique_ptr<Held>> held;
  std::vector<Snapshot> start;
  // The blocks of the arrays a target's readers write, for the list last
  // asked for.
  const void* const* touchedList = nullptr;
  std::vector<const Snapshot*> touched;
};

std::vector<std::unique_ptr<KeptModel>> Models;
KeptModel* InUse = nullptr;

// Allocates a model for the current control values while no model is in
// use, and notes what the allocation filled in.
KeptModel& allocateModel(std::vector<long> shape) {
  auto model = std::make_unique<KeptModel>();
  model->shape = std::move(shape);
  if (allocateStructuredArrays() != 0 || allocateUnstructuredArrays() < 0) {
    std::fprintf(stderr, "quelm fuzz: the small model cannot be allocated\n");
    std::abort();
  }
  ArrayBlocks b;
  visitModelArrays(b);
  model->start = std::move(b.blocks);
  Models.push_back(std::move(model));
  return *Models.back();
}

// Puts in use the model of the current control values, allocated on first
// use. The control values follow from `configure` and `options` alone, so
// their shape is worked out once for each.
void useModelOfShape(void (*configure)(uint8_t), uint8_t options) {
  static std::map<std::pair<void (*)(uint8_t), uint8_t>, KeptModel*> known;
  KeptModel*& wanted = known[{configure, options}];
  if (wanted && wanted == InUse) return;
  if (InUse) {
    Exchange store(InUse->held);
    visitModelArrays(store);
    InUse = nullptr;
  }
  if (!wanted) {
    std::vector<long> shape = currentShape();
    for (auto& m : Models)
      if (m->shape == shape) wanted = m.get();
    if (!wanted) {
      wanted = InUse = &allocateModel(std::move(shape));
      return;
    }
  }
  Exchange load(wanted->held);
  visitModelArrays(load);
  InUse = wanted;
}

// The surface lists of the discharge groups (80 MB in all) are the same in
// every model: the array list hands them apart, and they stay in place. An
// input of n bytes holds fewer than n numbers, and the grid code fills at
// most the counts a group is left with, so clearing that many entries of each
// list and polygon after an input leaves the next one the state of a fresh
// allocation.
size_t LastInputSize = 0;

void clearGroupsOfLastInput() {
  static const DischargeGroup fresh{};
  // The fields before the polygons: numbers only.
  const size_t head = reinterpret_cast<const char*>(&fresh.polygonX) - reinterpret_cast<const char*>(&fresh);
  for (DischargeGroup& group : DischargeGroups) {
    const size_t counts = static_cast<size_t>(std::max({group.surfaceCount, group.xyCount, 0}));
    const size_t touched = std::max(LastInputSize, counts) + 1;
    for (Vec1<int>* list : {&group.surfaceList, &group.surfaceLevel})
      if (list->allocated()) std::memset(list->data(), 0, std::min(list->size(), touched) * sizeof(int));
    const size_t points = std::min<size_t>(MaxGroupPolygonPoints, touched);
    std::memset(group.polygonX, 0, points * sizeof(double));
    std::memset(group.polygonY, 0, points * sizeof(double));
    std::memcpy(static_cast<void*>(&group), &fresh, head);
  }
}

// The process-wide tables the readers and the grid code fill, besides the
// arrays of the model, as they stood before the first input.
const std::vector<Snapshot>& processTables() {
  static const std::vector<Snapshot> tables = [] {
    std::vector<Snapshot> t;
    auto keep = [&t](auto& table) { t.emplace_back(&table, sizeof table, &table); };
    keep(Connections);
    keep(NewCell);
    keep(CellLists);
    keep(TimeoRecord);
    keep(CyclicU);
    keep(CyclicK);
    keep(CyclicE);
    keep(InflowU);
    keep(InflowV);
    keep(InflowValue3);
    keep(InflowK);
    keep(InflowEps);
    keep(InflowGiven);
    keep(InspaceA);
    keep(InspaceB);
    return t;
  }();
  return tables;
}

// The blocks of the model in use that `touched` names, all when it is empty.
const std::vector<const Snapshot*>& blocksToRestore(std::span<const void* const> touched) {
  KeptModel& m = *InUse;
  if (m.touchedList == touched.data() && !m.touched.empty()) return m.touched;
  m.touchedList = touched.data();
  m.touched.clear();
  for (const Snapshot& s : m.start)
    if (touched.empty() || std::find(touched.begin(), touched.end(), s.owner) != touched.end())
      m.touched.push_back(&s);
  return m.touched;
}

// With QUELM_FUZZ_CHECK_RESET set, every array of the model and every kept
// table is compared with its start after the reset of each input, and the
// first that differs ends the process with its name: the check that a
// target's list of the arrays its readers write is complete.
void checkReset() {
  static const bool wanted = std::getenv("QUELM_FUZZ_CHECK_RESET") != nullptr;
  if (!wanted) return;
  const std::vector<Snapshot>& model = InUse->start;
  for (const std::vector<Snapshot>* list : {&model, &processTables()}) {
    for (const Snapshot& s : *list) {
      if (s.unchanged()) continue;
      char name[200] = "?";
      __sanitizer_symbolize_global(const_cast<void*>(s.owner), "%g", name, sizeof name);
      std::fprintf(stderr, "quelm fuzz: %s (%zu bytes) is not reset between inputs\n", name, s.bytes);
      std::abort();
    }
  }
}

}  // namespace

void freshModel(size_t inputSize, void (*configure)(uint8_t), uint8_t options,
                std::span<const void* const> touched) {
  clearGroupsOfLastInput();
  LastInputSize = inputSize;
  setControlDefaults();
  test::GSets.NoGridI = 12;
  test::GSets.NoGridJ = 12;
  test::GSets.NoGridK = 6;
  test::FSets.MaxCeller = 1000;
  test::FSets.MaxFlater = 4000;
  test::FSets.MaxPoints = 2000;
  test::FSets.MaxNestBoundSurf = 1000;
  test::FSets.MaxConnSurfaces = 1000;
  if (configure) configure(options);
  useModelOfShape(configure, options);
  for (const Snapshot* s : blocksToRestore(touched)) s->restore();
  for (const Snapshot& s : processTables()) s.restore();
  checkReset();
  // The views the allocation sets on the arrays of the model in use.
  Cf = viewOf(CfOwn);
  Cf_old = viewOf(Cf_oldOwn);
  Cf_old2 = Row<double>(nullptr, 0);
  for (Block& b : Blocks) b = Block{};
  NoBlocks = NoCells = NoSurface = NoPoints = 0;
  NoConnections = NoConnSurfaces = 0;
}

int runFileReader(const FileReaderTarget& target, const uint8_t* data, size_t size) {
  startInput();
  for (const FileReader& r : target.readers) std::remove(r.file);
  const Split in = target.optionByte ? splitOptions(data, size) : Split{0, data, size};
  freshModel(size, target.configure, in.options, target.touched);
  if (target.prepare && !target.prepare()) return 0;
  const FileReader& reader = target.readers[in.options % target.readers.size()];
  writeFile(reader.file, in.data, in.size);
  runToStop(reader.read);
  return 0;
}

}  // namespace quelm::fuzz

// The targets work in a directory of their own, entered at the first input,
// so the paths libFuzzer is given (corpus directories, inputs, artifact
// prefixes, dictionaries) are made absolute before it reads them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  const std::string here = std::filesystem::current_path().string() + "/";
  for (int i = 0; i < *argc; ++i) {
    std::string a = (*argv)[i];
    const size_t equals = a.find('=');
    if (i > 0 && a[0] != '-' && a[0] != '/') {
      a = here + a;
    } else if (equals != std::string::npos && equals + 1 < a.size() && a[equals + 1] != '/') {
      const std::string flag = a.substr(0, equals + 1);
      for (const char* pathFlag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-features_dir="})
        if (flag == pathFlag) a = flag + here + a.substr(equals + 1);
    }
    args.push_back(a);
  }
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  *argv = pointers.data();
  return 0;
}

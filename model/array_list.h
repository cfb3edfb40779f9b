// Shared machinery of the one-time allocations: a list of arrays, each with
// its condition and lengths, is walked either by an Allocator, which creates
// the arrays and counts their bytes, or by a Resetter, which sets them absent.
// An ArrayVisitor hands the list to code outside the model.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "common/arrays.h"
#include "common/log.h"

namespace quelm::allocation {

// Raised when a block cannot be obtained. The arrays obtained before it stay.
struct MemoryShort {};

// The number of elements of a block of the given extents; false when an
// extent is negative or the block could not be addressed at all.
inline bool elementCount(std::initializer_list<long> extents, std::size_t elementSize, std::size_t& count) {
  std::size_t n = 1;
  for (long e : extents) {
    if (e < 0 || __builtin_mul_overflow(n, static_cast<std::size_t>(e), &n)) return false;
  }
  std::size_t bytes;
  if (__builtin_mul_overflow(n, elementSize, &bytes) || bytes > static_cast<std::size_t>(PTRDIFF_MAX))
    return false;
  count = n;
  return true;
}

// Creates the arrays whose condition holds and that are still absent, and
// counts their bytes the way the log reports them: the data, plus 8 bytes per
// row address that a table of that shape has (one per row, one per plane ...).
class Allocator {
 public:
  double total = 0;

  template <class... A>
  void ones(bool when, long n, A&... arrays) {
    if (when) (one(arrays, n), ...);
  }

  template <class... A>
  void tables(bool when, long rows, long cols, A&... arrays) {
    if (when) (table(arrays, rows, cols), ...);
  }

  template <class T>
  void table3(bool when, long n0, long n1, long n2, Table3<T>& t) {
    if (!when || t.allocated()) return;
    std::size_t count;
    if (!elementCount({n0, n1, n2}, sizeof(T), count) || !t.allocate(n0, n1, n2)) shortInTable();
    total += static_cast<double>(count) * sizeof(T) + 8.0 * n0 * n1 + 8.0 * n0;
  }

  template <class T>
  void table4(bool when, long n0, long n1, long n2, long n3, Table4<T>& t) {
    if (!when || t.allocated()) return;
    std::size_t count;
    if (!elementCount({n0, n1, n2, n3}, sizeof(T), count) || !t.allocate(n0, n1, n2, n3)) shortInTable();
    total += static_cast<double>(count) * sizeof(T) + 8.0 * n0 * n1 * n2 + 8.0 * n0 * n1 + 8.0 * n0;
  }

  // Fixed-capacity record lists: obtained with the model, not part of the
  // logged total of its arrays.
  template <class... A>
  void recordLists(long n, A&... arrays) {
    (recordList(arrays, n), ...);
  }

 private:
  template <class T>
  void one(Vec1<T>& a, long n) {
    if (a.allocated()) return;
    std::size_t count;
    if (!elementCount({n}, sizeof(T), count) || !a.allocate(count)) throw MemoryShort{};
    total += static_cast<double>(count) * sizeof(T);
  }

  template <class T>
  void table(Table2<T>& t, long rows, long cols) {
    if (t.allocated()) return;
    std::size_t count;
    if (!elementCount({rows, cols}, sizeof(T), count) || !t.allocate(rows, cols)) shortInTable();
    total += static_cast<double>(count) * sizeof(T) + 8.0 * rows;
  }

  template <class T>
  void recordList(Vec1<T>& a, long n) {
    std::size_t count;
    if (!a.allocated() && (!elementCount({n}, sizeof(T), count) || !a.allocate(count))) throw MemoryShort{};
  }

  [[noreturn]] void shortInTable() {
    logWrite("Allocated %lf Mbyte when out of memory\n", total * 1e-6);
    throw MemoryShort{};
  }
};

// Adds up, in 64 bits, the bytes that the arrays whose condition holds and
// that are still absent would take, before any is created: capacities that
// ask for more than the machine has are refused at once, not after minutes
// of allocation or an overflowing size. A sum past 2^64 stays at the largest
// value.
class Sizer {
 public:
  std::uint64_t bytes = 0;

  template <class... A>
  void ones(bool when, long n, A&... arrays) {
    if (when) (add(arrays, {n}), ...);
  }
  template <class... A>
  void tables(bool when, long rows, long cols, A&... arrays) {
    if (when) (add(arrays, {rows, cols}), ...);
  }
  template <class T>
  void table3(bool when, long n0, long n1, long n2, Table3<T>& t) {
    if (when) add(t, {n0, n1, n2});
  }
  template <class T>
  void table4(bool when, long n0, long n1, long n2, long n3, Table4<T>& t) {
    if (when) add(t, {n0, n1, n2, n3});
  }
  template <class... A>
  void recordLists(long n, A&... arrays) {
    (add(arrays, {n}), ...);
  }

 private:
  template <template <class> class Array, class T>
  void add(const Array<T>& a, std::initializer_list<long> extents) {
    if (a.allocated()) return;
    std::uint64_t n = sizeof(T);
    for (long e : extents)
      if (e < 0 || __builtin_mul_overflow(n, static_cast<std::uint64_t>(e), &n)) n = UINT64_MAX;
    if (__builtin_add_overflow(bytes, n, &bytes)) bytes = UINT64_MAX;
  }
};

// The physical memory of the machine in bytes; the largest value when it
// cannot be found.
inline std::uint64_t machineMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// True when `bytes` fit in the machine's memory; otherwise logs what the
// arrays named by `what` ask for.
inline bool fitsInMemory(std::uint64_t bytes, const char* what) {
  const std::uint64_t memory = machineMemory();
  if (bytes <= memory) return true;
  logWrite("The %s arrays ask for %.0lf Mbytes, more than the %.0lf Mbytes of memory of this computer\n", what,
           static_cast<double>(bytes) * 1e-6, static_cast<double>(memory) * 1e-6);
  return false;
}

// Sets every array of the list absent.
class Resetter {
 public:
  template <class... A>
  void ones(bool, long, A&... arrays) {
    (arrays.reset(), ...);
  }
  template <class... A>
  void tables(bool, long, long, A&... arrays) {
    (arrays.reset(), ...);
  }
  template <class T>
  void table3(bool, long, long, long, Table3<T>& t) {
    t.reset();
  }
  template <class T>
  void table4(bool, long, long, long, long, Table4<T>& t) {
    t.reset();
  }
  template <class... A>
  void recordLists(long, A&... arrays) {
    (arrays.reset(), ...);
  }
};

// Hands every array of the list, with its condition and extents, to code
// outside the model that keeps or compares whole models (the fuzz targets
// keep one allocated model per set of capacities). The fixed-capacity record
// lists are handed apart.
class ArrayVisitor {
 public:
  using Extents = std::initializer_list<long>;
  virtual ~ArrayVisitor() = default;

  template <class... A>
  void ones(bool when, long n, A&... arrays) {
    (visit(arrays, when, {n}), ...);
  }
  template <class... A>
  void tables(bool when, long rows, long cols, A&... arrays) {
    (visit(arrays, when, {rows, cols}), ...);
  }
  template <class T>
  void table3(bool when, long n0, long n1, long n2, Table3<T>& t) {
    visit(t, when, {n0, n1, n2});
  }
  template <class T>
  void table4(bool when, long n0, long n1, long n2, long n3, Table4<T>& t) {
    visit(t, when, {n0, n1, n2, n3});
  }
  template <class... A>
  void recordLists(long n, A&... arrays) {
    (recordList(arrays, n), ...);
  }

  virtual void visit(Vec1<int>& a, bool when, Extents e) = 0;
  virtual void visit(Vec1<double>& a, bool when, Extents e) = 0;
  virtual void visit(Table2<int>& a, bool when, Extents e) = 0;
  virtual void visit(Table2<double>& a, bool when, Extents e) = 0;
  virtual void visit(Table3<int>& a, bool when, Extents e) = 0;
  virtual void visit(Table3<double>& a, bool when, Extents e) = 0;
  virtual void visit(Table4<double>& a, bool when, Extents e) = 0;
  virtual void recordList(Vec1<int>&, long) {}
};

}  // namespace quelm::allocation

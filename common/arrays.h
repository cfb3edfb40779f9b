// Process-wide array types of the data model.
//
// All index spaces are 1-based: element 0 exists but is empty or a sentinel.
// Arrays are allocated once, zero-filled, from the capacities read from the
// control file, and are never freed. An array that is not allocated has size
// 0 and its users test the same condition that decided its allocation.
//
// With QUELM_CHECK_INDEX (debug and sanitizer builds) every access is checked
// against the allocated size; an index outside it is a program error.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace quelm {

[[noreturn]] void indexFault(const char* what, long index, long size);

#ifdef QUELM_CHECK_INDEX
#define QUELM_INDEX_CHECK(what, i, n)                                             \
  do {                                                                            \
    if (static_cast<std::size_t>(i) >= static_cast<std::size_t>(n))               \
      ::quelm::indexFault(what, static_cast<long>(i), static_cast<long>(n));      \
  } while (0)
#else
#define QUELM_INDEX_CHECK(what, i, n) ((void)0)
#endif

// A checked view of one row of a table.
template <class T>
class Row {
 public:
  Row(T* data, std::size_t n) : data_(data), n_(n) {}
  T& operator[](long i) const {
    QUELM_INDEX_CHECK("row", i, n_);
    return data_[i];
  }
  T* data() const { return data_; }
  std::size_t size() const { return n_; }

 private:
  T* data_;
  std::size_t n_;
};

// One contiguous zero-filled block of n elements, indexes 0..n-1.
template <class T>
class Vec1 {
 public:
  // Returns false (and stays unallocated) when memory is short.
  bool allocate(std::size_t n) {
    if constexpr (kPlain) {
      // calloc leaves untouched capacity uncommitted: a large capacity costs
      // memory only where the grid uses it.
      data_.reset(static_cast<T*>(std::calloc(n ? n : 1, sizeof(T))));
    } else {
      data_.reset(new (std::nothrow) T[n]());
    }
    n_ = data_ ? n : 0;
    return static_cast<bool>(data_);
  }
  void reset() {
    data_.reset();
    n_ = 0;
  }
  bool allocated() const { return static_cast<bool>(data_); }
  std::size_t size() const { return n_; }
  std::size_t bytes() const { return n_ * sizeof(T); }
  T& operator[](long i) {
    QUELM_INDEX_CHECK("array", i, n_);
    return data_[i];
  }
  const T& operator[](long i) const {
    QUELM_INDEX_CHECK("array", i, n_);
    return data_[i];
  }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  void fill(const T& v) {
    for (std::size_t i = 0; i < n_; ++i) data_[i] = v;
  }

 private:
  static constexpr bool kPlain = std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>;
  struct Release {
    void operator()(T* p) const {
      if constexpr (kPlain)
        std::free(p);
      else
        delete[] p;
    }
  };
  std::unique_ptr<T[], Release> data_;
  std::size_t n_ = 0;
};

// A table of n0 rows of n1 elements in one contiguous zero-filled block.
template <class T>
class Table2 {
 public:
  bool allocate(std::size_t n0, std::size_t n1) {
    if (!block_.allocate(n0 * n1)) {
      n0_ = n1_ = 0;
      return false;
    }
    n0_ = n0;
    n1_ = n1;
    return true;
  }
  void reset() {
    block_.reset();
    n0_ = n1_ = 0;
  }
  bool allocated() const { return block_.allocated(); }
  std::size_t rows() const { return n0_; }
  std::size_t cols() const { return n1_; }
  std::size_t bytes() const { return block_.bytes(); }
  Row<T> operator[](long i) {
    QUELM_INDEX_CHECK("table row", i, n0_);
    return Row<T>(block_.data() + static_cast<std::size_t>(i) * n1_, n1_);
  }
  Row<const T> operator[](long i) const {
    QUELM_INDEX_CHECK("table row", i, n0_);
    return Row<const T>(block_.data() + static_cast<std::size_t>(i) * n1_, n1_);
  }
  T* data() { return block_.data(); }

 private:
  Vec1<T> block_;
  std::size_t n0_ = 0, n1_ = 0;
};

// A checked view of one plane of a three-level table.
template <class T>
class Plane {
 public:
  Plane(T* data, std::size_t n1, std::size_t n2) : data_(data), n1_(n1), n2_(n2) {}
  Row<T> operator[](long j) const {
    QUELM_INDEX_CHECK("table plane", j, n1_);
    return Row<T>(data_ + static_cast<std::size_t>(j) * n2_, n2_);
  }

 private:
  T* data_;
  std::size_t n1_, n2_;
};

// A table [n0][n1][n2] in one contiguous zero-filled block.
template <class T>
class Table3 {
 public:
  bool allocate(std::size_t n0, std::size_t n1, std::size_t n2) {
    if (!block_.allocate(n0 * n1 * n2)) {
      n0_ = n1_ = n2_ = 0;
      return false;
    }
    n0_ = n0;
    n1_ = n1;
    n2_ = n2;
    return true;
  }
  void reset() {
    block_.reset();
    n0_ = n1_ = n2_ = 0;
  }
  bool allocated() const { return block_.allocated(); }
  std::size_t size0() const { return n0_; }
  std::size_t size1() const { return n1_; }
  std::size_t size2() const { return n2_; }
  std::size_t bytes() const { return block_.bytes(); }
  Plane<T> operator[](long i) {
    QUELM_INDEX_CHECK("table", i, n0_);
    return Plane<T>(block_.data() + static_cast<std::size_t>(i) * n1_ * n2_, n1_, n2_);
  }
  T* data() { return block_.data(); }

 private:
  Vec1<T> block_;
  std::size_t n0_ = 0, n1_ = 0, n2_ = 0;
};

// A checked view of one level-3 block of a four-level table.
template <class T>
class Cube {
 public:
  Cube(T* data, std::size_t n1, std::size_t n2, std::size_t n3) : data_(data), n1_(n1), n2_(n2), n3_(n3) {}
  Plane<T> operator[](long j) const {
    QUELM_INDEX_CHECK("table cube", j, n1_);
    return Plane<T>(data_ + static_cast<std::size_t>(j) * n2_ * n3_, n2_, n3_);
  }

 private:
  T* data_;
  std::size_t n1_, n2_, n3_;
};

// A table [n0][n1][n2][n3] in one contiguous zero-filled block.
template <class T>
class Table4 {
 public:
  bool allocate(std::size_t n0, std::size_t n1, std::size_t n2, std::size_t n3) {
    if (!block_.allocate(n0 * n1 * n2 * n3)) {
      n0_ = n1_ = n2_ = n3_ = 0;
      return false;
    }
    n0_ = n0;
    n1_ = n1;
    n2_ = n2;
    n3_ = n3;
    return true;
  }
  void reset() {
    block_.reset();
    n0_ = n1_ = n2_ = n3_ = 0;
  }
  bool allocated() const { return block_.allocated(); }
  std::size_t size0() const { return n0_; }
  std::size_t size1() const { return n1_; }
  std::size_t size2() const { return n2_; }
  std::size_t size3() const { return n3_; }
  std::size_t bytes() const { return block_.bytes(); }
  Cube<T> operator[](long i) {
    QUELM_INDEX_CHECK("table", i, n0_);
    return Cube<T>(block_.data() + static_cast<std::size_t>(i) * n1_ * n2_ * n3_, n1_, n2_, n3_);
  }
  T* data() { return block_.data(); }

 private:
  Vec1<T> block_;
  std::size_t n0_ = 0, n1_ = 0, n2_ = 0, n3_ = 0;
};

}  // namespace quelm

// File: vector_widths.h
// Runs a check once for each vector width the scans can use on this machine:
// the 16-byte code always, the 32-byte code where the processor has AVX2. For
// the tests that hold a scan's forms against each other: the forms the machine
// can run, and inputs of every short length at every offset that end where
// their storage ends.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <type_traits>

#include "platform/vector_width.h"

namespace testing_support {

template <typename Check>
void for_each_vector_width(Check check) {
#if BBS_AVX2_PATH
  // One choice for the runtime's scans and the displays' cell scans.
  struct Restore {
    bool machine_has_avx2 = platform::has_avx2;
    ~Restore() { platform::has_avx2 = machine_has_avx2; }
  } restore;
  for (bool wide : {false, true}) {
    if (wide && !restore.machine_has_avx2) continue;
    platform::has_avx2 = wide;
    SCOPED_TRACE(wide ? "32-byte scans" : "16-byte scans");
    check();
  }
#else
  check();
#endif
}

// One form of a scan (its plain byte-a-step form, a word-a-step form, a vector
// form), as the tests name it.
template <typename Scan>
struct ScanForm {
  const char* name;   // shown with a failure
  Scan* scan;         // the form itself
  bool avx2 = false;  // runs AVX2 code, so only where the machine has it
};

// Whether form can run now: an AVX2 form only while has_avx2 is set (the
// machine has AVX2 and no for_each_vector_width has turned it off).
template <typename Scan>
bool runs_here(const ScanForm<Scan>& form) {
  return !form.avx2 || platform::has_avx2;
}

// Runs check(form.scan) for each of forms that can run.
template <typename Scan, size_t N, typename Check>
void for_each_form(const ScanForm<Scan> (&forms)[N], Check check) {
  for (const ScanForm<Scan>& form : forms) {
    if (!runs_here(form)) continue;
    SCOPED_TRACE(form.name);
    check(form.scan);
  }
}

// The bytes where the scans' classes of byte change: the last control byte, the
// blank, DEL, the first high byte and the last.
inline constexpr uint8_t kBoundaryBytes[] = {0x1F, 0x20, 0x7F, 0x80, 0xFF};

// The short inputs every scan is tried on: each length up to 80 (a screen row, a
// record's line) at each offset up to 31 from a 32-byte boundary, so that every
// lane of every block width is a first and a last element somewhere.
inline constexpr size_t kLongestEdgeInput = 80;
inline constexpr size_t kEdgeOffsets = 32;

// Storage for n elements that start offset elements past a 32-byte boundary and
// end where the storage ends, so that the address sanitizer reports a scan that
// reads or writes one element past either end.
template <typename T>
class EdgeBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  EdgeBuffer(size_t offset, size_t n)
      : storage_(static_cast<T*>(::operator new((offset + n) * sizeof(T), kAlignment))),
        data_(storage_.get() + offset),
        offset_(offset),
        size_(n) {}
  T* data() { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  size_t offset() const { return offset_; }
  size_t size() const { return size_; }

 private:
  static constexpr std::align_val_t kAlignment{32};
  struct Free {
    void operator()(T* p) const { ::operator delete(p, kAlignment); }
  };
  std::unique_ptr<T, Free> storage_;  // from the 32-byte boundary
  T* data_;                           // the elements, offset into the storage
  size_t offset_;                     // elements from the boundary to data_
  size_t size_;                       // how many elements
};

// Calls check(offset, n) for every edge length and offset.
template <typename Check>
void for_each_edge_shape(Check check) {
  for (size_t n = 0; n <= kLongestEdgeInput; ++n) {
    for (size_t offset = 0; offset < kEdgeOffsets; ++offset) check(offset, n);
  }
}

// The generator of the tests' random inputs, the same on every run.
inline std::mt19937& random_bytes() {
  static std::mt19937 generator(20240611u);
  return generator;
}

// A byte drawn from choices.
template <size_t N>
uint8_t random_byte_of(const uint8_t (&choices)[N]) {
  return choices[random_bytes()() % N];
}

// A byte drawn from all 256, one in four of them a boundary byte.
inline uint8_t random_byte() {
  const uint32_t draw = random_bytes()();
  return draw % 4 == 0 ? random_byte_of(kBoundaryBytes) : static_cast<uint8_t>(draw >> 8);
}

// Calls check(bytes) for every edge shape, with bytes drawn from run (the bytes
// the scan passes over) and, in turn, each boundary byte at each position, and
// once with none.
template <size_t N, typename Check>
void for_each_edge_input(const uint8_t (&run)[N], Check check) {
  for_each_edge_shape([&](size_t offset, size_t n) {
    EdgeBuffer<uint8_t> bytes(offset, n);
    for (uint8_t& byte : bytes) byte = random_byte_of(run);
    check(bytes);
    for (size_t at = 0; at < n; ++at) {
      const uint8_t kept = bytes[at];
      for (uint8_t boundary : kBoundaryBytes) {
        bytes[at] = boundary;
        check(bytes);
      }
      bytes[at] = kept;
    }
  });
}

// Calls check(bytes) for random inputs of up to 300 bytes at random offsets, in
// long runs of bytes drawn from run broken by random bytes (one in sixteen).
template <size_t N, typename Check>
void for_each_random_input(const uint8_t (&run)[N], Check check) {
  constexpr int kInputs = 3000;
  constexpr size_t kLongest = 300;
  std::mt19937& draw = random_bytes();
  for (int input = 0; input < kInputs; ++input) {
    const size_t offset = draw() % kEdgeOffsets;
    EdgeBuffer<uint8_t> bytes(offset, draw() % (kLongest + 1));
    for (uint8_t& byte : bytes) byte = draw() % 16 == 0 ? random_byte() : random_byte_of(run);
    check(bytes);
  }
}

}  // namespace testing_support

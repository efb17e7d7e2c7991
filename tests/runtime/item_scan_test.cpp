// File: item_scan_test.cpp
// The item reader's searches: each vector form finds what the plain form finds,
// for every byte value at every position, on random bytes, and never beyond the
// end of the range it is given.
#include "runtime/item_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/vector_widths.h"

namespace {

using Scan = const char* (*)(const char*, const char*);

struct ScanPair {
  const char* name;
  Scan fast;
  Scan plain;
};

const ScanPair kScans[] = {
    {"first_comma_or_low_byte", rt::first_comma_or_low_byte, rt::first_comma_or_low_byte_bytewise},
    {"first_unquoted_stop", rt::first_unquoted_stop, rt::first_unquoted_stop_bytewise},
    {"first_quoted_stop", rt::first_quoted_stop, rt::first_quoted_stop_bytewise},
};

// Where each form stops in [begin, begin + size), as an offset.
void expect_same_stop(const ScanPair& scan, const char* begin, size_t size) {
  const char* end = begin + size;
  const char* plain = scan.plain(begin, end);
  const char* fast = scan.fast(begin, end);
  if (fast != plain) {
    FAIL() << scan.name << " over " << size << " bytes stops at " << fast - begin << ", not at "
           << plain - begin;
  }
}

// Each byte value alone in a run of ordinary bytes, at every position of two
// 64-byte steps and the tail behind them; then every length with a stop byte
// at its end and with none. Stop bytes lie right behind each range: a form
// that looked past its end would stop there.
TEST(ItemScan, every_byte_at_every_position_stops_where_the_plain_scan_does) {
  const std::string behind = std::string(80, ',') + std::string(40, '"');
  testing_support::for_each_vector_width([&] {
    for (const ScanPair& scan : kScans) {
      const size_t size = 140;
      std::string bytes = std::string(size, 'x') + behind;
      for (int value = 0; value < 256; ++value) {
        for (size_t at = 0; at < size; ++at) {
          bytes[at] = char(value);
          expect_same_stop(scan, bytes.data(), size);
          bytes[at] = 'x';
          if (HasFatalFailure()) return;
        }
      }
      for (size_t length = 0; length <= size; ++length) {
        for (char last : {'x', ',', '"', '\r', '\0', '\x1A'}) {
          std::string run = std::string(length, 'x') + behind;
          if (length > 0) run[length - 1] = last;
          expect_same_stop(scan, run.data(), length);
          if (HasFatalFailure()) return;
        }
      }
    }
  });
}

// Random bytes, some mostly ordinary and some full of stop bytes, at every
// alignment of the range's start.
TEST(ItemScan, random_bytes_stop_where_the_plain_scan_does) {
  testing_support::for_each_vector_width([] {
    std::mt19937 random(14);
    for (int round = 0; round < 4000; ++round) {
      const bool sparse = round % 2 == 0;
      const size_t size = random() % 300;
      const size_t shift = random() % 32;
      std::string bytes(shift + size + 64, ',');
      for (size_t i = shift; i < shift + size; ++i) {
        bytes[i] = sparse && random() % 100 != 0 ? char(0x20 + random() % 0xE0) : char(random());
      }
      for (const ScanPair& scan : kScans) {
        expect_same_stop(scan, bytes.data() + shift, size);
        if (HasFatalFailure()) return;
      }
    }
  });
}

}  // namespace

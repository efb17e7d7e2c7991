// File: column_scan_test.cpp
// The file sink's column count: the block-wise forms count what the plain form
// counts, from every column, over random bytes of every length, and the form
// that reads on to the end of its 16-byte block never counts the bytes there.
#include "runtime/column_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(ColumnScan, random_bytes_count_as_the_plain_count_does) {
  std::mt19937 random(437);
  // CR, LF, tab, Ctrl-Z, a blank, printable and code-page bytes.
  const std::string kinds = "\r\n\t\x1A x~\x1F\x7F\x80\xFF";
  for (int round = 0; round < 20000; ++round) {
    const size_t size = random() % 100;
    const uint8_t column = uint8_t(random());
    std::string bytes(size + 15, '\0');
    for (char& c : bytes) {
      c = random() % 3 == 0 ? kinds[random() % kinds.size()] : char(random());
    }
    const uint8_t plain = rt::column_after_bytewise(column, bytes.data(), size);
    ASSERT_EQ(rt::column_after(column, bytes.data(), size), plain) << size;
    ASSERT_EQ(rt::column_after_in_block(column, bytes.data(), size), plain) << size;
  }
}

// A CR or printable bytes behind the counted ones, inside the block that is
// read, change nothing; a CR at each position of the last block restarts the
// count there.
TEST(ColumnScan, bytes_behind_the_counted_ones_are_not_counted) {
  for (size_t size = 0; size <= 48; ++size) {
    for (char behind : {'\r', 'x'}) {
      std::string bytes = std::string(size, 'a') + std::string(15, behind);
      EXPECT_EQ(rt::column_after_in_block(10, bytes.data(), size), uint8_t(10 + size)) << size;
    }
    for (size_t cr = 0; cr < size; ++cr) {
      std::string bytes = std::string(size, 'a') + std::string(15, 'x');
      bytes[cr] = '\r';
      EXPECT_EQ(rt::column_after_in_block(10, bytes.data(), size), uint8_t(size - cr - 1))
          << size << " " << cr;
    }
  }
}

}  // namespace

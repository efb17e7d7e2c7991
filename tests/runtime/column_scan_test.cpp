// File: column_scan_test.cpp
// The file sink's column count: the block-wise forms count what the plain form
// counts, from every column, over random bytes of every length, and the form
// that reads on to the end of its 16-byte block never counts the bytes there.
// The sink's copy copies exactly its bytes and finds a control byte wherever it
// lies, as its plain form does.
#include "runtime/column_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/support/vector_widths.h"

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

// Each edge shape (every length up to 80 at every offset, ending where its
// storage ends) with printable bytes and each boundary byte at each position;
// then random lengths up to 300. The copy lands in a buffer that also ends
// where the bytes do, with guard bytes before it that must stay.
TEST(ColumnScan, the_sinks_copy_copies_and_proves_as_the_plain_form_does) {
  const uint8_t printable[] = {' ', 'a', 'Z', '~', 0x7F, 0xB3};
  auto check = [](testing_support::EdgeBuffer<uint8_t>& bytes) {
    const size_t n = bytes.size();
    const char* from = reinterpret_cast<const char*>(bytes.data());
    std::string plain(n + 1, '#');
    testing_support::EdgeBuffer<char> fast(1, n);
    fast.data()[-1] = '#';
    std::memset(fast.data(), '#', n);
    const bool plain_printable = rt::copy_printable_bytewise(plain.data() + 1, from, n);
    const bool fast_printable = rt::copy_printable(fast.data(), from, n);
    ASSERT_EQ(fast_printable, plain_printable) << n << " bytes at offset " << bytes.offset();
    ASSERT_EQ(std::string(fast.data() - 1, n + 1), plain) << n;
  };
  testing_support::for_each_edge_input(printable, check);
  testing_support::for_each_random_input(printable, check);
}

}  // namespace
